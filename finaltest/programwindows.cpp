#include "programwindows.h"

ProgramWindows::ProgramWindows(const QString &programFolder)
    : m_access(programFolder), m_testing(programFolder), m_editor(programFolder)
{
    connect(&m_access, &AccessWindow::userChosen, this, &ProgramWindows::showTestingWindow);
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
