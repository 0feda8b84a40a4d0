#include "taskwindow.h"

#include "messagebox.h"
#include "speedbutton.h"
#include "toolbarbuttons.h"
#include "windowstyle.h"
#include "worksheetgrid.h"
#include "worksheetmodel.h"

#include <QAccessible>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResource>
#include <QShortcut>
#include <QTimer>

namespace {

constexpr int kHeaderWidth = 65;
constexpr int kHeaderHeight = 25;
constexpr int kColumnHeaders = 13; // A to M; the grid's last column has no letter
constexpr int kRowHeaders = 17;    // 1 to 17; the grid's last row has no number
// From the window's first paint to the hidden controls and the formula engine's readying.
constexpr int kPrepareDelayMs = 100;

// The window's own words; the instructions name the "Далее" button.
const char16_t kHeading[] = u"Задание";
const char16_t kNextCaption[] = u"Далее";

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

template <class Widget> Widget *placed(Widget *widget, const char *name)
{
    for (const Place &place : kPlaces) {
        if (qstrcmp(place.name, name) == 0) {
            widget->setObjectName(QLatin1String(name));
            widget->setGeometry(place.left, place.top, place.width, place.height);
            return widget;
        }
    }
    qFatal("no place for the control %s", name);
}

// The toolbar picture as the build drew it: plain premultiplied pixels, which the pixmap takes
// as they are.
QPixmap toolbarPicture()
{
    using namespace ToolbarButtons;
    const QResource pixels(QStringLiteral(":/drill/toolbar.argb"));
    if (pixels.compressionAlgorithm() != QResource::NoCompression ||
        pixels.size() != qint64(kPictureWidth) * kPictureHeight * 4)
        qFatal("the toolbar picture built into the program is damaged");
    return QPixmap::fromImage(
        QImage(pixels.data(), kPictureWidth, kPictureHeight, QImage::Format_ARGB32_Premultiplied));
}

} // namespace

TaskWindow::TaskWindow(const TaskDescription &description, QWidget *parent)
    : QWidget(parent), m_script(description)
{
    setUpWindow(this, {.objectName = QStringLiteral("Form1"),
                       .title = m_script.caption(),
                       .size = QSize(903, 612),
                       .fixedSize = true,
                       .fontPixels = 11,
                       .background = palette().color(QPalette::Button)});
    createControls();
    connectButtons();

    setTabOrder(m_grid, m_instruction);
    setTabOrder(m_instruction, m_nextButton);
    m_grid->setFocus();
}

TaskWindow::~TaskWindow() = default;

void TaskWindow::createControls()
{
    auto *picture = placed(new QLabel(this), "Image1");
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picture->setPixmap(toolbarPicture());
    picture->setAccessibleName(QStringLiteral("Панели инструментов"));

    m_grid = placed(new WorksheetGrid(this), "StringGrid1");
    m_model = new WorksheetModel(&m_script, this);
    m_grid->setWorksheet(m_model);

    // The headers lie over the grid's border, flush with its cells.
    createHeaders();
    createSpeedButtons();

    auto *heading = placed(new QLabel(QString::fromUtf16(kHeading), this), "Label1");
    heading->setFont(formFont(13, true));
    m_grid->setAccessibleName(QStringLiteral("Рабочий лист"));

    m_nextButton = placed(new QPushButton(QString::fromUtf16(kNextCaption), this), "Button1");
    // A focused push button answers Enter as well as the space bar.
    m_nextButton->setAutoDefault(true);

    m_instruction = placed(new QPlainTextEdit(m_script.instruction(), this), "Memo1");
    m_instruction->setReadOnly(true);
    m_instruction->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    m_instruction->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_instruction->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_instruction->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_instruction->setTabChangesFocus(true);
    // Named by the heading above it; its text is the instruction itself.
    m_instruction->setAccessibleName(QString::fromUtf16(kHeading));
    m_instruction->setAccessibleDescription(m_instruction->toPlainText());
}

// The font size box and the formula bar stay hidden all through a task. They come once the
// window is on screen: an editable combo box and a line edit bring in code and memory the first
// window can do without.
void TaskWindow::createHiddenControls()
{
    m_fontSizeBox = placed(new QComboBox(this), "ComboBox1");
    m_fontSizeBox->hide();
    m_fontSizeBox->setEditable(true);
    m_fontSizeBox->addItems({"6", "8", "10", "12", "14", "16", "18", "24"});
    m_fontSizeBox->setEditText(QStringLiteral("10"));

    m_formulaBar = placed(new QLineEdit(this), "Edit1");
    m_formulaBar->hide();

    setTabOrder(m_instruction, m_formulaBar);
    setTabOrder(m_formulaBar, m_fontSizeBox);
    setTabOrder(m_fontSizeBox, m_nextButton);
}

void TaskWindow::createHeaders()
{
    const auto panel = [this](int number, const QString &caption, const QRect &place) {
        auto header = new QLabel(caption, this);
        header->setObjectName(QStringLiteral("Panel%1").arg(number));
        header->setGeometry(place);
        header->setFrameStyle(QFrame::Panel | QFrame::Raised);
        header->setAlignment(Qt::AlignCenter);
        header->setFont(formFont(11, true));
        header->setAutoFillBackground(true);
    };
    panel(1, QString(), QRect(1, 73, kHeaderWidth, kHeaderHeight));
    for (int k = 0; k < kColumnHeaders; ++k) {
        const int width = k == kColumnHeaders - 1 ? 60 : kHeaderWidth;
        panel(2 + k, QString(QChar(u'A' + k)),
              QRect(66 + kHeaderWidth * k, 73, width, kHeaderHeight));
    }
    for (int k = 0; k < kRowHeaders; ++k) {
        panel(15 + k, QString::number(k + 1),
              QRect(1, 98 + kHeaderHeight * k, kHeaderWidth, kHeaderHeight));
    }
}

