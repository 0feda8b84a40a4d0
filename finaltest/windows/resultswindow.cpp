#include "resultswindow.h"

#include "bankerror.h"
#include "examtexts.h"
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
#include <QTableWidget>
#include <QVBoxLayout>

using namespace ExamTexts;

namespace {

// The journal's columns in the grid, by their place in ResultsExport::row().
constexpr std::array<int, 7> kGridColumns{0, 2, 3, 4, 5, 6, 7};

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
    edit->setSpecialValueText(kAnyDay);
    edit->setDate(edit->minimumDate());
    return edit;
}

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
    for (const int column : kGridColumns)
        headers << titles[column];
    m_table->setHorizontalHeaderLabels(headers);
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
        if (text == kRefresh)
            connect(button, &QPushButton::clicked, this, &ResultsWindow::reload);
        else if (text == kSaveCsv)
            connect(button, &QPushButton::clicked, this, [this] { chooseAndSave(false); });
        else if (text == kSaveXlsx)
            connect(button, &QPushButton::clicked, this, [this] { chooseAndSave(true); });
        else
            connect(button, &QPushButton::clicked, this, &QWidget::close);
    }

    auto layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(m_table, 3);
    layout->addWidget(m_details, 2);
    layout->addLayout(buttons);

    connect(m_groupBox, &QComboBox::currentIndexChanged, this, &ResultsWindow::applyFilter);
    connect(m_nameEdit, &QLineEdit::textChanged, this, &ResultsWindow::applyFilter);
    connect(m_fromEdit, &QDateEdit::dateChanged, this, &ResultsWindow::applyFilter);
    connect(m_toEdit, &QDateEdit::dateChanged, this, &ResultsWindow::applyFilter);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &ResultsWindow::showDetails);
}

void ResultsWindow::showEvent(QShowEvent *event)
{
    centerOnScreen(this);
    QWidget::showEvent(event);
}

void ResultsWindow::reload()
{
    try {
        m_entries = Journal::read(m_folder);
    } catch (const BankError &e) {
        m_entries.clear();
        showError(this, e.text());
    }
    const QString group = m_groupBox->currentIndex() > 0 ? m_groupBox->currentText() : QString();
    {
        const QSignalBlocker quiet(m_groupBox);
        m_groupBox->clear();
        m_groupBox->addItem(kAllGroups);
        m_groupBox->addItems(Journal::groups(m_entries));
        m_groupBox->setCurrentIndex(std::max(0, m_groupBox->findText(group)));
    }
    applyFilter();
}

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
    m_countLabel->setText(
        m_entries.isEmpty() ? kNoJournal : kRowsShown.arg(m_shown.size()).arg(m_entries.size()));
    showDetails();
}

void ResultsWindow::showDetails()
{
    const QList<QTableWidgetItem *> selected = m_table->selectedItems();
    m_details->clearContents();
    if (selected.isEmpty()) {
        m_details->setRowCount(0);
        return;
    }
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
        m_details->setItem(k, 3, cell(entry.answers.value(k)));
        m_details->setItem(k, 4, cell(entry.keys.value(k)));
    }
    m_details->resizeColumnToContents(1);
}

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

void ResultsWindow::chooseAndSave(bool workbook)
{
    const QString path = QFileDialog::getSaveFileName(
        this, workbook ? kSaveXlsx : kSaveCsv,
        QStringLiteral("результаты.%1")
            .arg(workbook ? QStringLiteral("xlsx") : QStringLiteral("csv")),
        workbook ? QStringLiteral("Книга Excel (*.xlsx)") : QStringLiteral("Файл CSV (*.csv)"));
    if (path.isEmpty())
        return;
    if (workbook)
        saveXlsx(path);
    else
        saveCsv(path);
}
