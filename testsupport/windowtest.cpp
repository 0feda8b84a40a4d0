#include "windowtest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

namespace WindowTest {

bool showWindow(QWidget *window)
{
    window->show();
    return QTest::qWaitForWindowExposed(window);
}

void typeText(QWidget *widget, const QString &text)
{
    for (const QChar ch : text) {
        const int key = ch.isLetterOrNumber() && ch.unicode() < 128 ? ch.toUpper().unicode()
                        : ch == QLatin1Char(' ')                    ? int(Qt::Key_Space)
                                                                    : 0;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

QString textOf(const QObject *window, const QString &name)
{
    const QObject *c = window->findChild<QObject *>(name);
    if (auto label = qobject_cast<const QLabel *>(c))
        return label->text();
    if (auto edit = qobject_cast<const QLineEdit *>(c))
        return edit->text();
    if (auto memo = qobject_cast<const QPlainTextEdit *>(c))
        return memo->toPlainText();
    if (auto button = qobject_cast<const QAbstractButton *>(c))
        return button->text();
    return QString();
}

MessageBoxes answerMessageBoxes(const std::function<void()> &action,
                                QMessageBox::StandardButton answer)
{
    MessageBoxes result;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&result, answer] {
        auto box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->property("answered").toBool())
            return;
        box->setProperty("answered", true);
        result.shown.append({box->windowTitle(), box->text(), box->icon()});
        QAbstractButton *button = box->button(answer);
        if (!button)
            button = box->defaultButton();
        if (!button && !box->buttons().isEmpty())
            button = box->buttons().first();
        if (button)
            button->click();
        else
            box->reject();
    });
    poll.start();
    action();
    poll.stop();
    return result;
}

void addSeedRows(quint32 fixedSeed)
{
    QTest::addColumn<quint32>("seed");
    bool given = false;
    const quint32 replay = qEnvironmentVariable("TEST_SEED").toUInt(&given);
    const quint32 fresh = given ? replay : QRandomGenerator::global()->generate();
    QTest::newRow("fixed seed") << fixedSeed;
    QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(fresh))) << fresh;
}

} // namespace WindowTest
