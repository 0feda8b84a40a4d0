#include "unit1.h"

TForm1::TForm1(QWidget *parent) : QWidget(parent)
{
    setObjectName("Form1");
    setWindowTitle(QStringLiteral("Задание(Формат шрифта)"));
    setFixedSize(903, 612);
}
