/*
 * Links the access, testing and editor windows by their signals, so the way from entry to exit is
 * laid out in one place. A working window hides the access window instead of closing it, because
 * the access window's closed signal is what raises ended().
 */
#include "programwindows.h"

#include "journal.h"

ProgramWindows::ProgramWindows(const QString &programFolder)
    : m_folder(programFolder), m_access(programFolder), m_testing(programFolder),
      m_editor(programFolder)
{
    connect(&m_access, &AccessWindow::userChosen, this, &ProgramWindows::enterAsStudent);
    connect(&m_access, &AccessWindow::administratorAccepted, this,
            &ProgramWindows::showQuestionEditor);
    // Closing either working window closes the main window, which ends the program.
    connect(&m_testing, &TestingWindow::closed, &m_access, &QWidget::close);
    connect(&m_editor, &QuestionEditor::closed, &m_access, &QWidget::close);
    connect(&m_access, &AccessWindow::closed, this, &ProgramWindows::ended);
}

void ProgramWindows::switchTo(QWidget &window)
{
    window.show();
    window.activateWindow();
    m_access.hide();
}

void ProgramWindows::enterAsStudent()
{
    if (!Journal::isOn(m_folder)) {
        showTestingWindow();
        return;
    }
    // The QPointer is null again once the dialog is destroyed, so a later entry makes a new one.
    if (m_studentWindow)
        return;
    m_studentWindow = new StudentWindow(&m_access);
    connect(m_studentWindow, &QDialog::accepted, this, [this] {
        m_testing.setStudent(m_studentWindow->student(), m_studentWindow->group());
        showTestingWindow();
    });
    // deleteLater() waits for the event loop, so the accepted handler can still read the name and
    // group.
    connect(m_studentWindow, &QDialog::finished, m_studentWindow, &QObject::deleteLater);
    m_studentWindow->open();
}
