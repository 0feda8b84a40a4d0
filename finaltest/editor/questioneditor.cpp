#include "questioneditor.h"

#include "bankmodel.h"
#include "examtexts.h"
#include "messagebox.h"
#include "windowactivation.h"
#include "windowstyle.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTableView>

#include <algorithm>

using namespace ExamTexts;

namespace {

struct OptionRow
{
    const char *caption; // the label left of the box
    int labelWidth;
    Field field;
    const char *letter; // what Otvet gets when this option is marked
    bool startsWithEmptyLine;
};

// Options A to D, row k at top 88 + 40 * k. The first caption is the Cyrillic А.
constexpr std::array<OptionRow, 4> kOptions{{
    {"А", 11, Field::OtvetA, "A", false},
    {"B", 11, Field::OtvetB, "B", true},
    {"C", 11, Field::OtvetC, "C", true},
    {"D", 12, Field::OtvetD, "D", false},
}};

// Focus order; an unmarked radio button is skipped, so the first stop is Memo1.
constexpr std::array kTabOrder{
    "Radiobutton2", "Radiobutton4", "Radiobutton3", "Radiobutton1", "Memo1", "Button1", "Button2",
    "Memo2",        "Memo3",        "Memo4",        "Memo5",        "Edit1", "DBGrid1"};

QPlainTextEdit *newMemo(const QString &name, const QRect &geometry, QWidget *parent)
{
    auto memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    memo->setGeometry(geometry);
    memo->setTabChangesFocus(true);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return memo;
}

// Why a record may not be stored, or nothing: the grid's rows are held to the rule of a question,
// so that no half-typed row reaches the test. The editor cuts every text it stores to its field's
// size: a longer one in a row came from another program, and stays as it is.
QString refusalOf(const QuestionRecord &record)
{
    const QList<RecordFault> faults = questionFaults(record);
    const auto has = [&faults](Fault fault) {
        return std::any_of(faults.begin(), faults.end(),
                           [fault](const RecordFault &f) { return f.fault == fault; });
    };
    if (has(Fault::Empty))
        return kNotAllFilled;
    if (has(Fault::NotALetter))
        return kAnswerLetterOnly;
    return QString();
}

// Like the data grid it stands for: the column is wide enough for that many average characters,
// and never narrower than its title.
int columnWidth(const QFontMetrics &metrics, const FieldInfo &field)
{
    const int average = metrics.averageCharWidth();
    const int forText = field.displayWidth * average - average / 2 + 3;
    const int forTitle = metrics.horizontalAdvance(QString::fromUtf8(field.title)) + 8;
    return std::max(forText, forTitle);
}

} // namespace

QuestionEditor::QuestionEditor(const QString &bankFolder, QWidget *parent) : QWidget(parent)
{
    setUpWindow(this, {.objectName = QStringLiteral("Form1"),
                       .title = kEditorTitle,
                       .size = QSize(916, 300),
                       .fixedSize = true,
                       .captionButtons = false,
                       .fontPixels = 11,
                       .background = kSkyBlue});
    m_bank.setLocation(bankFolder);
    m_bank.setStoreRule(refusalOf);
    // The grid shows no more of a text, and the editor stores no more.
    m_bank.setTextLimit(BankModel::kShownCharacters + 1);
    // Message boxes and other programs leave the bank open: only another window of the
    // program closes it.
    auto activation = new WindowActivation(this);
    connect(activation, &WindowActivation::activated, this, &QuestionEditor::openBank);
    connect(activation, &WindowActivation::deactivated, this, &QuestionEditor::closeBank);
}

void QuestionEditor::setVisible(bool visible)
{
    // The controls are made when the window is first shown: most runs of the program never
    // show the editor, and the access window comes up sooner without them.
    if (visible && !m_questionEdit) {
        createControls();
        createGrid();
        for (size_t i = 1; i < kTabOrder.size(); ++i)
            setTabOrder(findChild<QWidget *>(QLatin1String(kTabOrder[i - 1])),
                        findChild<QWidget *>(QLatin1String(kTabOrder[i])));
    }
    QWidget::setVisible(visible);
}

