/*
 * Shows the journal's attempts in a filtered grid, the selected attempt's questions below it and
 * statistics for each question on a second tab, and saves either view. Data flows one way:
 * reload() fills m_entries and m_texts, applyFilter() derives m_shown from the entries, and
 * showItems() derives m_report from m_shown. The grids and the exports work from these same
 * members, so a saved file follows the filter last applied. The constructor only builds the
 * controls; the grids stay empty until reload() is called.
 */
#include "resultswindow.h"

#include "bankerror.h"
#include "examtexts.h"
#include "markschart.h"
#include "messagebox.h"
#include "questionbank.h"
#include "resultsexport.h"
#include "windowstyle.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace ExamTexts;

namespace {

// The journal's columns in the grid, by their place in ResultsExport::row().
constexpr std::array<int, 7> kGridColumns{0, 2, 3, 4, 5, 6, 7};

// Makes a read-only cell: Qt::ItemIsEditable is left out of the flags, so a double-click selects
// without opening an editor. The table owns the item once setItem() has taken it.
QTableWidgetItem *cell(const QString &text)
{
    auto item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

QDateEdit *dayEdit(QWidget *parent, const QString &name)
{
    auto edit = new QDateEdit(parent);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // The first day it can show stands for "no limit".
    edit->setMinimumDate(QDate(2000, 1, 1));
    // Qt puts this text in place of the date only while the edit stands at its minimum, so the
    // first day cannot itself serve as a limit.
    edit->setSpecialValueText(kAnyDay);
    edit->setDate(edit->minimumDate());
    return edit;
}

// A cell of the questions' grid that sorts by the number it shows, not by its text.
class NumberCell : public QTableWidgetItem
{
public:
    NumberCell(const QString &text, double value) : QTableWidgetItem(text)
    {
        // The number is kept beside the text because text sorts by character: "10" would come
        // before "9".
        setData(Qt::UserRole, value);
        setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // The table's sort calls this operator. A cell without a number under Qt::UserRole counts as
    // 0, so a column should hold either NumberCell items throughout or none.
    bool operator<(const QTableWidgetItem &other) const override
    {
        return data(Qt::UserRole).toDouble() < other.data(Qt::UserRole).toDouble();
    }
};

// Shown above the questions' grid. The figures themselves come from ItemAnalysis, so a change of
// the rules there has to be repeated in this text.
const QString kFirstCheckRule = QStringLiteral(
    "Считается только первая проверка каждой попытки: после неё ученик видит оценку и меняет "
    "ответы наугад. Лёгкость — доля верных ответов среди всех раз, когда вопрос выпадал. "
    "Различение — корреляция ответа на вопрос с остальными ответами той же попытки "
    "(точечно-бисериальная, без самого вопроса): в ней участвуют все попытки, а не только "
    "27 % сильных и 27 % слабых, которых в одной группе слишком мало. Отметки ставятся, когда на "
    "вопрос ответили не меньше 20 раз.");

// Reads back what dayEdit() set up: an edit still at its minimum gives an empty optional and puts
// no bound on the filter, and a later day is passed on as it is.
std::optional<QDate> dayOf(const QDateEdit *edit)
{
    return edit->date() == edit->minimumDate() ? std::nullopt : std::optional(edit->date());
}

} // namespace

ResultsWindow::ResultsWindow(const QString &programFolder, QWidget *parent)
    : QWidget(parent), m_folder(programFolder)
{
    setUpWindow(this, {.objectName = QStringLiteral("FormResults"),
                       .title = kResultsTitle,
                       .size = QSize(900, 600),
                       .fontPixels = 11,
                       .background = kSkyBlue});
    createControls();
}

void ResultsWindow::createControls()
{
    auto filters = new QHBoxLayout;
    m_groupBox = new QComboBox(this);
    m_groupBox->setObjectName(QStringLiteral("GroupBox"));
    m_groupBox->setMinimumContentsLength(12);
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("NameEdit"));
    m_nameEdit->setPlaceholderText(QStringLiteral("часть фамилии или имени"));
    m_fromEdit = dayEdit(this, QStringLiteral("FromEdit"));
    m_toEdit = dayEdit(this, QStringLiteral("ToEdit"));
    const auto label = [this](const QString &text, QWidget *buddy) {
        auto caption = new QLabel(text, this);
        caption->setBuddy(buddy);
        return caption;
    };
    filters->addWidget(label(QStringLiteral("&Группа:"), m_groupBox));
    filters->addWidget(m_groupBox);
    filters->addWidget(label(QStringLiteral("&Ученик:"), m_nameEdit));
    filters->addWidget(m_nameEdit, 1);
    filters->addWidget(label(QStringLiteral("&с"), m_fromEdit));
    filters->addWidget(m_fromEdit);
    filters->addWidget(label(QStringLiteral("&по"), m_toEdit));
    filters->addWidget(m_toEdit);

    m_table = new QTableWidget(0, int(kGridColumns.size()), this);
    m_table->setObjectName(QStringLiteral("ResultsGrid"));
    m_table->setAccessibleName(QStringLiteral("Попытки"));
    QStringList headers;
    const QStringList titles = ResultsExport::titles();
    // Headers here and cells in applyFilter() both go through kGridColumns, so grid column 1 is
    // field 2 in each. Changing the array moves the two together; field 1 is not shown in the
    // grid.
    for (const int column : kGridColumns)
        headers << titles[column];
    m_table->setHorizontalHeaderLabels(headers);
    // Single selection of whole rows lets showDetails() take the first selected item's row as the
    // chosen attempt.
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);