void TaskWindow::createSpeedButtons()
{
    struct HotSpot
    {
        // Where the window keeps the button.
        SpeedButton *TaskWindow::*member;
        const char *name;
        int left;
        TaskAction action;
        // What a screen reader calls it, and the keys of the spreadsheet programs that press
        // it; a shifted digit arrives as its symbol on many keyboard layouts, so both count.
        const char *spokenName;
        const char *keys;
    };
    using namespace ToolbarButtons;
    // On a task of texts AutoSum frames itself on hover like the others but does nothing, and
    // the font buttons are greyed: the task says which buttons act.
    const HotSpot hotSpots[] = {
        {&TaskWindow::m_autoSumButton, "SpeedButton2", kAutoSum, TaskAction::AutoSum, "Автосумма",
         "Alt+="},
        {&TaskWindow::m_boldButton, "SpeedButton4", kBold, TaskAction::Bold, "Полужирный",
         "Ctrl+B"},
        {&TaskWindow::m_italicButton, "SpeedButton3", kItalic, TaskAction::Italic, "Курсив",
         "Ctrl+I"},
        {&TaskWindow::m_underlineButton, "SpeedButton1", kUnderline, TaskAction::Underline,
         "Подчёркнутый", "Ctrl+U"},
        {&TaskWindow::m_currencyButton, "SpeedButton5", kCurrency, TaskAction::Currency,
         "Денежный формат", "Ctrl+Shift+4; Ctrl+Shift+$; Ctrl+$"},
        {&TaskWindow::m_percentButton, "SpeedButton6", kPercent, TaskAction::Percent,
         "Процентный формат", "Ctrl+Shift+5; Ctrl+Shift+%; Ctrl+%"},
    };
    for (const HotSpot &hotSpot : hotSpots) {
        auto button = new SpeedButton(this);
        button->setObjectName(QLatin1String(hotSpot.name));
        button->setGeometry(hotSpot.left, kTop, kSize, kSize);
        button->setEnabled(m_script.isEnabled(hotSpot.action));
        button->setAccessibleName(QString::fromUtf8(hotSpot.spokenName));
        const QList<QKeySequence> keys = QKeySequence::listFromString(QLatin1String(hotSpot.keys));
        button->setAccessibleDescription(keys.first().toString(QKeySequence::NativeText));
        // The keys click the hot spot, so a greyed one stays deaf to them too; the focus
        // stays in the grid.
        auto shortcut = new QShortcut(this);
        shortcut->setKeys(keys);
        connect(shortcut, &QShortcut::activated, button, &QAbstractButton::click);
        // On X a press of Ctrl+Shift+4 also reads as Ctrl+$, so two keys of this one shortcut
        // match it, and Qt calls that ambiguous; both are this hot spot's own.
        connect(shortcut, &QShortcut::activatedAmbiguously, button, &QAbstractButton::click);
        this->*hotSpot.member = button;
    }
}

void TaskWindow::connectButtons()
{
    connect(m_nextButton, &QPushButton::clicked, this, [this] { pressButton(TaskAction::Next); });
    const std::pair<SpeedButton *, TaskAction> buttons[] = {
        {m_autoSumButton, TaskAction::AutoSum},   {m_boldButton, TaskAction::Bold},
        {m_italicButton, TaskAction::Italic},     {m_underlineButton, TaskAction::Underline},
        {m_currencyButton, TaskAction::Currency}, {m_percentButton, TaskAction::Percent},
    };
    for (const auto &[button, action] : buttons)
        connect(button, &QToolButton::clicked, this, [this, action] { pressButton(action); });
}

void TaskWindow::pressButton(TaskAction action)
{
    m_grid->commitEdit();
    const QPoint current(m_grid->currentColumn(), m_grid->currentRow());
    const TaskScript::Outcome outcome = m_script.press(action, m_grid->selection(), current);
    m_model->cellsChanged(m_script.changedCells());
    m_currencyButton->setEnabled(m_script.isEnabled(TaskAction::Currency));
    showStep(outcome);
}

void TaskWindow::showStep(TaskScript::Outcome outcome)
{
    switch (outcome) {
    case TaskScript::Outcome::Nothing:
        break;
    case TaskScript::Outcome::Incomplete:
        showMessage(this, m_script.message());
        break;
    case TaskScript::Outcome::NewInstruction:
        showInstruction(m_script.instruction());
        break;
    case TaskScript::Outcome::End:
        close();
        break;
    }
}

void TaskWindow::showInstruction(const QString &text)
{
    m_instruction->setPlainText(text);
    // Told on the bus as a new description and value, though the focus stays in the grid.
    m_instruction->setAccessibleDescription(text);
    QAccessibleEvent description(m_instruction, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&description);
    QAccessibleValueChangeEvent value(m_instruction, text);
    QAccessible::updateAccessibility(&value);
}

void TaskWindow::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    // The hidden controls come and the formula engine gets ready once the window is on screen,
    // while the student reads the instruction; a first paint may come before the window is
    // shown, hence the delay.
    if (!std::exchange(m_painted, true)) {
        QTimer::singleShot(kPrepareDelayMs, this, [this] {
            createHiddenControls();
            m_script.prepare();
        });
    }
}
