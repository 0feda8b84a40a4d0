/*
 * Builds the fixed-size task window and carries button presses between the worksheet grid and
 * m_task. The constructor creates the controls first, since the signal connections and the tab
 * order need them to exist. A click handler commits the grid's edit, takes the cells and hands
 * them to the task; the two formatting buttons then put the changed sheet back into the grid.
 * Where the task reports an outcome, showStep turns it into a message, a new instruction or the
 * closing of the window.
 */
#include "unit1.h"

#include "messagebox.h"
#include "speedbutton.h"
#include "toolbarbuttons.h"
#include "windowstyle.h"
#include "worksheetgrid.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResource>

namespace {

constexpr int kHeaderWidth = 65;
constexpr int kHeaderHeight = 25;
constexpr int kColumnHeaders = 13; // A to M; the grid's last column has no letter
constexpr int kRowHeaders = 17;    // 1 to 17; the grid's last row has no number

struct Place
{
    const char *name;
    int left, top, width, height;
};

// The single controls of the window, in pixels of its client area. The header panels and the
// hot spots, which come in rows, are placed by their formulas below.
constexpr Place kPlaces[] = {
    {"Image1", 0, 0, 903, 89},   {"ComboBox1", 472, 29, 41, 21},
    {"Edit1", 168, 51, 729, 21}, {"StringGrid1", 64, 96, 841, 428},
    {"Label1", 0, 536, 65, 16},  {"Button1", 824, 528, 75, 25},
    {"Memo1", 0, 552, 905, 57},
};

// Looks the name up in kPlaces and returns the same pointer with its own type, so a control can be
// created, placed and assigned in one statement. The name must match the table exactly, case
// included.
template <class Widget> Widget *placed(Widget *widget, const char *name)
{
    for (const Place &place : kPlaces) {
        if (qstrcmp(place.name, name) == 0) {
            widget->setObjectName(QLatin1String(name));
            widget->setGeometry(place.left, place.top, place.width, place.height);
            return widget;
        }
    }
    // qFatal does not return, so a misspelt name ends the program at startup and no return value
    // is needed here.
    qFatal("no place for the control %s", name);
}

// The toolbar picture as the build drew it: plain premultiplied pixels, which the pixmap takes
// as they are.
QPixmap toolbarPicture()
{
    using namespace ToolbarButtons;
    const QResource pixels(QStringLiteral(":/drill/toolbar.argb"));
    // Both checks must precede the QImage below, which reads 903 * 68 * 4 = 245616 bytes through a
    // bare pointer. Compressed data would hold packed bytes instead of pixels.
    if (pixels.compressionAlgorithm() != QResource::NoCompression ||
        pixels.size() != qint64(kPictureWidth) * kPictureHeight * 4)
        qFatal("the toolbar picture built into the program is damaged");
    // No line length is given, so QImage expects rows aligned to 32 bits; at 4 bytes a pixel, each
    // row of 3612 bytes fits without padding.
    return QPixmap::fromImage(QImage(pixels.data(), kPictureWidth, kPictureHeight,
                                     QImage::Format_ARGB32_Premultiplied));
}

QFont formFont(int pixelSize = 11, bool bold = false)
{
    return pixelFont(QStringLiteral("MS Sans Serif"), pixelSize, bold);
}

} // namespace

TForm1::TForm1(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Задание(Формат шрифта)"));
    setFont(formFont());
    setBackgroundColor(this, palette().color(QPalette::Button));
    // StringGrid1 and Memo1 both reach x = 905, so the window's right edge cuts off their last two
    // pixels.
    setFixedSize(903, 612);
    createControls();

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(SpeedButton5, &QToolButton::clicked, this, &TForm1::SpeedButton5Click);
    connect(SpeedButton6, &QToolButton::clicked, this, &TForm1::SpeedButton6Click);

    // Each call places its second control after its first, so the calls form a chain and their
    // order matters. While Edit1 and ComboBox1 are hidden, Tab passes over them from Memo1 to
    // Button1.
    setTabOrder(StringGrid1, Memo1);
    setTabOrder(Memo1, Edit1);
    setTabOrder(Edit1, ComboBox1);
    setTabOrder(ComboBox1, Button1);
    StringGrid1->setFocus();
}

void TForm1::createControls()
{
    // Created first so that it lies beneath its later siblings, among them the speed buttons over
    // the picture.
    Image1 = placed(new QLabel(this), "Image1");
    // The label is 89 pixels high and the picture 68. The default vertical centring would push it
    // down by about 10 pixels and out from under the hot spots; at the top left, picture and
    // window coordinates agree.
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setPixmap(toolbarPicture());

    ComboBox1 = placed(new QComboBox(this), "ComboBox1");
    ComboBox1->setEditable(true);
    ComboBox1->addItems({"6", "8", "10", "12", "14", "16", "18", "24"});
    ComboBox1->setEditText(QStringLiteral("10"));
    ComboBox1->hide();

    Edit1 = placed(new QLineEdit(this), "Edit1");
    Edit1->hide();

    // Must exist before the headers, because later siblings are stacked on top. The grid starts at
    // (64, 96) and the headers end at x = 65 and y = 97, covering two pixels of it on each side.
    StringGrid1 = placed(new WorksheetGrid(this), "StringGrid1");

    // The headers lie over the grid's border, flush with its cells.
    createHeaders();
    createSpeedButtons();

    Label1 = placed(new QLabel(QStringLiteral("Задание"), this), "Label1");
    Label1->setFont(formFont(13, true));

    Button1 = placed(new QPushButton(QStringLiteral("Далее"), this), "Button1");
    // A focused push button answers Enter as well as the space bar.
    Button1->setAutoDefault(true);

    Memo1 = placed(new QPlainTextEdit(m_task.instruction(), this), "Memo1");
    Memo1->setReadOnly(true);
    Memo1->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With both scroll bars off nothing shows that text continues below, so a wrapped instruction
    // has to fit the 57 pixels of height.
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setTabChangesFocus(true);
}

