#include "viewer.h"

#include "pictures/loading/decode_deadline.h"

#include <QCoreApplication>
#include <QFile>
#include <QWidget>

Viewer::Viewer(bool prefetch)
    : waiting_(pictures_, pictures::decodeTimeLimit + std::chrono::seconds(1))
{
    // Set before start, so it already holds for loads during start-up.
    pictures_.setEnabled(prefetch);
    start(QString());
}

Viewer::Viewer(const QString &startFile)
    : waiting_(pictures_, pictures::decodeTimeLimit + std::chrono::seconds(1))
{
    start(startFile);
}

void Viewer::start(const QString &startFile)
{
    // runtime_ holds plain pointers to members and must be filled before the presenter and form
    // are built from it.
    runtime_.pictures = &waiting_;
    runtime_.messages = &messages_;
    runtime_.files = &files_;
    runtime_.random = &random_;
    runtime_.windows = &screen_;
    runtime_.program = &program_;
    const app::StartPlace place = startFile.isEmpty()
        ? app::StartPlace()
        : app::startPlace(app::parseCommandLine({ QFile::encodeName(startFile) }), files_);
    if (place.showsFile())
        pictures_.prefetchPath(forms::nativeNameFromPath(place.filePath()),
            forms::nativeNameFromPath(place.fileName), QSize());
    presenter_ = std::make_unique<qtui::Presenter>(runtime_);
    form_ = std::make_unique<Form1>(runtime_, place.folder);
    presenter_->attach(*form_);
    form_->startUp();
    // The splash goes, as it does two seconds after start.
    form_->Timer1.tick();
    repaint();
    if (place.showsFile()) {
        form_->showStartPicture(place);
        repaint();
    }
}

Viewer::~Viewer()
{
    // The form goes while its presenter still exists; the members runtime_ points to outlive both.
    form_.reset();
    presenter_.reset();
}

void Viewer::repaint()
{
    // Pending events are handled first, then the widget paints synchronously, before this returns.
    QCoreApplication::processEvents();
    presenter_->mainWidget()->repaint();
}

void Viewer::openFolder(const QString &folder)
{
    files_.setCurrentFolder(folder);
    form_->File1.setPath(folder);
    repaint();
}

void Viewer::open(int index)
{
    form_->File1.press(index, forms::MouseArgs { 1, 0, 0, 0 });
    repaint();
}

void Viewer::zoomTo(int listPosition)
{
    form_->Combo1.setListIndex(int16_t(listPosition));
    form_->Command6_Click();
    repaint();
}

void Viewer::shrink()
{
    form_->ShrinkToScreen();
    repaint();
}

void Viewer::nextPicture()
{
    // On the last entry, index 4 of 5, the selection is reset to -1, so the key is handled from
    // before the first entry.
    if (form_->File1.ListIndex() + 1 >= form_->File1.ListCount())
        form_->File1.setListIndex(-1);
    form_->HandleHotKey(32);
    repaint();
}

void Viewer::listFolder(const QString &folder)
{
    // Unlike openFolder, this leaves the current folder of files_ alone.
    form_->File1.setPath(folder);
    repaint();
}
