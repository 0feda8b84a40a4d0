#include "testingwindow.h"

#include "examtexts.h"
#include "journal.h"
#include "messagebox.h"
#include "windowactivation.h"
#include "windowstyle.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTimer>

#include <memory>

using namespace ExamTexts;

namespace {

// How often the checks that wait for the lab's server are sent again.
constexpr int kKeptRetryMs = 10000;
// How long a screen reader is given to read the question edit's new text before the focus
// moves there: Orca reads its events up to a second late while it starts up or is busy.
constexpr int kReadAloudDelayMs = 1500;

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

template <class Edit = QLineEdit>
QLineEdit *dataEdit(QWidget *parent, const QString &name, const QRect &geometry)
{
    auto edit = new Edit(parent);
    edit->setObjectName(name);
    edit->setGeometry(geometry);
    edit->setReadOnly(true);
    return edit;
}

void setTextFromStart(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    // A long text shows from its beginning; the rest scrolls into view in the edit.
    edit->setCursorPosition(0);
}

// What a screen reader says of the controls; the letters are those the window shows.
const QString kQuestionName = QStringLiteral("Вопрос");
const QString kOptionName = QStringLiteral("Вариант %1");
const QString kAnswerName = QStringLiteral("Ответ %1");
const QString kButtonName = QStringLiteral("Вопрос %1");
const QString kMarkedButtonName = QStringLiteral("Вопрос %1, отмечен ответ %2");

// An edit that no student may read: the answer key, the hidden count. Assistive technology
// gets an interface of its own for it, found by this class's name.
class SilentLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit SilentLineEdit(QWidget *parent) : QLineEdit(parent)
    {
        // An interface made while the base class was being built would be a plain edit's.
        QAccessible::deleteAccessibleInterface(
            QAccessible::uniqueId(QAccessible::queryAccessibleInterface(this)));
    }
};

// As assistive technology sees a silent edit: hidden, no role, no name, and no text interface,
// so that even the edit's own text events carry nothing onto the bus.
class SilentControl : public QAccessibleWidget
{
public:
    explicit SilentControl(QWidget *widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}
    QString text(QAccessible::Text) const override { return QString(); }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = true;
        return state;
    }
};

QAccessibleInterface *silentControls(const QString &className, QObject *object)
{
    if (className == QLatin1String("SilentLineEdit") && object && object->isWidgetType())
        return new SilentControl(static_cast<QWidget *>(object));
    return nullptr;
}

