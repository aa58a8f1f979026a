// Loading the file list's current picture at its natural size, the
// information and path lines of the toolbar, and the icon placeholder shown
// when the file list changes folder or pattern.

#include "app/form1.h"
#include "view/tags.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

const QString fileFailureText
    = QStringLiteral("Ошибка обращения к файлу\r\nВозможно файл больше не существует...");
const QString fileFailureTitle = QStringLiteral("Ошибка !");
// The cause given for a picture the memory cannot hold.
const QString outOfMemoryCause = QStringLiteral("не хватает памяти для рисунка");

// The zoom list's entry for the natural size, 100 %.
int16_t naturalSizeEntry(const forms::ComboBox &zoomList)
{
    return int16_t(zoomList.items().indexOf(QString::number(100)));
}

// The picture box's length in the picture's own pixels: on a scaled screen
// a picture at its natural size takes fewer logical pixels than it has.
double picturePixels(float twips, double pixelRatio)
{
    if (pixelRatio == 1.0)
        return std::floor(twips / forms::twipsPerPixel);
    // The small margin absorbs the rounding of twips / ratio.
    return std::floor(twips / forms::twipsPerPixel * pixelRatio + 1e-3);
}

// " 3 / 10": the position in the list and the number of files.
QString positionAndCount(const forms::FileList &files)
{
    const int16_t position = forms::add16(files.ListIndex(), 1);
    return forms::numberText(position) + QStringLiteral(" /")
        + forms::numberText(files.ListCount());
}

const QString sizePartStart = QStringLiteral(" [");

// " 3 / 10 [ 640 | 480 px]": position in the list, number of files, then
// the picture's natural width and height in pixels.
QString informationLine(const Form1 &f)
{
    const double ratio = f.Image1.Picture() ? f.Image1.Picture()->pixelRatio() : 1.0;
    return positionAndCount(f.File1) + sizePartStart
        + forms::numberText(picturePixels(f.Image1.Width(), ratio)) + QStringLiteral(" |")
        + forms::numberText(picturePixels(f.Image1.Height(), ratio)) + QStringLiteral(" px]");
}

// The path line's start for a file of the listed folder.
QString folderPart(const forms::FileList &files)
{
    // The folder as shown: bytes that are not UTF-8 read as U+FFFD.
    const QString folder = forms::readablePath(files.Path());
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

QString pathLine(const forms::FileList &files, const QString &fileName)
{
    return folderPart(files) + fileName;
}

} // namespace

// In fit mode the picture is about to be shrunk to the window: the loader
// may decode it only as finely as the window shows it (its natural size
// stays the full one, and the full decode follows when a zoom needs it).
namespace {

// Device pixels per logical pixel of the screen: pictures from files are
// shown one picture pixel per device pixel at 100 %.
double screenPixelRatio(const Form1 &f)
{
    const double ratio = f.runtime().windows ? f.runtime().windows->devicePixelRatio() : 1.0;
    return ratio > 0 ? ratio : 1.0;
}

// The view size fit mode decodes for, in device pixels, or an invalid size
// for a full decode.
QSize decodeWithin(const Form1 &f)
{
    if (f.fit.Tag() != QStringLiteral("1"))
        return {};
    const QSizeF inside = f.clientSize();
    const double ratio = screenPixelRatio(f);
    return QSize(int(inside.width() / forms::twipsPerPixel * ratio),
        int(inside.height() / forms::twipsPerPixel * ratio));
}

} // namespace

forms::PicturePtr Form1::loadPictureFile(const QByteArray &nativeName)
{
    forms::PictureLoader &loader = *runtime().pictures;
    const QSize window = decodeWithin(*this);
    forms::PicturePtr picture
        = window.isValid() ? loader.loadToShowWithin(nativeName, window) : loader.load(nativeName);
    if (const double ratio = screenPixelRatio(*this); picture && ratio != 1.0)
        picture = std::make_shared<const forms::Picture>(*picture, ratio);
    return picture;
}

// A folder deleted and made again at the same path (a sync tool, an
// unpacked archive) leaves the process in the old, empty one: the listed
// folder is entered again through its path and the load tried once more.
forms::PicturePtr Form1::loadPictureFileOnce(const QByteArray &nativeName)
{
    try {
        return loadPictureFile(nativeName);
    } catch (const forms::RuntimeError &) {
        forms::FileSystem &files = *runtime().files;
        if (File1.Path().isEmpty() || files.currentFolderIs(File1.Path()))
            throw;
        files.setCurrentFolder(File1.Path());
        return loadPictureFile(nativeName);
    }
}

void Form1::prefetchNeighbour(int step)
{
    const int next = File1.ListIndex() + step;
    if (File1.ListIndex() < 0 || next < 0 || next >= File1.ListCount())
        return;
    runtime().pictures->prefetch(File1.nativeName(next), decodeWithin(*this));
}

