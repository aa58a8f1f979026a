// The toolkit's floor for start-up: a Qt program that maps one frameless
// window and nothing else, or, given a picture file, reads it with Qt's own
// reader and paints it at the window's top-left, as the viewer does.
#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QWidget>

namespace {

class PictureWindow : public QWidget {
public:
    explicit PictureWindow(QImage picture)
        : QWidget(nullptr, Qt::FramelessWindowHint)
        , picture_(std::move(picture))
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, picture_);
    }

private:
    QImage picture_;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QImage picture;
    if (argc > 1) {
        QImageReader reader(QString::fromLocal8Bit(argv[1]));
        reader.setAutoTransform(true);
        reader.setAllocationLimit(512);
        picture = reader.read();
    }
    PictureWindow window(std::move(picture));
    window.resize(539, 298);
    window.show();
    return app.exec();
}
