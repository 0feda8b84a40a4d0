#include "unit1.h"

TForm1::TForm1(QWidget *parent) : QMainWindow(parent)
{
    setObjectName("Form1");
    setWindowTitle(QStringLiteral("Электронный табличный процессор MS Excel"));
    resize(1015, 682);
}