// Renames a control and tells a screen reader, which speaks the new name of the focused one.
void rename(QWidget *widget, const QString &name)
{
    if (widget->accessibleName() == name)
        return;
    widget->setAccessibleName(name);
    QAccessibleEvent event(widget, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

// Tells a screen reader the new text of an edit the student reads.
void announceValue(QLineEdit *edit)
{
    QAccessibleValueChangeEvent event(edit, edit->text());
    QAccessible::updateAccessibility(&event);
}

} // namespace

TestingWindow::TestingWindow(const QString &bankFolder, QWidget *parent)
    : QWidget(parent), m_exam(bankFolder)
{
    static const bool silentFactory = [] {
        QAccessible::installFactory(silentControls);
        return true;
    }();
    Q_UNUSED(silentFactory);
    setUpWindow(this, {.objectName = QStringLiteral("Form2"),
                       .title = kTestingTitle,
                       .size = QSize(807, 402),
                       .fixedSize = true,
                       .captionButtons = false,
                       .fontPixels = 11,
                       .background = kSkyBlue});
    // While checks wait for the lab's server, they are sent again every little while.
    m_keptTimer = new QTimer(this);
    m_keptTimer->setInterval(kKeptRetryMs);
    connect(m_keptTimer, &QTimer::timeout, this, &TestingWindow::sendKeptChecks);
    // Focus that comes back from a message box or another program is no new attempt.
    connect(new WindowActivation(this), &WindowActivation::activated, this,
            &TestingWindow::startAttempt, Qt::SingleShotConnection);
}

TestingWindow::~TestingWindow()
{
    // A sending under way ends within the connection's time limits.
    if (m_sender)
        m_sender->wait();
}

void TestingWindow::setVisible(bool visible)
{
    // The controls are made when the window is first shown: a run that ends at the access
    // window never needs them, and that window comes up sooner without them.
    if (visible && !m_questionEdit)
        createControls();
    QWidget::setVisible(visible);
}

void TestingWindow::createControls()
{
    const QFont bold = formFont(11, true);

    // Tab order: the question and option edits, the question buttons, Проверить, Закрыть,
    // the radio buttons, and the hidden Edit1.
    QList<QWidget *> tabOrder;
    m_questionEdit = dataEdit(this, QStringLiteral("DBEdit1"), QRect(8, 104, 785, 21));
    m_questionEdit->setAccessibleName(kQuestionName);
    tabOrder << m_questionEdit;
    for (int j = 0; j < 4; ++j) {
        m_optionEdits[j] = dataEdit(this, QStringLiteral("DBEdit%1").arg(j + 2),
                                    QRect(64, kOptions[j].top, 729, 21));
        m_optionEdits[j]->setAccessibleName(
            kOptionName.arg(QString::fromUtf8(kOptions[j].caption)));
        tabOrder << m_optionEdits[j];
    }

    for (int k = 1; k <= Attempt::kSize; ++k) {
        auto button = new QPushButton(QString::number(k), this);
        button->setObjectName(QStringLiteral("Button%1").arg(k));
        button->setGeometry(8 + 40 * (k - 1), 8, 25, 25);
        button->setFont(bold);
        button->setAutoDefault(true);
        button->setAccessibleName(kButtonName.arg(k));
        connect(button, &QPushButton::clicked, this, [this, k] { showQuestion(k); });
        m_questionButtons[k - 1] = button;
        tabOrder << button;

        auto mark = new QLabel(this);
        mark->setObjectName(QStringLiteral("Label%1").arg(k + 7));
        mark->move(16 + 40 * (k - 1), 40);
        mark->adjustSize();
        m_markLabels[k - 1] = mark;
    }

    auto numberCaption = new QLabel(kQuestionNumber, this);
    numberCaption->setObjectName(QStringLiteral("Label6"));
    numberCaption->setFont(pixelFont(QStringLiteral("Arial"), 24, true));
    numberCaption->move(8, 64);
    numberCaption->adjustSize();

    m_positionLabel = new QLabel(this);
    m_positionLabel->setObjectName(QStringLiteral("Label7"));
    m_positionLabel->setFont(pixelFont(QStringLiteral("Arial Black"), 21, true));
    m_positionLabel->move(136, 64);
    showPosition();

    for (QLabel *label : {numberCaption, m_positionLabel}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(palette);
    }

    m_checkButton = new QPushButton(kCheck, this);
    m_checkButton->setObjectName(QStringLiteral("Button21"));
    m_checkButton->setGeometry(512, 352, 137, 33);
    m_closeButton = new QPushButton(kClose, this);
    m_closeButton->setObjectName(QStringLiteral("Button22"));
    m_closeButton->setGeometry(656, 352, 137, 33);
    for (QPushButton *button : {m_checkButton, m_closeButton}) {
        button->setFont(bold);
        button->setAutoDefault(true);
        tabOrder << button;
    }
    connect(m_checkButton, &QPushButton::clicked, this, &TestingWindow::checkAnswers);
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);

    m_radioGroup = new QButtonGroup(this);
    const QFont letterFont = formFont(13, true);
    for (int j = 0; j < 4; ++j) {
        auto radio = new QRadioButton(this);
        radio->setObjectName(QStringLiteral("RadioButton%1").arg(j + 1));
        radio->setGeometry(24, kOptions[j].top, 17, 17);
        radio->setAccessibleName(kAnswerName.arg(QString::fromUtf8(kOptions[j].caption)));
        m_radioGroup->addButton(radio, j + 1);
        // Selecting runs the handler; unchecking in code and clicking the selected one do not.
        connect(radio, &QRadioButton::toggled, this, [this, j](bool checked) {
            if (checked)
                markAnswer(j);
        });
        m_radioButtons[j] = radio;
        tabOrder << radio;

        auto letter = new QLabel(QString::fromUtf8(kOptions[j].caption), this);
        letter->setObjectName(QStringLiteral("Label%1").arg(j + 1));
        letter->setFont(letterFont);
        letter->move(48, kOptions[j].top);
        letter->adjustSize();
    }

    // Where the form kept the correct letter; only its last pixel column is in the window. No
    // student may reach it: no focus, no mouse, no menu, nothing to copy, nothing for a screen
    // reader. It stays empty, the attempt holds the key: a line edit tells every new text of
    // its own to the accessibility bus, whatever it echoes.
    m_keyEdit = dataEdit<SilentLineEdit>(this, QStringLiteral("DBEdit7"), QRect(-24, 0, 25, 21));
    m_keyEdit->setFocusPolicy(Qt::NoFocus);
    m_keyEdit->setContextMenuPolicy(Qt::NoContextMenu);
    m_keyEdit->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_keyEdit->setEchoMode(QLineEdit::NoEcho);

    // The count of right answers after a check; never shown.
    m_countEdit = new SilentLineEdit(this);
    m_countEdit->setText(QStringLiteral("Edit1"));
    m_countEdit->setObjectName(QStringLiteral("Edit1"));
    m_countEdit->setGeometry(808, 72, 1, 21);
    m_countEdit->hide();
    tabOrder << m_countEdit;

    for (int i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    m_questionEdit->setFocus();
}

void TestingWindow::showEvent(QShowEvent *event)
{
    centerOnScreen(this);
    QWidget::showEvent(event);
}

void TestingWindow::closeEvent(QCloseEvent *event)
{
    // Closing the testing window by any means ends the program.
    QWidget::closeEvent(event);
    emit closed();
}

void TestingWindow::uncheckRadioButtons()
{
    m_radioGroup->setExclusive(false);
    for (QRadioButton *radio : m_radioButtons) {
        const QSignalBlocker quiet(radio);
        radio->setChecked(false);
    }
    m_radioGroup->setExclusive(true);
}

void TestingWindow::showPosition()
{
    m_positionLabel->setText(QString::number(m_exam.attempt().position()));
    m_positionLabel->adjustSize();
    m_questionEdit->setAccessibleDescription(kQuestionNumber + QLatin1Char(' ') +
                                             QString::number(m_exam.attempt().position()));
    // Said as the window reads: the caption and the number beside it.
    rename(m_positionLabel,
           kQuestionNumber + QLatin1Char(' ') + QString::number(m_exam.attempt().position()));
}

void TestingWindow::showMark(int position)
{
    QLabel *label = m_markLabels[size_t(position - 1)];
    label->setText(m_exam.attempt().mark(position));
    label->adjustSize();
    // The button speaks for the mark under it.
    const QString mark = m_exam.attempt().mark(position);
    rename(m_questionButtons[size_t(position - 1)],
           mark.isEmpty() ? kButtonName.arg(position) : kMarkedButtonName.arg(position).arg(mark));
}

void TestingWindow::showDrawnQuestion()
{
    const int position = m_exam.attempt().position();
    const QuestionRecord &question = m_exam.attempt().question(position);
    setTextFromStart(m_questionEdit, question.value(Field::Vopros));
    for (int j = 0; j < 4; ++j)
        setTextFromStart(m_optionEdits[j], question.value(kOptions[j].field));
    announceValue(m_questionEdit);
    for (QLineEdit *edit : m_optionEdits)
        announceValue(edit);
}

void TestingWindow::disableAttempt()
{
    for (QWidget *w : m_questionButtons)
        w->setEnabled(false);
    for (QWidget *w : m_radioButtons)
        w->setEnabled(false);
    m_checkButton->setEnabled(false);
}

void TestingWindow::startAttempt()
{
    uncheckRadioButtons();
    try {
        if (!m_exam.start()) {
            disableAttempt();
            showMessage(this, kTooFewQuestions.arg(Attempt::kSize));
            return;
        }
    } catch (const BankError &e) {
        // Without questions there is nothing to answer and nothing to check.
        disableAttempt();
        showError(this, e.text());
        return;
    }
    showDrawnQuestion();
    readQuestionAloud();
}

void TestingWindow::setStudent(const QString &student, const QString &group)
{
    m_exam.setStudent(student, group);
}

void TestingWindow::showQuestion(int position)
{
    uncheckRadioButtons();
    m_exam.attempt().moveTo(position);
    showPosition();
    // The attempt holds the questions it drew: a record changed or removed in the bank since
    // does not change the question on show.
    showDrawnQuestion();
    readQuestionAloud();
}

void TestingWindow::readQuestionAloud()
{
    // A screen reader speaks the focused control alone: the question that comes up is read
    // where it is, its number with it, and Tab goes on to its options. Orca reads its events
    // late and asks the controls' state as it reads them: it takes the edit's caret moves for a
    // silent focus when the edit is focused by then, and then says nothing of the focus itself.
    // So the focus waits for it away from the edit.
    if (!QAccessible::isActive())
        return;
    setFocus(Qt::OtherFocusReason);
    QTimer::singleShot(kReadAloudDelayMs, m_questionEdit,
                       [edit = m_questionEdit] { edit->setFocus(Qt::OtherFocusReason); });
}

void TestingWindow::markAnswer(int option)
{
    m_exam.attempt().markCurrent(kOptions[size_t(option)].letter);
    showMark(m_exam.attempt().position());
}

void TestingWindow::checkAnswers()
{
    if (m_exam.attempt().firstUnmarked() != 0) {
        showMessage(this, kNotAllAnswered);
        return;
    }
    Exam::Checked checked;
    try {
        checked = m_exam.check();
    } catch (const BankError &e) {
        showError(this, e.text());
        return;
    }
    if (!checked.graded) {
        m_keptTimer->start();
        showMessage(this, kAnswersKept);
        return;
    }
    // The journal's failure is told, and the mark still shows.
    if (!checked.journalFailure.isEmpty())
        showError(this, checked.journalFailure);
    showResult(checked.correct);
}

void TestingWindow::showResult(int count, const QString &before)
{
    m_exam.attempt().setCorrectCount(count);
    m_countEdit->setText(QString::number(count));
    showMessage(this, before + QString::number(count) + Attempt::markText(count));
}

void TestingWindow::sendKeptChecks()
{
    if (m_sender)
        return; // one sending at a time
    if (!m_exam.hasKeptChecks()) {
        m_keptTimer->stop();
        return;
    }
    // The sending makes a connection of its own in its thread, so that a server that does not
    // answer never holds up the window.
    auto sent = std::make_shared<std::optional<ServerExam::Sent>>();
    m_sender = QThread::create([sent, folder = m_exam.folder(), attempt = m_exam.attemptId()] {
        *sent = Exam::sendKeptChecks(folder, attempt);
    });
    connect(m_sender, &QThread::finished, this, [this, sent, attempt = m_exam.attemptId()] {
        m_sender->deleteLater();
        m_sender = nullptr;
        if (!m_exam.hasKeptChecks())
            m_keptTimer->stop();
        if (!*sent || attempt != m_exam.attemptId())
            return;
        if ((*sent)->outcome == ServerExam::Sent::Outcome::Graded)
            showResult((*sent)->graded.correct, kKeptAnswersChecked);
        else
            showError(this, kAnswersRefused + (*sent)->why);
    });
    m_sender->start();
}

#include "testingwindow.moc"