namespace {

// The pixels the box shows its picture at: its natural size, or the box's
// own size when stretched (in the picture's pixels, which are the screen's
// device pixels for a picture from a file).
QSize shownPixels(const forms::PictureBox &box, const forms::Picture &picture)
{
    if (!box.Stretch())
        return picture.naturalSize();
    const double ratio = picture.pixelRatio();
    return QSize(int(std::floor(box.Width() / forms::twipsPerPixel * ratio)),
        int(std::floor(box.Height() / forms::twipsPerPixel * ratio)));
}

} // namespace

void Form1::decodeInFullWhereShownLarger()
{
    const forms::PicturePtr shown = Image1.Picture();
    if (!shown || !shown->reduced())
        return;
    const QSize wanted = shownPixels(Image1, *shown);
    const QSize held = shown->image().size();
    if (wanted.width() <= held.width() && wanted.height() <= held.height())
        return;

    const bool bannerShown = LoadX.Visible();
    LoadX.setVisible(true);
    Refresh();
    forms::PicturePtr full;
    QString failure;
    try {
        full = runtime().pictures->loadInFull(shown);
    } catch (const forms::RuntimeError &error) {
        failure = error.message();
    } catch (const std::bad_alloc &) {
        failure = outOfMemoryCause;
    }
    // The reduced pixels stay where the full decode failed (the file gone or
    // changed, or too slow), shown scaled, and are not decoded again.
    if (Image1.Picture() == shown)
        Image1.setPicture(full ? full : shown->withoutFullDecode());
    if (!full)
        showFileFailure(failure);
    LoadX.setVisible(bannerShown);
}

void Form1::ShowSelectedPicture()
{
    showPictureFile(File1.nativeFileName(), File1.FileName());
}

// The file list's current entry, or a file of the listed folder that its
// pattern leaves out (a JPEG named .jfif, or without an extension, given
// from outside), by its bare name.
void Form1::showPictureFile(const QByteArray &nativeName, const QString &fileName)
{
    LoadX.setVisible(true);
    X2.setVisible(false);
    Frame2.setVisible(false);
    // Put the banner on screen before a slow file is read.
    Refresh();

    Image1.setTop(0);
    Image1.setLeft(0);
    Image1.setStretch(false);
    const QString lowerCaseName = fileName.toLower();

    QString failure;
    try {
        // The file system's own spelling of the name, resolved against the
        // current folder, which the folder list keeps at the listed folder.
        Image1.setPicture(loadPictureFileOnce(nativeName));
        Label1.setCaption(informationLine(*this));
        Label2.setCaption(pathLine(File1, fileName));

        // A .jpeg name becomes the taskbar caption; the layout clears it
        // again unless the window is minimized.
        if (lowerCaseName.right(4).toLower() == QStringLiteral("jpeg"))
            setCaption(lowerCaseName.left(std::max<qsizetype>(0, lowerCaseName.size() - 5)));
        Form_Resize();

        Combo1.setListIndex(naturalSizeEntry(Combo1));
        if (view::tagValue(fit) == 1)
            ShrinkToScreen();
        if (view::tagValue(proc) != 0) {
            // The recorded percentage is a list entry, so the list position
            // follows the text and the zoom keys step on from it.
            Combo1.setText(proc.Tag());
            Command6_Click();
        }
        LoadX.setVisible(false);
        return;
    } catch (const forms::RuntimeError &error) {
        failure = error.message();
    } catch (const std::bad_alloc &) {
        // A picture the memory cannot hold is refused like a damaged one.
        failure = outOfMemoryCause;
    }
    showFileFailure(failure);
    LoadX.setVisible(false);
    // The picture that stays is back at its natural size.
    decodeInFullWhereShownLarger();
}

bool Form1::informationLineDescribesListedFolder() const
{
    if (File1.Path().isEmpty() || !Label1.Caption().contains(sizePartStart))
        return false;
    const QString folder = folderPart(File1);
    const QString &path = Label2.Caption();
    return path.startsWith(folder) && !QStringView(path).mid(folder.size()).contains(u'/');
}

// The file list was read again: the line's position and count follow it,
// its size part stays the shown picture's.
void Form1::followListInInformationLine()
{
    const QString &line = Label1.Caption();
    const QString updated = positionAndCount(File1) + line.mid(line.indexOf(sizePartStart));
    if (updated != line)
        Label1.setCaption(updated);
}

// The two fixed lines, then what went wrong as the loader or the file system
// told it: a file that is there but damaged, or of a kind not read, is not
// "no longer there".
void Form1::showFileFailure(const QString &cause)
{
    const QString text
        = cause.isEmpty() ? fileFailureText : fileFailureText + QStringLiteral("\r\n") + cause;
    runtime().messages->exclamation(text, fileFailureTitle);
}

// The list has made the pressed entry current before it reports the press.
void Form1::File1_MouseDown(const forms::MouseArgs &)
{
    ShowSelectedPicture();
    prefetchNeighbour(1);
}

void Form1::File1_PathChange()
{
    Image1.setPicture(Icon());
}

void Form1::File1_PatternChange()
{
    Image1.setPicture(Icon());
}
