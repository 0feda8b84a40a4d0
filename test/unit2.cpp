#include "unit2.h"

#include "messagebox.h"
#include "windowstyle.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

const QString kSansSerif = QStringLiteral("MS Sans Serif");

// The four answer rows, top to bottom: the option's caption beside it, the letter a mark
// writes (always Latin), and the field the row's edit shows.
struct OptionRow
{
    int top;
    const char *caption;
    QChar letter;
    Field field;
};
constexpr std::array<OptionRow, 4> kOptions{{
    {168, "А", u'A', Field::OtvetA}, // Cyrillic А and В on the window, Latin letters as marks
    {216, "В", u'B', Field::OtvetB},
    {264, "C", u'C', Field::OtvetC},
    {312, "D", u'D', Field::OtvetD},
}};

QLineEdit *dataEdit(QWidget *parent, const QString &name, const QRect &geometry)
{
    auto edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(geometry);
    edit->setReadOnly(true);
    return edit;
}

} // namespace

TForm2::TForm2(QWidget *mainWindow, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Итоговое тестирование "));
    setFont(pixelFont(kSansSerif, 11));
    setBackgroundColor(this, kSkyBlue);
    setFixedSize(807, 402);
}

void TForm2::setVisible(bool visible)
{
    // The controls are made when the window is first shown: a run that ends at the access
    // window never needs them, and that window comes up sooner without them.
    if (visible && !DBEdit1)
        createControls();
    QWidget::setVisible(visible);
}

