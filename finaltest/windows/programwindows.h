#pragma once

#include "accesswindow.h"
#include "questioneditor.h"
#include "studentwindow.h"
#include "testingwindow.h"

#include <QObject>
#include <QPointer>
#include <QString>

// The program's three windows and every link between them, for main() and the tests alike. They
// are made in their order over the program folder: the access window first, as the main window,
// then the testing window and the question editor. No window knows another; each says what
// happened, and this object shows or closes the others.
class ProgramWindows : public QObject
{
    Q_OBJECT
public:
    explicit ProgramWindows(const QString &programFolder);

    AccessWindow &accessWindow() { return m_access; }
    TestingWindow &testingWindow() { return m_testing; }
    QuestionEditor &questionEditor() { return m_editor; }

    // The student's name window while it is open (the journal is on), or nullptr.
    StudentWindow *studentWindow() const { return m_studentWindow; }

    // The window that takes over from the access window once a role is let in.
    void showTestingWindow() { switchTo(m_testing); }
    void showQuestionEditor() { switchTo(m_editor); }

signals:
    // The main window was closed: the program ends.
    void ended();

private:
    void switchTo(QWidget &window);
    // "ОK" as a student: with the results journal on, the student's name and group first.
    void enterAsStudent();

    QString m_folder;
    AccessWindow m_access;
    TestingWindow m_testing;
    QuestionEditor m_editor;
    QPointer<StudentWindow> m_studentWindow;
};