void QuestionEditor::createControls()
{
    const QFont labelFont = formFont(13, true);
    const QFont buttonFont = formFont(11, true);

    auto questionCaption = new QLabel(kQuestion, this);
    questionCaption->setObjectName(QStringLiteral("Label1"));
    questionCaption->setGeometry(8, 8, 55, 16);
    questionCaption->setFont(labelFont);
    m_questionEdit = newMemo(QStringLiteral("Memo1"), QRect(8, 24, 345, 49), this);
    m_questionEdit->setAccessibleName(kQuestion);

    for (int k = 0; k < int(kOptions.size()); ++k) {
        const OptionRow &option = kOptions[k];
        const int top = 88 + 40 * k;

        QLabel *label = new QLabel(QString::fromUtf8(option.caption), this);
        label->setObjectName(QStringLiteral("Label%1").arg(k + 2));
        label->setGeometry(24, top, option.labelWidth, 16);
        label->setFont(labelFont);

        QPlainTextEdit *memo =
            newMemo(QStringLiteral("Memo%1").arg(k + 2), QRect(48, top, 257, 25), this);
        if (option.startsWithEmptyLine)
            memo->setPlainText(QStringLiteral("\n"));
        m_optionEdits[k] = memo;
        // Named with the letter the window shows beside the box.
        memo->setAccessibleName(QStringLiteral("Ответ %1").arg(QString::fromUtf8(option.caption)));

        // Radio buttons with one parent form one group: marking one unmarks the others.
        auto radio = new QRadioButton(this);
        radio->setObjectName(QStringLiteral("Radiobutton%1").arg(k + 1));
        radio->setGeometry(312, top, 17, 17);
        radio->setFocusPolicy(Qt::ClickFocus);
        radio->setAccessibleName(
            QStringLiteral("Правильный ответ %1").arg(QString::fromUtf8(option.caption)));
        // Only the marked button is a stop of the Tab key.
        connect(radio, &QRadioButton::toggled, radio, [radio](bool checked) {
            radio->setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus);
        });
        m_radioButtons[k] = radio;
    }

    m_writeButton = new QPushButton(kWrite, this);
    m_writeButton->setObjectName(QStringLiteral("Button1"));
    m_writeButton->setGeometry(8, 248, 137, 33);
    m_closeButton = new QPushButton(kClose, this);
    m_closeButton->setObjectName(QStringLiteral("Button2"));
    m_closeButton->setGeometry(216, 248, 137, 33);
    for (QPushButton *button : {m_writeButton, m_closeButton}) {
        button->setFont(buttonFont);
        button->setAutoDefault(true); // Enter presses the button that has the focus
    }
    connect(m_writeButton, &QPushButton::clicked, this, &QuestionEditor::writeQuestion);
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);

    // Laid out on the window and never used.
    auto unused = new QLineEdit(QStringLiteral("Edit1"), this);
    unused->setObjectName(QStringLiteral("Edit1"));
    unused->setGeometry(304, 0, 49, 21);
    unused->hide();
}

void QuestionEditor::createGrid()
{
    m_model = new BankModel(m_bank, this);
    connect(m_model, &BankModel::failed, this, [this](const QString &text) {
        syncGridCursor();
        showError(this, text);
    });

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setAccessibleName(QStringLiteral("Банк вопросов"));
    m_grid->setGeometry(368, 8, 537, 273);
    m_grid->setModel(m_model);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_grid->setWordWrap(false);
    m_grid->installEventFilter(this);

    const QFontMetrics metrics(m_grid->font());
    QHeaderView *titles = m_grid->horizontalHeader();
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setHighlightSections(false);
    for (int i = 0; i < kFieldCount; ++i)
        titles->resizeSection(i, columnWidth(metrics, kFields[size_t(i)]));

    // The record indicator column.
    QHeaderView *indicator = m_grid->verticalHeader();
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setDefaultSectionSize(metrics.height() + 5);
    indicator->setMinimumSectionSize(metrics.height() + 5);
    indicator->setFixedWidth(metrics.horizontalAdvance(QStringLiteral("▶")) + 8);
    indicator->setHighlightSections(false);

    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { gridRowChanged(current.row()); });
}

void QuestionEditor::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    centerOnScreen(this);
    m_questionEdit->setFocus();
}

void QuestionEditor::openBank()
{
    if (m_bank.isOpen())
        return;
    runOnBank([this] {
        m_bank.open();
        m_model->reload();
    });
}

void QuestionEditor::closeBank()
{
    m_model->clear();
    m_bank.close();
}

void QuestionEditor::closeEvent(QCloseEvent *event)
{
    // Closing the editor by any means ends the program. A row changed in the grid is stored as
    // leaving it would store it; a new row left blank is dropped.
    if (m_model && m_bank.isOpen()) {
        commitGridEditor();
        QString error;
        try {
            m_model->settle();
        } catch (const BankError &e) {
            error = e.text();
        }
        syncGridCursor();
        if (!error.isEmpty() && !confirm(this, kCloseWithoutStoring.arg(error))) {
            event->ignore();
            return;
        }
    }
    if (m_model)
        m_model->clear();
    m_bank.close();
    QWidget::closeEvent(event);
    emit closed();
}

int QuestionEditor::markedOption() const
{
    for (int k = 0; k < int(m_radioButtons.size()); ++k) {
        if (m_radioButtons[k]->isChecked())
            return k;
    }
    return -1;
}

