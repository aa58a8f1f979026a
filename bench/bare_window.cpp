// The toolkit's floor for start-up: a Qt program that maps one frameless
// window and nothing else, or, given a picture file, reads it and paints it
// at the window's top-left, as the viewer does (--centred: in the middle, as
// the viewer shows its splash picture). Qt's own reader reads the file. Built
// as lumarvo_bare_metafile_window it draws a metafile, which Qt does not
// read, with the viewer's own player, so that both sides do the same work;
// only that build links the player and the libraries it needs.
#ifdef LUMARVO_BARE_METAFILES
#include "forms/runtime_error.h"
#include "pictures/metafile/metafile.h"
#endif

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QWidget>

#include <cstring>

namespace {

class PictureWindow : public QWidget {
public:
    PictureWindow(QImage picture, bool centred)
        : QWidget(nullptr, Qt::FramelessWindowHint)
        , picture_(std::move(picture))
        , centred_(centred)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QPoint at = centred_
            ? QPoint((width() - picture_.width()) / 2, (height() - picture_.height()) / 2)
            : QPoint(0, 0);
        painter.drawImage(at, picture_);
    }

private:
    QImage picture_;
    bool centred_;
};

QImage readPicture(const QString &path)
{
#ifdef LUMARVO_BARE_METAFILES
    QFile file(path);
    const QByteArray head = file.open(QIODevice::ReadOnly) ? file.peek(128) : QByteArray();
    if (pictures::looksLikeEmf(head) || pictures::looksLikeWmf(head)) {
        try {
            return pictures::renderMetafile(file.readAll());
        } catch (const forms::RuntimeError &) {
            return {}; // nothing painted: the benchmark sees no picture
        }
    }
#endif
    QImageReader reader(path);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(512);
    return reader.read();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    bool centred = false;
    QImage picture;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--centred") == 0)
            centred = true;
        else
            picture = readPicture(QString::fromLocal8Bit(argv[i]));
    }
    PictureWindow window(std::move(picture), centred);
    window.resize(539, 298);
    window.show();
    return app.exec();
}
