#include "activationspy.h"
#include "bankfile.h"
#include "bankfixture.h"
#include "programwindows.h"
#include "windowtest.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace WindowTest;

namespace {

const QString kIncomplete = QStringLiteral("Вы ответили не на все вопросы");
const QString kEnd5 = QStringLiteral(" правильных ответов. Ваша оценка - \"5\"!!!");
const QString kEnd2 = QStringLiteral(" правильных ответов. Ваша оценка - \"2\"!");

// The program's windows over a folder whose bank bears the given numbers (none: no bank at all).
struct Program
{
    QTemporaryDir folder;
    std::unique_ptr<ProgramWindows> windows;
    AccessWindow *access = nullptr;
    TestingWindow *testing = nullptr;

    explicit Program(const std::vector<int> &numbers, bool withBank = true)
    {
        if (withBank)
            BankFixture::write(folder.path(), numbers);
        windows = std::make_unique<ProgramWindows>(folder.path() + QLatin1Char('/'));
        access = &windows->accessWindow();
        testing = &windows->testingWindow();
    }

    // Enters as a user and waits for the attempt to start; returns the boxes it brought.
    MessageBoxes enter()
    {
        showWindow(access);
        ActivationSpy started(testing);
        return answerMessageBoxes([this, &started] {
            control<QPushButton>(access, QStringLiteral("Button2"))->click();
            QVERIFY(started.ran()); // the attempt starts once the window is on screen
        });
    }

    QPushButton *button(int k) const
    {
        return control<QPushButton>(testing, QStringLiteral("Button%1").arg(k));
    }
    QRadioButton *radio(int j) const
    {
        return control<QRadioButton>(testing, QStringLiteral("RadioButton%1").arg(j));
    }
    QString text(const QString &name) const { return textOf(testing, name); }
    QString mark(int k) const { return text(QStringLiteral("Label%1").arg(k + 7)); }
    // The number of the question on show, read from its text.
    int shownNumber() const { return text("DBEdit1").section(QLatin1Char(' '), 1).toInt(); }
    bool anyRadioChecked() const
    {
        for (int j = 1; j <= 4; ++j) {
            if (radio(j)->isChecked())
                return true;
        }
        return false;
    }
    void choose(int j) const { QTest::mouseClick(radio(j), Qt::LeftButton); }
    // Marks the right option of the question on show, or the next one round when `wrong`.
    void answer(bool wrong = false) const
    {
        const int right = int(BankFixture::kLetters.indexOf(BankFixture::answerOf(shownNumber())));
        choose((wrong ? (right + 1) % 4 : right) + 1);
    }
    MessageBoxes check() const
    {
        return answerMessageBoxes([this] {
            QTest::mouseClick(control<QPushButton>(testing, "Button21"), Qt::LeftButton);
        });
    }
};

} // namespace