    m_details = new QTableWidget(0, 5, this);
    m_details->setObjectName(QStringLiteral("DetailsGrid"));
    m_details->setAccessibleName(QStringLiteral("Вопросы выбранной попытки"));
    m_details->setHorizontalHeaderLabels({QStringLiteral("№"), QStringLiteral("Номер вопроса"),
                                          QStringLiteral("Вопрос"), QStringLiteral("Отмечен"),
                                          QStringLiteral("Верный")});
    m_details->verticalHeader()->hide();
    m_details->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);

    m_countLabel = new QLabel(this);
    m_countLabel->setObjectName(QStringLiteral("CountLabel"));
    auto buttons = new QHBoxLayout;
    buttons->addWidget(m_countLabel, 1);
    for (const auto &[text, name] :
         {std::pair{kRefresh, "RefreshButton"}, std::pair{kSaveCsv, "CsvButton"},
          std::pair{kSaveXlsx, "XlsxButton"}, std::pair{kClose, "CloseButton"}}) {
        auto button = new QPushButton(text, this);
        button->setObjectName(QLatin1String(name));
        buttons->addWidget(button);
        // The caption decides the action, so the four captions must differ; one that matches none
        // of the first three closes the window.
        if (text == kRefresh)
            connect(button, &QPushButton::clicked, this, &ResultsWindow::reload);
        else if (text == kSaveCsv)
            connect(button, &QPushButton::clicked, this, [this] { chooseAndSave(false); });
        else if (text == kSaveXlsx)
            connect(button, &QPushButton::clicked, this, [this] { chooseAndSave(true); });
        else
            connect(button, &QPushButton::clicked, this, &QWidget::close);
    }

    auto attempts = new QWidget(this);
    auto attemptsLayout = new QVBoxLayout(attempts);
    attemptsLayout->setContentsMargins(0, 0, 0, 0);
    attemptsLayout->addWidget(m_table, 3);
    attemptsLayout->addWidget(m_details, 2);
    m_views = new QTabWidget(this);
    m_views->setObjectName(QStringLiteral("Views"));
    m_views->addTab(attempts, QStringLiteral("&Попытки"));
    // This tab has to stay second, because chooseAndSave() takes index 1 to mean the questions'
    // view.
    m_views->addTab(createItemsPage(), QStringLiteral("&Вопросы"));

    auto layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(m_views, 1);
    layout->addLayout(buttons);

    // Connected last, when both pages are built: applyFilter() writes to the grids, the count
    // label and the chart, and a signal sent during the building would find some of those pointers
    // still null.
    connect(m_groupBox, &QComboBox::currentIndexChanged, this, &ResultsWindow::applyFilter);
    connect(m_nameEdit, &QLineEdit::textChanged, this, &ResultsWindow::applyFilter);
    connect(m_fromEdit, &QDateEdit::dateChanged, this, &ResultsWindow::applyFilter);
    connect(m_toEdit, &QDateEdit::dateChanged, this, &ResultsWindow::applyFilter);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &ResultsWindow::showDetails);
}