void TForm1::createHeaders()
{
    // The window owns the labels as their parent, so no pointers are kept; they can be found by
    // object name. Panel1 is the corner, Panel2 to Panel14 are the letters and Panel15 to Panel31
    // the row numbers.
    const auto panel = [this](int number, const QString &caption, const QRect &place) {
        auto header = new QLabel(caption, this);
        header->setObjectName(QStringLiteral("Panel%1").arg(number));
        header->setGeometry(place);
        header->setFrameStyle(QFrame::Panel | QFrame::Raised);
        header->setAlignment(Qt::AlignCenter);
        header->setFont(formFont(11, true));
        // Without its own background the label would let the grid's border show through.
        header->setAutoFillBackground(true);
    };
    panel(1, QString(), QRect(1, 73, kHeaderWidth, kHeaderHeight));
    for (int k = 0; k < kColumnHeaders; ++k) {
        // The last header, M, starts at 66 + 65 * 12 = 846 and is 5 pixels narrower than the
        // others.
        const int width = k == kColumnHeaders - 1 ? 60 : kHeaderWidth;
        panel(2 + k, QString(QChar(u'A' + k)),
              QRect(66 + kHeaderWidth * k, 73, width, kHeaderHeight));
    }
    for (int k = 0; k < kRowHeaders; ++k) {
        // Row 17 starts at 98 + 25 * 16 = 498 and ends at y = 522, just inside the grid's bottom
        // edge at 523.
        panel(15 + k, QString::number(k + 1),
              QRect(1, 98 + kHeaderHeight * k, kHeaderWidth, kHeaderHeight));
    }
}

void TForm1::createSpeedButtons()
{
    struct Place
    {
        // A pointer to member names the field that receives the new button, so one loop can fill
        // all six.
        SpeedButton *TForm1::*button;
        const char *name;
        int left;
        bool enabled;
    };
    using namespace ToolbarButtons;
    // AutoSum frames itself on hover like the others but does nothing; bold, italic and
    // underline are not part of this task.
    const Place places[] = {
        {&TForm1::SpeedButton2, "SpeedButton2", kAutoSum, true},
        {&TForm1::SpeedButton4, "SpeedButton4", kBold, false},
        {&TForm1::SpeedButton3, "SpeedButton3", kItalic, false},
        {&TForm1::SpeedButton1, "SpeedButton1", kUnderline, false},
        {&TForm1::SpeedButton5, "SpeedButton5", kCurrency, true},
        {&TForm1::SpeedButton6, "SpeedButton6", kPercent, true},
    };
    for (const Place &place : places) {
        auto button = new SpeedButton(this);
        button->setObjectName(QLatin1String(place.name));
        button->setGeometry(place.left, kTop, kSize, kSize);
        // This is only the starting state: showStep sets SpeedButton5 anew with each new
        // instruction.
        button->setEnabled(place.enabled);
        this->*place.button = button;
    }
}

void TForm1::showStep(Task::Outcome outcome)
{
    switch (outcome) {
    case Task::Outcome::Nothing:
        break;
    case Task::Outcome::Incomplete:
        showMessage(this, Task::incompleteMessage());
        break;
    case Task::Outcome::NewInstruction:
        // The memo and the currency button are both refreshed from m_task, so they always change
        // together for the new step.
        Memo1->setPlainText(m_task.instruction());
        SpeedButton5->setEnabled(m_task.currencyEnabled());
        break;
    case Task::Outcome::End:
        close();
        break;
    }
}

void TForm1::Button1Click()
{
    // Has to come before cells() is read, here and in the handlers below, so that the task judges
    // the committed contents.
    StringGrid1->commitEdit();
    showStep(m_task.next(StringGrid1->cells()));
}

void TForm1::SpeedButton5Click()
{
    StringGrid1->commitEdit();
    Worksheet sheet = StringGrid1->cells();
    const Task::Outcome outcome = m_task.currencyFormat(sheet);
    // The sheet is a local copy, so changes reach the grid only through this call. It is made
    // whatever the outcome, and before showStep, which may show a message or close the window.
    StringGrid1->setCells(sheet);
    showStep(outcome);
}

void TForm1::SpeedButton6Click()
{
    StringGrid1->commitEdit();
    Worksheet sheet = StringGrid1->cells();
    // Works on the sheet alone, without m_task, and yields no outcome, so this button never moves
    // the task to another step.
    Task::percentStyle(sheet);
    StringGrid1->setCells(sheet);
}