class TestTestingWindow : public QObject
{
    Q_OBJECT
private slots:
    void layoutAndFirstQuestion()
    {
        Program p(BankFixture::range(1, 40));
        QCOMPARE(p.enter().count(), 0);
        TestingWindow *w = p.testing;
        QVERIFY(w->isVisible());
        QVERIFY(!p.access->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Итоговое тестирование "));
        QCOMPARE(w->size(), QSize(807, 402));
        QCOMPARE(w->minimumSize(), w->maximumSize());
        QVERIFY(!(w->windowFlags() & Qt::WindowCloseButtonHint));

        for (int k = 1; k <= 20; ++k) {
            QCOMPARE(p.button(k)->text(), QString::number(k));
            QCOMPARE(p.button(k)->geometry(), QRect(8 + 40 * (k - 1), 8, 25, 25));
            QVERIFY(p.button(k)->font().bold());
            auto mark = control<QLabel>(w, QStringLiteral("Label%1").arg(k + 7));
            QCOMPARE(mark->pos(), QPoint(16 + 40 * (k - 1), 40));
            QVERIFY(mark->text().isEmpty());
        }
        const QStringList letters{QStringLiteral("А"), QStringLiteral("В"), "C", "D"};
        for (int j = 1; j <= 4; ++j) {
            const int top = 168 + 48 * (j - 1);
            QCOMPARE(p.radio(j)->geometry(), QRect(24, top, 17, 17));
            QVERIFY(p.radio(j)->text().isEmpty());
            QCOMPARE(p.text(QStringLiteral("Label%1").arg(j)), letters[j - 1]);
            auto edit = control<QLineEdit>(w, QStringLiteral("DBEdit%1").arg(j + 1));
            QCOMPARE(edit->geometry(), QRect(64, top, 729, 21));
            QVERIFY(edit->isReadOnly());
        }
        QCOMPARE(control<QLineEdit>(w, "DBEdit1")->geometry(), QRect(8, 104, 785, 21));
        QCOMPARE(control<QLineEdit>(w, "DBEdit7")->geometry(), QRect(-24, 0, 25, 21));
        QCOMPARE(control<QLineEdit>(w, "DBEdit7")->focusPolicy(), Qt::NoFocus);
        QCOMPARE(control<QPushButton>(w, "Button21")->geometry(), QRect(512, 352, 137, 33));
        QCOMPARE(p.text("Button21"), QStringLiteral("Проверить"));
        QCOMPARE(control<QPushButton>(w, "Button22")->geometry(), QRect(656, 352, 137, 33));
        QCOMPARE(p.text("Button22"), QStringLiteral("Закрыть"));
        QCOMPARE(p.text("Label6"), QStringLiteral("Вопрос №"));
        QCOMPARE(control<QLabel>(w, "Label7")->pos(), QPoint(136, 64));
        QVERIFY(!control<QLineEdit>(w, "Edit1")->isVisible());
        QCOMPARE(p.text("Edit1"), QStringLiteral("Edit1"));

        // Position 1 is on show, with its options and its answer taken into the key.
        QCOMPARE(p.text("Label7"), QStringLiteral("1"));
        QVERIFY(!p.anyRadioChecked());
        const int n = w->attempt().number(1);
        QCOMPARE(p.shownNumber(), n);
        QCOMPARE(p.text("DBEdit3"), QStringLiteral("Ответ B на вопрос %1").arg(n));
        QCOMPARE(w->attempt().key(1), BankFixture::answerOf(n));
        for (int k = 1; k <= 20; ++k)
            QVERIFY(w->attempt().number(k) >= 1 && w->attempt().number(k) <= 40);
    }

    void allRightGivesTwentyAndFive()
    {
        Program p(BankFixture::range(1, 40));
        p.enter();
        for (int k = 1; k <= 20; ++k) {
            QTest::mouseClick(p.button(k), Qt::LeftButton);
            QCOMPARE(p.text("Label7"), QString::number(k));
            QCOMPARE(p.shownNumber(), p.testing->attempt().number(k));
            p.answer();
            QCOMPARE(p.mark(k), BankFixture::answerOf(p.shownNumber()));
        }
        const auto boxes = p.check();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.first().text, QStringLiteral("20") + kEnd5);
        QCOMPARE(p.text("Edit1"), QStringLiteral("20"));

        // The same check again shows the same message; all wrong then gives 0 and the mark 2.
        QCOMPARE(p.check().first().text, QStringLiteral("20") + kEnd5);
        for (int k = 1; k <= 20; ++k) {
            QTest::mouseClick(p.button(k), Qt::LeftButton);
            p.answer(true);
        }
        QCOMPARE(p.check().first().text, QStringLiteral("0") + kEnd2);
        QCOMPARE(p.text("Edit1"), QStringLiteral("0"));
    }

    void marksFollowTheCurrentPosition()
    {
        Program p(BankFixture::range(1, 40));
        p.enter();
        // Before any question button, a mark goes to position 1, as the Latin letter.
        p.choose(1);
        QCOMPARE(p.mark(1), QStringLiteral("A"));
        QCOMPARE(p.mark(1).at(0).unicode(), 65);

        QTest::mouseClick(p.button(7), Qt::LeftButton);
        QVERIFY(!p.anyRadioChecked());
        p.choose(2);
        p.choose(4);
        QCOMPARE(p.mark(7), QStringLiteral("D"));
        QTest::mouseClick(p.button(8), Qt::LeftButton);
        QTest::mouseClick(p.button(7), Qt::LeftButton);
        QVERIFY(!p.anyRadioChecked()); // the radio buttons never show an earlier mark
        QCOMPARE(p.mark(7), QStringLiteral("D"));
        QCOMPARE(p.mark(1), QStringLiteral("A"));
        for (int k : {2, 3, 8})
            QVERIFY(p.mark(k).isEmpty());

        // The button of the current position repeats the move and clears the radio buttons.
        p.choose(3);
        QTest::mouseClick(p.button(7), Qt::LeftButton);
        QVERIFY(!p.anyRadioChecked());
        QCOMPARE(p.mark(7), QStringLiteral("C"));
    }

    void incompleteAttemptIsRefused()
    {
        Program p(BankFixture::range(1, 40));
        p.enter();
        for (int k = 1; k <= 19; ++k) {
            QTest::mouseClick(p.button(k), Qt::LeftButton);
            p.answer();
        }
        std::array<int, 20> drawn{};
        for (int k = 1; k <= 20; ++k)
            drawn[k - 1] = p.testing->attempt().number(k);
        const int shown = p.shownNumber();

        const auto boxes = p.check();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.first().text, kIncomplete);
        QCOMPARE(p.text("Edit1"), QStringLiteral("Edit1"));
        // Closing the box starts nothing anew: same question, same draw. Nothing is awaited here,
        // so only a time can show that nothing comes.
        QTest::qWait(20);
        QCOMPARE(p.shownNumber(), shown);
        QCOMPARE(p.text("Label7"), QStringLiteral("19"));
        for (int k = 1; k <= 20; ++k)
            QCOMPARE(p.testing->attempt().number(k), drawn[k - 1]);