QWidget *ResultsWindow::createItemsPage()
{
    auto page = new QWidget(this);
    auto rule = new QLabel(kFirstCheckRule, page);
    rule->setObjectName(QStringLiteral("FirstCheckRule"));
    rule->setWordWrap(true);

    const QStringList titles = ItemAnalysis::titles();
    // The columns come from titles() and the cells from ItemAnalysis::row(), so those two lists
    // must agree in length and order.
    m_items = new QTableWidget(0, int(titles.size()), page);
    m_items->setObjectName(QStringLiteral("ItemsGrid"));
    m_items->setAccessibleName(QStringLiteral("Вопросы"));
    m_items->setHorizontalHeaderLabels(titles);
    m_items->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_items->setSelectionMode(QAbstractItemView::SingleSelection);
    m_items->verticalHeader()->hide();
    m_items->horizontalHeader()->setStretchLastSection(true);
    // One line a question: its whole text is in the tooltip and on a double-click.
    m_items->setWordWrap(false);
    m_items->setTextElideMode(Qt::ElideRight);
    m_items->setSortingEnabled(true);
    // Only the starting order. showItems() switches sorting off and on again, and the table then
    // sorts by the column its header marks, so the teacher's own choice outlasts a change of the
    // filter.
    m_items->sortByColumn(0, Qt::AscendingOrder);
    m_items->setToolTip(QStringLiteral("Двойной щелчок показывает вопрос под его номером в "
                                       "редакторе; щелчок по заголовку сортирует."));
    connect(m_items, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { showQuestion(row); });

    m_chart = new MarksChart(page);
    auto chartTitle = new QLabel(QStringLiteral("Оценки по первым проверкам"), page);
    m_reliabilityLabel = new QLabel(page);
    m_reliabilityLabel->setObjectName(QStringLiteral("ReliabilityLabel"));
    m_reliabilityLabel->setWordWrap(true);
    auto side = new QVBoxLayout;
    side->addWidget(chartTitle);
    side->addWidget(m_chart);
    side->addWidget(m_reliabilityLabel);
    side->addStretch(1);

    auto grid = new QHBoxLayout;
    grid->addWidget(m_items, 1);
    grid->addLayout(side);
    auto layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rule);
    layout->addLayout(grid, 1);
    return page;
}

void ResultsWindow::showEvent(QShowEvent *event)
{
    centerOnScreen(this);
    QWidget::showEvent(event);
}

// Works in a fixed order: the entries, the texts of the questions they drew, the list of groups,
// then applyFilter() for all the rest. A journal that cannot be read leaves an empty list and the
// work goes on, so that no rows of an earlier reading stay on the screen.
void ResultsWindow::reload()
{
    try {
        m_entries = Journal::read(m_folder);
    } catch (const BankError &e) {
        m_entries.clear();
        showError(this, e.text());
    }
    // The questions' texts once for the whole journal, not at every change of the filter.
    const QList<qint64> numbers = ItemAnalysis::drawnNumbers(m_entries);
    // Cleared before the reading, so a failure leaves no old texts behind. The fallback then
    // enters each drawn number with an empty text, which keeps it present in the hash, unlike a
    // number that is missing from it.
    m_texts.clear();
    try {
        m_texts = ItemAnalysis::bankTexts(m_folder, numbers);
    } catch (const BankError &) {
        // A bank that cannot be read removed nothing: the numbers alone then.
        for (const qint64 number : numbers)
            m_texts.insert(number, QString());
    }
    // Index 0 is the entry for all groups, so only a higher index has a group's name worth keeping
    // across the refill.
    const QString group = m_groupBox->currentIndex() > 0 ? m_groupBox->currentText() : QString();
    {
        // Emptying and refilling the box changes its current index, and each change would run
        // applyFilter() over a half-filled list. The blocker ends with this scope, and the one
        // call after it does the work once.
        const QSignalBlocker quiet(m_groupBox);
        m_groupBox->clear();
        m_groupBox->addItem(kAllGroups);
        m_groupBox->addItems(Journal::groups(m_entries));
        // A group that has gone from the journal gives -1 here, which std::max() turns into 0, all
        // groups.
        m_groupBox->setCurrentIndex(std::max(0, m_groupBox->findText(group)));
    }
    applyFilter();
}

// Rebuilds all that depends on the filter, at each letter typed in the name field too. It works on
// the entries already in memory and does not read the journal again.
void ResultsWindow::applyFilter()
{
    Journal::Filter filter;
    if (m_groupBox->currentIndex() > 0)
        filter.group = m_groupBox->currentText();
    filter.name = m_nameEdit->text().trimmed();
    filter.from = dayOf(m_fromEdit);
    filter.to = dayOf(m_toEdit);
    m_shown = Journal::filtered(m_entries, filter);

    m_table->clearContents();
    m_table->setRowCount(int(m_shown.size()));
    for (int r = 0; r < m_shown.size(); ++r) {
        const QStringList fields = ResultsExport::row(m_shown[r]);
        for (size_t c = 0; c < kGridColumns.size(); ++c)
            m_table->setItem(r, int(c), cell(fields[kGridColumns[c]]));
    }
    m_table->resizeColumnsToContents();
    // An empty journal has its own wording; a filter that lets nothing through gives 0 against the
    // journal's total instead.
    m_countLabel->setText(
        m_entries.isEmpty() ? kNoJournal : kRowsShown.arg(m_shown.size()).arg(m_entries.size()));
    // Called outright instead of waiting for a selection signal, since the attempt whose questions
    // are listed may just have been filtered out.
    showDetails();
    showItems();
}