void TForm2::createControls()
{
    const QFont bold = pixelFont(kSansSerif, 11, true);

    // Tab order: the question and option edits, the question buttons, Проверить, Закрыть,
    // the radio buttons, and the hidden Edit1.
    QList<QWidget *> tabOrder;
    DBEdit1 = dataEdit(this, QStringLiteral("DBEdit1"), QRect(8, 104, 785, 21));
    tabOrder << DBEdit1;
    for (int j = 0; j < 4; ++j) {
        m_optionEdits[j] = dataEdit(this, QStringLiteral("DBEdit%1").arg(j + 2),
                                    QRect(64, kOptions[j].top, 729, 21));
        tabOrder << m_optionEdits[j];
    }

    for (int k = 1; k <= Attempt::kSize; ++k) {
        auto button = new QPushButton(QString::number(k), this);
        button->setObjectName(QStringLiteral("Button%1").arg(k));
        button->setGeometry(8 + 40 * (k - 1), 8, 25, 25);
        button->setFont(bold);
        button->setAutoDefault(true);
        connect(button, &QPushButton::clicked, this, [this, k] { questionButtonClick(k); });
        m_questionButtons[k - 1] = button;
        tabOrder << button;

        auto mark = new QLabel(this);
        mark->setObjectName(QStringLiteral("Label%1").arg(k + 7));
        mark->move(16 + 40 * (k - 1), 40);
        mark->adjustSize();
        m_marks[k - 1] = mark;
    }

    auto label6 = new QLabel(QStringLiteral("Вопрос №"), this);
    label6->setObjectName(QStringLiteral("Label6"));
    label6->setFont(pixelFont(QStringLiteral("Arial"), 24, true));
    label6->move(8, 64);
    label6->adjustSize();

    Label7 = new QLabel(QStringLiteral("1"), this);
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setFont(pixelFont(QStringLiteral("Arial Black"), 21, true));
    Label7->move(136, 64);
    Label7->adjustSize();

    for (QLabel *label : {label6, Label7}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(palette);
    }

    Button21 = new QPushButton(QStringLiteral("Проверить"), this);
    Button21->setObjectName(QStringLiteral("Button21"));
    Button21->setGeometry(512, 352, 137, 33);
    Button22 = new QPushButton(QStringLiteral("Закрыть"), this);
    Button22->setObjectName(QStringLiteral("Button22"));
    Button22->setGeometry(656, 352, 137, 33);
    for (QPushButton *button : {Button21, Button22}) {
        button->setFont(bold);
        button->setAutoDefault(true);
        tabOrder << button;
    }
    connect(Button21, &QPushButton::clicked, this, &TForm2::Button21Click);
    connect(Button22, &QPushButton::clicked, this, &QWidget::close);

    m_radioGroup = new QButtonGroup(this);
    const QFont letterFont = pixelFont(kSansSerif, 13, true);
    for (int j = 0; j < 4; ++j) {
        auto radio = new QRadioButton(this);
        radio->setObjectName(QStringLiteral("RadioButton%1").arg(j + 1));
        radio->setGeometry(24, kOptions[j].top, 17, 17);
        m_radioGroup->addButton(radio, j + 1);
        // Selecting runs the handler; unchecking in code and clicking the selected one do not.
        connect(radio, &QRadioButton::toggled, this, [this, j](bool checked) {
            if (checked)
                radioButtonClick(j);
        });
        m_radioButtons[j] = radio;
        tabOrder << radio;

        auto letter = new QLabel(QString::fromUtf8(kOptions[j].caption), this);
        letter->setObjectName(QStringLiteral("Label%1").arg(j + 1));
        letter->setFont(letterFont);
        letter->move(48, kOptions[j].top);
        letter->adjustSize();
    }

    // The correct letter of the shown question; only its last pixel column is in the window.
    DBEdit7 = dataEdit(this, QStringLiteral("DBEdit7"), QRect(-24, 0, 25, 21));
    DBEdit7->setFocusPolicy(Qt::NoFocus);

    Edit1 = new QLineEdit(QStringLiteral("Edit1"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(808, 72, 1, 21);
    Edit1->hide();
    tabOrder << Edit1;

    for (int i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    DBEdit1->setFocus();
}

bool TForm2::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        activateOnce();
    return QWidget::event(event);
}

void TForm2::showEvent(QShowEvent *event)
{
    centerOnScreen(this);
    QWidget::showEvent(event);
    // Some window systems never activate a window they show; the attempt starts all the same,
    // once the window is on screen.
    QTimer::singleShot(0, this, &TForm2::activateOnce);
}

void TForm2::activateOnce()
{
    // Focus that comes back from a message box or another program is no new attempt.
    if (m_activated || !isVisible())
        return;
    m_activated = true;
    FormActivate();
}

void TForm2::closeEvent(QCloseEvent *event)
{
    // Closing the testing window by any means ends the program.
    QWidget::closeEvent(event);
    m_mainWindow->close();
}

void TForm2::uncheckRadioButtons()
{
    m_radioGroup->setExclusive(false);
    for (QRadioButton *radio : m_radioButtons) {
        const QSignalBlocker quiet(radio);
        radio->setChecked(false);
    }
    m_radioGroup->setExclusive(true);
}

void TForm2::showRecord()
{
    DBEdit1->setText(m_table.value(Field::Vopros));
    for (int j = 0; j < 4; ++j)
        m_optionEdits[j]->setText(m_table.value(kOptions[j].field));
    DBEdit7->setText(m_table.value(Field::Otvet));
    // Long texts show from their beginning; the rest scrolls into view in the edit.
    for (QLineEdit *edit : {DBEdit1, m_optionEdits[0], m_optionEdits[1], m_optionEdits[2],
                            m_optionEdits[3], DBEdit7})
        edit->setCursorPosition(0);
}

void TForm2::FormActivate()
{
    uncheckRadioButtons();
    try {
        m_table.open();
        if (!m_attempt.draw(m_table)) {
            for (QWidget *w : m_questionButtons)
                w->setEnabled(false);
            for (QWidget *w : m_radioButtons)
                w->setEnabled(false);
            Button21->setEnabled(false);
            showMessage(this, QStringLiteral("В банке вопросов меньше %1 вопросов, поэтому тест "
                                             "начать нельзя. Сообщите об этом преподавателю.")
                                  .arg(Attempt::kSize));
            return;
        }
        m_table.first();
        m_table.locate(m_attempt.number(1));
    } catch (const BankError &e) {
        showError(this, e.text());
        return;
    }
    showRecord();
    m_attempt.setKey(1, DBEdit7->text());
}

void TForm2::questionButtonClick(int position)
{
    uncheckRadioButtons();
    Label7->setText(QString::number(position));
    Label7->adjustSize();
    try {
        m_table.first();
        m_table.locate(m_attempt.number(position));
    } catch (const BankError &e) {
        showError(this, e.text());
        return;
    }
    showRecord();
    m_attempt.setKey(position, DBEdit7->text());
}

void TForm2::radioButtonClick(int option)
{
    for (int k = 1; k <= Attempt::kSize; ++k) {
        if (Label7->text() == QString::number(k)) {
            markLabel(k)->setText(kOptions[option].letter);
            markLabel(k)->adjustSize();
        }
    }
}

void TForm2::Button21Click()
{
    QStringList marks;
    for (const QLabel *mark : m_marks)
        marks << mark->text();
    if (Attempt::firstUnmarked(marks) != 0) {
        showMessage(this, QStringLiteral("Вы ответили не на все вопросы"));
        return;
    }
    Edit1->setText(QString::number(m_attempt.grade(marks)));
    showMessage(this, Edit1->text() + Attempt::markText(m_attempt.correctCount()));
}
