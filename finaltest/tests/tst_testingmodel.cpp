// Random runs of user actions on the testing window, each step compared with a small model of
// the attempt written from the rules of the test: the current position, the marks, the answer
// key as the questions were shown, and the check's message.
#include "bankfixture.h"
#include "programwindows.h"
#include "windowtest.h"

#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <array>

using namespace WindowTest;

namespace {

struct Model
{
    int position = 1;
    int checkedRadio = 0; // 0: none
    std::array<QString, 20> marks;
    std::array<QString, 20> key;

    QString check() const
    {
        for (const QString &mark : marks) {
            if (mark.isEmpty())
                return QStringLiteral("Вы ответили не на все вопросы");
        }
        int correct = 0;
        for (int k = 0; k < 20; ++k)
            correct += marks[k] == key[k] ? 1 : 0;
        const char *mark = correct >= 18   ? "\"5\"!!!"
                           : correct >= 15 ? "\"4\"!"
                           : correct >= 10 ? "\"3\"."
                                           : "\"2\"!";
        return QString::number(correct) + QStringLiteral(" правильных ответов. Ваша оценка - ") +
               QString::fromUtf8(mark);
    }
};

} // namespace

class TestTestingModel : public QObject
{
    Q_OBJECT
private slots:
    void randomRunsFollowTheModel_data() { addSeedRows(4242); }
    void randomRunsFollowTheModel()
    {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        QTemporaryDir folder;
        // 24 questions: the draw takes 20 of them, so some answers repeat across positions.
        QVERIFY(BankFixture::write(folder.path(), BankFixture::range(1, 24)));
        ProgramWindows windows(folder.path() + QLatin1Char('/'));
        TestingWindow &testing = windows.testingWindow();
        showWindow(&windows.accessWindow());
        control<QPushButton>(&windows.accessWindow(), "Button2")->click();
        QTRY_VERIFY(testing.attempt().isDrawn());

        Model model;
        auto answerOf = [&testing](int position) {
            return BankFixture::answerOf(testing.attempt().number(position));
        };
        model.key[0] = answerOf(1);
        QString lastEdit1 = QStringLiteral("Edit1");

        for (int step = 0; step < 3000; ++step) {
            const QByteArray where =
                QStringLiteral("seed %1, step %2").arg(seed).arg(step).toUtf8();
            const int action = int(random.bounded(10));
            if (action < 4) {
                const int k = 1 + int(random.bounded(20));
                control<QPushButton>(&testing, QStringLiteral("Button%1").arg(k))->click();
                model.position = k;
                model.checkedRadio = 0;
                model.key[k - 1] = answerOf(k);
            } else if (action < 9) {
                const int j = 1 + int(random.bounded(4));
                QTest::mouseClick(
                    control<QRadioButton>(&testing, QStringLiteral("RadioButton%1").arg(j)),
                    Qt::LeftButton);
                if (model.checkedRadio != j) {
                    model.checkedRadio = j;
                    model.marks[model.position - 1] = QString(QChar(u'A' + (j - 1)));
                }
            } else {
                const auto boxes = answerMessageBoxes(
                    [&testing] { control<QPushButton>(&testing, "Button21")->click(); });
                const QString expected = model.check();
                QVERIFY2(boxes.count() == 1, where.constData());
                QVERIFY2(boxes.first().text == expected,
                         qPrintable(QString::fromUtf8(where) + ": " + boxes.first().text));
                if (!expected.startsWith(QStringLiteral("Вы")))
                    lastEdit1 = expected.section(QLatin1Char(' '), 0, 0);
            }

            QVERIFY2(textOf(&testing, "Label7") == QString::number(model.position),
                     where.constData());
            for (int j = 1; j <= 4; ++j) {
                const bool checked =
                    control<QRadioButton>(&testing, QStringLiteral("RadioButton%1").arg(j))
                        ->isChecked();
                QVERIFY2(checked == (model.checkedRadio == j), where.constData());
            }
            for (int k = 1; k <= 20; ++k) {
                QVERIFY2(textOf(&testing, QStringLiteral("Label%1").arg(k + 7)) ==
                             model.marks[k - 1],
                         where.constData());
            }
            QVERIFY2(textOf(&testing, "DBEdit1") ==
                         QStringLiteral("Вопрос %1").arg(testing.attempt().number(model.position)),
                     where.constData());
            QVERIFY2(textOf(&testing, "Edit1") == lastEdit1, where.constData());
        }
    }
};

QTEST_MAIN(TestTestingModel)
#include "tst_testingmodel.moc"