void ResultsWindow::showItems()
{
    m_report = ItemAnalysis::analyse(m_shown, m_texts);
    // With sorting on, the table would move a row as soon as its sort column was set, and the
    // remaining cells of that question would land in another row.
    m_items->setSortingEnabled(false);
    m_items->clearContents();
    m_items->setRowCount(int(m_report.items.size()));
    for (int r = 0; r < m_report.items.size(); ++r) {
        const ItemAnalysis::Item &item = m_report.items[r];
        const QStringList fields = ItemAnalysis::row(item);
        // One sort value for each column, in the order of ItemAnalysis::row(); the 0 holds the
        // place of the question's text. A missing discrimination becomes -2, below the -1 a
        // correlation can reach, so those questions gather at one end. A number column added to
        // the analysis needs its value here too, as values[c] is read for it.
        const QList<double> values{double(item.number), 0,
                                   double(item.drawn),  double(item.answered),
                                   item.facility,       item.discrimination.value_or(-2),
                                   item.share(0),       item.share(1),
                                   item.share(2),       item.share(3)};
        for (int c = 0; c < fields.size(); ++c) {
            QTableWidgetItem *shown = ItemAnalysis::isNumberColumn(c)
                                          ? new NumberCell(fields[c], values[c])
                                          : cell(fields[c]);
            // The key's share stands out among the four.
            if (c >= 6 && c <= 9 && QLatin1Char(ItemAnalysis::kLetters[c - 6]) == item.key) {
                // Subtracting 6 turns the column into an option: column 8 is kLetters[2], whose
                // share is item.share(2).
                QFont bold = shown->font();
                bold.setBold(true);
                shown->setFont(bold);
            }
            if (c == 1)
                shown->setToolTip(fields[c]);
            m_items->setItem(r, c, shown);
        }
    }
    // Sorts at once, so from here on a grid row no longer tells the place in m_report.items.
    m_items->setSortingEnabled(true);
    m_items->resizeColumnsToContents();
    m_items->resizeRowsToContents();
    // A question's text may be long: the grid keeps room for the numbers and the flags.
    m_items->setColumnWidth(1, std::min(m_items->columnWidth(1), 220));
    m_chart->setMarks(m_report.marks);
    // A reliability that could not be computed is said in words, not shown as 0. Otherwise it has
    // two decimals in the Russian format: 0.8125 reads 0,81.
    m_reliabilityLabel->setText(
        QStringLiteral("Попыток: %1 (строк журнала: %2).\nНадёжность теста (KR-20): %3")
            .arg(m_report.attempts)
            .arg(m_report.rows)
            .arg(m_report.reliability
                     ? QLocale(QLocale::Russian).toString(*m_report.reliability, 'f', 2)
                     : QStringLiteral("не вычислить")));
}

// Looks the question up in a read-only bank of its own, as the bank stands now. The caller gets
// something to show in each case: the error's text, a note that the question was deleted, or the
// question with its options and key.
QString ResultsWindow::questionText(qint64 number) const
{
    QuestionBank bank;
    bank.setLocation(m_folder);
    bank.setReadOnly(true);
    std::optional<QuestionRecord> record;
    try {
        bank.open();
        record = bank.reader().record(number);
    } catch (const BankError &e) {
        return e.text();
    }
    if (!record)
        return QStringLiteral("Вопроса № %1 в банке больше нет: его удалили после того, как он "
                              "выпадал.")
            .arg(number);
    // The question's text goes in with the last arg(): put in earlier, a "%2" inside it would be
    // taken for a place to fill. The options below keep the same order.
    QString text = QStringLiteral("Вопрос № %1 (под этим номером он в редакторе вопросов)\n\n%2\n")
                       .arg(number)
                       .arg(record->value(Field::Vopros));
    // Adding k to Field::OtvetA needs the four option fields to be consecutive in the enum and in
    // the order of kLetters.
    for (int k = 0; k < 4; ++k)
        text += QStringLiteral("\n%1) %2")
                    .arg(QLatin1Char(ItemAnalysis::kLetters[k]))
                    .arg(record->value(Field(int(Field::OtvetA) + k)));
    return text + QStringLiteral("\n\nВерный ответ: %1").arg(record->value(Field::Otvet));
}

