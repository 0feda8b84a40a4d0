#pragma once

#include "itemanalysis.h"
#include "journal.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class MarksChart;

// The teacher's view of the results journal: the checks in a grid, newest first, filtered by
// group, name and days; a check's twenty questions and marks below it on a click; the rows
// shown saved as CSV or as an Excel workbook. A second view over the same rows shows how each
// question drawn worked in the attempts' first checks (see ItemAnalysis), sortable by any column,
// with the test's reliability and its marks; a double-click shows a question as the editor
// numbers it, and the save buttons save the view that is shown.
class ResultsWindow : public QWidget
{
    Q_OBJECT
public:
    // The bank of the test program in that folder holds the journal.
    explicit ResultsWindow(const QString &programFolder, QWidget *parent = nullptr);

    // Reads the journal again; a failure is shown in an error box.
    void reload();
    // The rows the filter lets through, as shown.
    const QList<JournalEntry> &shownEntries() const { return m_shown; }
    // What the save buttons do once a file name is chosen; a failure is shown in an error box.
    bool saveCsv(const QString &path);
    bool saveXlsx(const QString &path);
    // The questions' view of the rows shown, and its export.
    const ItemAnalysis::Report &itemReport() const { return m_report; }
    bool saveItemsCsv(const QString &path);
    bool saveItemsXlsx(const QString &path);
    // What a double-click on a question's row shows.
    QString questionText(qint64 number) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void createControls();
    QWidget *createItemsPage();
    void applyFilter();
    void showDetails();
    void showItems();
    void showQuestion(int row);
    void chooseAndSave(bool workbook);

    QString m_folder;
    QList<JournalEntry> m_entries;
    QList<JournalEntry> m_shown;
    ItemAnalysis::Report m_report;
    // The texts of the questions the journal drew, read with the journal.
    QHash<qint64, QString> m_texts;

    QComboBox *m_groupBox = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QDateEdit *m_fromEdit = nullptr;
    QDateEdit *m_toEdit = nullptr;
    QTableWidget *m_table = nullptr;
    QTableWidget *m_details = nullptr;
    QLabel *m_countLabel = nullptr;
    QTabWidget *m_views = nullptr;
    QTableWidget *m_items = nullptr;
    QLabel *m_reliabilityLabel = nullptr;
    MarksChart *m_chart = nullptr;
};
