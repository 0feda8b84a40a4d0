#include "unit1.h"

#include "bankmodel.h"
#include "messagebox.h"
#include "programtitle.h"
#include "windowstyle.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTableView>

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

TForm1::TForm1(QWidget *mainWindow, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Запись нового вопроса"));
    setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
    setBackgroundColor(this, kSkyBlue);
    setFixedSize(916, 300);
}

void TForm1::setVisible(bool visible)
{
    // The controls are made when the window is first shown: most runs of the program never
    // show the editor, and the access window comes up sooner without them.
    if (visible && !Memo1) {
        createControls();
        createGrid();
        for (size_t i = 1; i < kTabOrder.size(); ++i)
            setTabOrder(findChild<QWidget *>(QLatin1String(kTabOrder[i - 1])),
                        findChild<QWidget *>(QLatin1String(kTabOrder[i])));
    }
    QWidget::setVisible(visible);
}

void TForm1::createControls()
{
    const QFont labelFont = pixelFont(QStringLiteral("MS Sans Serif"), 13, true);
    const QFont buttonFont = pixelFont(QStringLiteral("MS Sans Serif"), 11, true);

    Label1 = new QLabel(QStringLiteral("Вопрос"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 8, 55, 16);
    Label1->setFont(labelFont);
    Memo1 = newMemo(QStringLiteral("Memo1"), QRect(8, 24, 345, 49), this);

    for (int k = 0; k < int(kOptions.size()); ++k) {
        const OptionRow &option = kOptions[k];
        const int top = 88 + 40 * k;

        QLabel *label = new QLabel(QString::fromUtf8(option.caption), this);
        label->setObjectName(QStringLiteral("Label%1").arg(k + 2));
        label->setGeometry(24, top, option.labelWidth, 16);
        label->setFont(labelFont);
        m_optionLabels[k] = label;

        QPlainTextEdit *memo =
            newMemo(QStringLiteral("Memo%1").arg(k + 2), QRect(48, top, 257, 25), this);
        if (option.startsWithEmptyLine)
            memo->setPlainText(QStringLiteral("\n"));
        m_optionMemos[k] = memo;

        // Radio buttons with one parent form one group: marking one unmarks the others.
        auto radio = new QRadioButton(this);
        radio->setObjectName(QStringLiteral("Radiobutton%1").arg(k + 1));
        radio->setGeometry(312, top, 17, 17);
        radio->setFocusPolicy(Qt::ClickFocus);
        // Only the marked button is a stop of the Tab key.
        connect(radio, &QRadioButton::toggled, radio, [radio](bool checked) {
            radio->setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus);
        });
        m_radioButtons[k] = radio;
    }

    Button1 = new QPushButton(QStringLiteral("Записать"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(8, 248, 137, 33);
    Button2 = new QPushButton(QStringLiteral("Закрыть"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(216, 248, 137, 33);
    for (QPushButton *button : {Button1, Button2}) {
        button->setFont(buttonFont);
        button->setAutoDefault(true); // Enter presses the button that has the focus
    }
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QWidget::close);

    Edit1 = new QLineEdit(QStringLiteral("Edit1"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(304, 0, 49, 21);
    Edit1->hide();
}

void TForm1::createGrid()
{
    m_model = new BankModel(m_table, this);
    connect(m_model, &BankModel::failed, this, [this](const QString &text) {
        syncGridCursor();
        showError(this, text);
    });

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setGeometry(368, 8, 537, 273);
    DBGrid1->setModel(m_model);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid1->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    DBGrid1->setWordWrap(false);
    DBGrid1->installEventFilter(this);

    const QFontMetrics metrics(DBGrid1->font());
    QHeaderView *titles = DBGrid1->horizontalHeader();
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setHighlightSections(false);
    for (int i = 0; i < kFieldCount; ++i)
        titles->resizeSection(i, columnWidth(metrics, kFields[size_t(i)]));

    // The record indicator column.
    QHeaderView *indicator = DBGrid1->verticalHeader();
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setDefaultSectionSize(metrics.height() + 5);
    indicator->setMinimumSectionSize(metrics.height() + 5);
    indicator->setFixedWidth(metrics.horizontalAdvance(QStringLiteral("▶")) + 8);
    indicator->setHighlightSections(false);

    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { DBGrid1RowChanged(current.row()); });
}

bool TForm1::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && m_leftForWindow) {
        m_leftForWindow = false;
        FormActivate();
    } else if (event->type() == QEvent::WindowDeactivate) {
        // A message box is modal and another application is no window of ours: neither counts.
        QWidget *taker = QApplication::activeWindow();
        if (taker && taker != this && !taker->isModal() && !QApplication::activeModalWidget()) {
            m_leftForWindow = true;
            FormDeactivate();
        }
    }
    return QWidget::event(event);
}

void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    centerOnScreen(this);
    Memo1->setFocus();
    // Not every window system activates a window it shows; opening an open table is no change.
    FormActivate();
}

void TForm1::FormActivate()
{
    if (m_table.isOpen())
        return;
    runOnBank([this] {
        m_table.open();
        m_model->reload();
    });
}

void TForm1::FormDeactivate()
{
    m_model->clear();
    m_table.close();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // Closing the editor by any means ends the program, dropping a pending record.
    if (m_model)
        m_model->clear();
    m_table.close();
    QWidget::closeEvent(event);
    m_mainWindow->close();
}

int TForm1::markedOption() const
{
    for (int k = 0; k < int(m_radioButtons.size()); ++k) {
        if (m_radioButtons[k]->isChecked())
            return k;
    }
    return -1;
}

void TForm1::Button1Click()
{
    commitGridEditor();
    // The new record comes first, before any check: an unchanged one from a failed attempt is
    // dropped by it, a row changed in the grid is stored by it.
    if (!runOnBank([this] { m_model->append(); }))
        return;

    const int marked = markedOption();
    if (marked < 0) {
        showMessage(this, QStringLiteral("Укажите правильный ответ"));
        return;
    }
    for (const QPlainTextEdit *memo :
         {Memo1, m_optionMemos[0], m_optionMemos[1], m_optionMemos[2], m_optionMemos[3]}) {
        if (memo->toPlainText().isEmpty()) {
            showMessage(this, QStringLiteral("Не все поля заполнены"));
            return;
        }
    }

    const bool stored = runOnBank([this, marked] {
        try {
            m_model->setValue(Field::Vopros, Memo1->toPlainText());
            for (size_t k = 0; k < kOptions.size(); ++k)
                m_model->setValue(kOptions[k].field, m_optionMemos[k]->toPlainText());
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

void TForm1::clearEntries()
{
    Memo1->clear();
    for (QPlainTextEdit *memo : m_optionMemos)
        memo->clear();
    for (QRadioButton *radio : m_radioButtons) {
        // An exclusive group never lets its last marked button go by itself.
        radio->setAutoExclusive(false);
        radio->setChecked(false);
        radio->setAutoExclusive(true);
    }
}

bool TForm1::runOnBank(const std::function<void()> &operation)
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

void TForm1::syncGridCursor()
{
    const QScopedValueRollback guard(m_syncing, true);
    const int row = m_model->currentRow();
    if (row < 0) {
        DBGrid1->selectionModel()->clear();
        return;
    }
    const QModelIndex current = DBGrid1->currentIndex();
    const int column = current.isValid() ? current.column() : 0;
    if (current.row() != row)
        DBGrid1->setCurrentIndex(m_model->index(row, column));
    DBGrid1->scrollTo(DBGrid1->currentIndex());
}

void TForm1::commitGridEditor()
{
    // An open cell editor hands its text to the model when it loses the focus.
    const QWidget *focus = QApplication::focusWidget();
    if (focus && focus != DBGrid1 && DBGrid1->isAncestorOf(focus))
        DBGrid1->setFocus();
}

void TForm1::DBGrid1RowChanged(int row)
{
    if (m_syncing || row < 0)
        return;
    // Leaving a row stores its changes, or drops the new row if nothing was typed into it.
    runOnBank([this, row] { m_model->moveTo(row); });
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress)
        return DBGrid1KeyDown(static_cast<QKeyEvent *>(event));
    return QWidget::eventFilter(watched, event);
}

bool TForm1::DBGrid1KeyDown(QKeyEvent *key)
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
        QMessageBox box(QMessageBox::Question, programTitle(), QStringLiteral("Удалить запись?"),
                        QMessageBox::Ok | QMessageBox::Cancel, this);
        box.setDefaultButton(QMessageBox::Cancel);
        if (box.exec() == QMessageBox::Ok)
            runOnBank([this] { m_model->removeCurrent(); });
        return true;
    }
    if (key->key() == Qt::Key_Down && modifiers == Qt::NoModifier &&
        (row < 0 || m_model->isLastRow(row))) {
        commitGridEditor();
        // Past the last row a new one begins, unless the last row is a new one still untouched.
        if (!(m_model->isNewRow(row) && !m_table.isModified()))
            runOnBank([this] { m_model->append(); });
        return true;
    }
    if (key->key() == Qt::Key_Escape && modifiers == Qt::NoModifier && m_table.isPending()) {
        runOnBank([this] { m_model->cancel(); });
        return true;
    }
    return false;
}