void ResultsWindow::showQuestion(int row)
{
    // The number is read from the cell because sorting moves the rows. This needs column 0 to hold
    // NumberCell items; a double keeps whole numbers exact up to 2^53, so the cast back loses
    // nothing below that.
    if (const QTableWidgetItem *number = m_items->item(row, 0))
        showMessage(this, questionText(qint64(number->data(Qt::UserRole).toDouble())));
}

void ResultsWindow::showDetails()
{
    const QList<QTableWidgetItem *> selected = m_table->selectedItems();
    m_details->clearContents();
    if (selected.isEmpty()) {
        m_details->setRowCount(0);
        return;
    }
    // The attempts' grid has no sorting turned on, so its row is also the index in m_shown.
    // Sorting it would need another way to find the entry.
    const JournalEntry &entry = m_shown[selected.first()->row()];
    // The questions' texts as the bank holds them now; numbers alone when it cannot be read.
    QuestionBank bank;
    bank.setLocation(m_folder);
    bank.setReadOnly(true);
    try {
        bank.open();
    } catch (const BankError &) {
    }
    m_details->setRowCount(int(entry.questions.size()));
    for (int k = 0; k < entry.questions.size(); ++k) {
        QString text;
        if (bank.isOpen()) {
            // Failures are caught question by question, so one unreadable record leaves its own
            // text blank and the others still show. A deleted question gives no record and is
            // blank too.
            try {
                if (const std::optional<QuestionRecord> record =
                        bank.reader().record(entry.questions[k]))
                    text = record->value(Field::Vopros);
            } catch (const BankError &) {
            }
        }
        m_details->setItem(k, 0, cell(QString::number(k + 1)));
        m_details->setItem(k, 1, cell(QString::number(entry.questions[k])));
        m_details->setItem(k, 2, cell(text));
        // value(k) falls back to a default where the attempt has fewer answers or keys than
        // questions; plain indexing would run past the end.
        m_details->setItem(k, 3, cell(entry.answers.value(k)));
        m_details->setItem(k, 4, cell(entry.keys.value(k)));
    }
    m_details->resizeColumnToContents(1);
}

// Saves m_shown as it was last filtered, without going back to the journal. The exception is
// turned into an error box and false here, because it must not travel out of a button's slot into
// Qt's event loop.
bool ResultsWindow::saveCsv(const QString &path)
{
    try {
        ResultsExport::writeCsv(path, m_shown);
        return true;
    } catch (const BankError &e) {
        showError(this, e.text());
        return false;
    }
}

bool ResultsWindow::saveXlsx(const QString &path)
{
    try {
        ResultsExport::writeXlsx(path, m_shown);
        return true;
    } catch (const BankError &e) {
        showError(this, e.text());
        return false;
    }
}

// Saves m_report, which a click on a column header does not reorder: only the grid's rows move.
bool ResultsWindow::saveItemsCsv(const QString &path)
{
    try {
        ItemAnalysis::writeCsv(path, m_report);
        return true;
    } catch (const BankError &e) {
        showError(this, e.text());
        return false;
    }
}

bool ResultsWindow::saveItemsXlsx(const QString &path)
{
    try {
        ItemAnalysis::writeXlsx(path, m_report);
        return true;
    } catch (const BankError &e) {
        showError(this, e.text());
        return false;
    }
}

void ResultsWindow::chooseAndSave(bool workbook)
{
    // The buttons save the view that is shown.
    const bool items = m_views->currentIndex() == 1;
    // The offered name follows the view and the format, such as "вопросы.xlsx" for the questions
    // as a workbook. Cancelling gives an empty path, and nothing is written.
    const QString path = QFileDialog::getSaveFileName(
        this, workbook ? kSaveXlsx : kSaveCsv,
        QStringLiteral("%1.%2").arg(items ? QStringLiteral("вопросы")
                                          : QStringLiteral("результаты"),
                                    workbook ? QStringLiteral("xlsx") : QStringLiteral("csv")),
        workbook ? QStringLiteral("Книга Excel (*.xlsx)") : QStringLiteral("Файл CSV (*.csv)"));
    if (path.isEmpty())
        return;
    // The returned bool is dropped because each of the four has already shown its own failure.
    if (items)
        workbook ? saveItemsXlsx(path) : saveItemsCsv(path);
    else
        workbook ? saveXlsx(path) : saveCsv(path);
}
