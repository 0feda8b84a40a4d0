// The second yardstick for start-up: the empty window with one line of text. A window that shows
// any text pays for the font system's start (fontconfig reading its configuration and fonts),
// which the empty window never does; this one pays for it and for nothing else.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(570, 433);
    auto label = new QLabel(QStringLiteral("Введите пароль"), &window);
    label->move(8, 8);
    label->adjustSize();
    window.show();
    return app.exec();
}
