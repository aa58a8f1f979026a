// The toolkit's floor for start-up: a Qt program that maps one frameless
// window and nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.resize(539, 298);
    window.show();
    return app.exec();
}
