// The yardstick for the shell's start: a Qt Widgets program that shows one empty window of the
// title window's size, built like the shell.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(570, 433);
    window.show();
    return app.exec();
}