void QuestionEditor::writeQuestion()
{
    commitGridEditor();
    // The new record comes first, before any check: an unchanged one from a failed attempt is
    // dropped by it, a row changed in the grid is stored by it.
    if (!runOnBank([this] { m_model->append(); }))
        return;

    // The question as the boxes give it, held to the same rule as a row of the grid.
    const int marked = markedOption();
    QuestionRecord typed;
    typed.setValue(Field::Vopros, m_questionEdit->toPlainText());
    for (size_t k = 0; k < kOptions.size(); ++k)
        typed.setValue(kOptions[k].field, m_optionEdits[k]->toPlainText());
    if (marked >= 0)
        typed.setValue(Field::Otvet, QLatin1String(kOptions[size_t(marked)].letter));
    const QList<RecordFault> faults = questionFaults(typed);
    const auto faultIn = [&faults](const auto &test) {
        return std::any_of(faults.begin(), faults.end(), test);
    };
    if (faultIn([](const RecordFault &f) { return f.field == Field::Otvet; })) {
        showMessage(this, kMarkTheAnswer);
        return;
    }
    // Line breaks and spaces alone are no answer.
    if (faultIn([](const RecordFault &f) { return f.fault == Fault::Empty; })) {
        showMessage(this, kNotAllFilled);
        return;
    }

    const bool stored = runOnBank([this, marked] {
        try {
            m_model->setValue(Field::Vopros, m_questionEdit->toPlainText());
            for (size_t k = 0; k < kOptions.size(); ++k)
                m_model->setValue(kOptions[k].field, m_optionEdits[k]->toPlainText());
            m_model->setValue(Field::Otvet, QLatin1String(kOptions[size_t(marked)].letter));
            m_model->post();
        } catch (const BankError &) {
            // The question stays in the boxes; left pending it would be stored by the next
            // attempt as well.
            m_model->cancel();
            throw;
        }
    });
    if (stored)
        clearEntries();
}

void QuestionEditor::clearEntries()
{
    m_questionEdit->clear();
    for (QPlainTextEdit *memo : m_optionEdits)
        memo->clear();
    for (QRadioButton *radio : m_radioButtons) {
        // An exclusive group never lets its last marked button go by itself.
        radio->setAutoExclusive(false);
        radio->setChecked(false);
        radio->setAutoExclusive(true);
    }
}

bool QuestionEditor::runOnBank(const std::function<void()> &operation)
{
    QString error;
    {
        const QScopedValueRollback guard(m_syncing, true);
        try {
            operation();
        } catch (const BankError &e) {
            error = e.text();
        }
    }
    syncGridCursor();
    if (error.isEmpty())
        return true;
    showError(this, error);
    return false;
}

void QuestionEditor::syncGridCursor()
{
    const QScopedValueRollback guard(m_syncing, true);
    const int row = m_model->currentRow();
    if (row < 0) {
        m_grid->selectionModel()->clear();
        return;
    }
    const QModelIndex current = m_grid->currentIndex();
    const int column = current.isValid() ? current.column() : 0;
    if (current.row() != row)
        m_grid->setCurrentIndex(m_model->index(row, column));
    m_grid->scrollTo(m_grid->currentIndex());
}

void QuestionEditor::commitGridEditor()
{
    // An open cell editor hands its text to the model when it loses the focus.
    const QWidget *focus = QApplication::focusWidget();
    if (focus && focus != m_grid && m_grid->isAncestorOf(focus))
        m_grid->setFocus();
}

void QuestionEditor::gridRowChanged(int row)
{
    if (m_syncing || row < 0)
        return;
    // Leaving a row stores its changes, or drops the new row if nothing was typed into it.
    runOnBank([this, row] { m_model->moveTo(row); });
}

bool QuestionEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress)
        return gridKeyPressed(static_cast<QKeyEvent *>(event));
    return QWidget::eventFilter(watched, event);
}

bool QuestionEditor::gridKeyPressed(QKeyEvent *key)
{
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const int row = m_model->currentRow();
    if (key->key() == Qt::Key_Insert && modifiers == Qt::NoModifier) {
        commitGridEditor();
        runOnBank([this] { m_model->append(); });
        return true;
    }
    if (key->key() == Qt::Key_Delete && modifiers == Qt::ControlModifier) {
        commitGridEditor();
        if (row < 0)
            return true;
        if (confirm(this, kConfirmRemoval))
            runOnBank([this] { m_model->removeCurrent(); });
        return true;
    }
    if (key->key() == Qt::Key_Down && modifiers == Qt::NoModifier &&
        (row < 0 || m_model->isLastRow(row))) {
        commitGridEditor();
        // Past the last row a new one begins, unless the last row is a new one still untouched.
        if (!(m_model->isNewRow(row) && !m_bank.isModified()))
            runOnBank([this] { m_model->append(); });
        return true;
    }
    if (key->key() == Qt::Key_Escape && modifiers == Qt::NoModifier && m_bank.isPending()) {
        runOnBank([this] { m_model->cancel(); });
        return true;
    }
    return false;
}
