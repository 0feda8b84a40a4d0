#pragma once

#include "journal.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The teacher's view of the results journal: the checks in a grid, newest first, filtered by
// group, name and days; a check's twenty questions and marks below it on a click; the rows
// shown saved as CSV or as an Excel workbook.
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

protected:
    void showEvent(QShowEvent *event) override;

private:
    void createControls();
    void applyFilter();
    void showDetails();
    void chooseAndSave(bool workbook);

    QString m_folder;
    QList<JournalEntry> m_entries;
    QList<JournalEntry> m_shown;

    QComboBox *m_groupBox = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QDateEdit *m_fromEdit = nullptr;
    QDateEdit *m_toEdit = nullptr;
    QTableWidget *m_table = nullptr;
    QTableWidget *m_details = nullptr;
    QLabel *m_countLabel = nullptr;
};
