#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

// Who sits the test, asked before an attempt when the results journal is on: a surname and
// name and a group, each required, trimmed, at most Journal::kMaxTextCharacters characters.
class StudentWindow : public QDialog
{
    Q_OBJECT
public:
    explicit StudentWindow(QWidget *parent = nullptr);

    QString student() const { return m_student; }
    QString group() const { return m_group; }

    void accept() override;

private:
    QLineEdit *m_nameEdit = nullptr;
    QLineEdit *m_groupEdit = nullptr;
    QString m_student;
    QString m_group;
};
