#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

// Helpers for the window tests: they drive the real windows through their controls.
namespace WindowTest {

// Shows a window and waits until the platform has exposed it.
bool showWindow(QWidget *window);

// The control of the given object name inside a window, or nullptr.
template <class T = QWidget> T *control(const QObject *window, const QString &name)
{
    return window->findChild<T *>(name);
}

// Types a text into a widget key by key, any letters included (QTest::keyClicks takes only
// ASCII). Each character is a key press and release carrying that character as its text.
void typeText(QWidget *widget, const QString &text);

// The text a control shows: a label's caption, an edit's text, a button's caption.
QString textOf(const QObject *window, const QString &name);

// What appeared while an action ran: every message box, in order, each answered with a button.
struct MessageBoxes
{
    struct Box
    {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
    };
    QList<Box> shown;

    int count() const { return int(shown.size()); }
    // The first box; an empty one when none appeared, so a comparison of its text fails plainly.
    Box first() const { return shown.isEmpty() ? Box{} : shown.first(); }
};

// Runs the action and answers each message box it opens with the given button.
MessageBoxes answerMessageBoxes(const std::function<void()> &action,
                                QMessageBox::StandardButton answer = QMessageBox::Ok);

// The rows of a random run's data table, column "seed": the given fixed seed, and a fresh one
// named in its row, so that a failure shows the seed to replay. TEST_SEED in the environment
// replaces the fresh seed, to replay a run.
void addSeedRows(quint32 fixedSeed);

} // namespace WindowTest