        QTest::mouseClick(p.button(20), Qt::LeftButton);
        p.answer();
        QCOMPARE(p.check().first().text, QStringLiteral("20") + kEnd5);
    }

    void drawRunsOnlyOnTheFirstActivation()
    {
        Program p(BankFixture::range(1, 1000));
        p.enter();
        std::array<int, 20> drawn{};
        for (int k = 1; k <= 20; ++k)
            drawn[k - 1] = p.testing->attempt().number(k);
        QTest::mouseClick(p.button(5), Qt::LeftButton);
        p.choose(2);

        // The window loses and regains the focus, and is hidden and shown again.
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(p.testing, &deactivate);
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(p.testing, &activate);
        p.testing->hide();
        p.testing->show();
        // No second draw is to come; only a time can show that none does.
        QTest::qWait(50);

        for (int k = 1; k <= 20; ++k)
            QCOMPARE(p.testing->attempt().number(k), drawn[k - 1]);
        QCOMPARE(p.text("Label7"), QStringLiteral("5"));
        QCOMPARE(p.mark(5), QStringLiteral("B"));
        QVERIFY(p.radio(2)->isChecked());
    }

    void bankThatCannotBeOpened()
    {
        Program p({}, false);
        const auto boxes = p.enter();
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.first().icon, QMessageBox::Critical);
        QVERIFY2(boxes.first().text.contains(QStringLiteral("не найден")),
                 qPrintable(boxes.first().text));
        QVERIFY(p.testing->isVisible());
        QVERIFY(p.text("DBEdit1").isEmpty());

        // Without questions nothing can be answered or checked: no "0 правильных ответов".
        for (int k = 1; k <= 21; ++k)
            QVERIFY2(!p.button(k)->isEnabled(), qPrintable(QString::number(k)));
        for (int j = 1; j <= 4; ++j)
            QVERIFY(!p.radio(j)->isEnabled());

        QSignalSpy ended(p.windows.get(), &ProgramWindows::ended);
        p.button(22)->click();
        QCOMPARE(ended.count(), 1);
    }

    void tooFewQuestionsStartNoAttempt()
    {
        Program p(BankFixture::range(1, 19));
        const auto boxes = p.enter();
        QCOMPARE(boxes.count(), 1);
        QVERIFY2(boxes.first().text.contains(QStringLiteral("меньше 20")),
                 qPrintable(boxes.first().text));
        QVERIFY(!p.testing->attempt().isDrawn());
        QVERIFY(!p.button(1)->isEnabled());
        QVERIFY(!p.button(21)->isEnabled());
        QVERIFY(!p.radio(1)->isEnabled());

        QSignalSpy ended(p.windows.get(), &ProgramWindows::ended);
        QVERIFY(p.button(22)->isEnabled());
        p.button(22)->click();
        QCOMPARE(ended.count(), 1);
    }

    void closeKeystrokeEndsTheProgram()
    {
        Program p(BankFixture::range(1, 40));
        p.enter();
        QSignalSpy ended(p.windows.get(), &ProgramWindows::ended);
        p.testing->close(); // what the window system's close request does
        QCOMPARE(ended.count(), 1);
    }

    void longTextsAreShownWhole()
    {
        QTemporaryDir folder;
        const QString path = QDir(folder.path()).filePath(BankFile::kFileName);
        BankFile::create(path);
        QuestionBank bank;
        bank.setLocation(folder.path());
        bank.open();
        const QString question = QString(199, QChar(0x0436)) + QLatin1Char('?');
        for (int i = 0; i < 20; ++i) {
            bank.append();
            bank.setValue(Field::Vopros, question);
            bank.setValue(Field::OtvetA, QString(200, QLatin1Char('a')));
            bank.post();
        }
        bank.close();

        ProgramWindows windows(folder.path() + QLatin1Char('/'));
        TestingWindow &testing = windows.testingWindow();
        showWindow(&windows.accessWindow());
        control<QPushButton>(&windows.accessWindow(), "Button2")->click();
        QTRY_VERIFY(testing.attempt().isDrawn());
        QCOMPARE(textOf(&testing, "DBEdit1"), question);
        QCOMPARE(textOf(&testing, "DBEdit2"), QString(200, QLatin1Char('a')));
        QCOMPARE(control<QLineEdit>(&testing, "DBEdit1")->cursorPosition(), 0);
    }
};

QTEST_MAIN(TestTestingWindow)
#include "tst_testingwindow.moc"
