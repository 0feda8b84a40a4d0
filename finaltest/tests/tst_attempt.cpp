#include "attempt.h"
#include "bankfixture.h"
#include "questionbank.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <map>
#include <set>

Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// The chi-square value that a fair draw exceeds with probability 0.1 % (Wilson-Hilferty).
double chiSquareLimit(int degreesOfFreedom)
{
    const double k = degreesOfFreedom;
    const double z = 3.0902; // the normal quantile of 0.999
    const double a = 2.0 / (9.0 * k);
    return k * std::pow(1.0 - a + z * std::sqrt(a), 3.0);
}

std::vector<int> withGaps()
{
    // Every third number, a hole at the start and one record far above the rest.
    std::vector<int> numbers;
    for (int n = 5; n <= 300; n += 3)
        numbers.push_back(n);
    numbers.push_back(1000);
    return numbers;
}

std::vector<int> sparse()
{
    // So few numbers in so wide a range that guessing gives up and picks by rank.
    std::vector<int> numbers;
    for (int i = 1; i <= 25; ++i)
        numbers.push_back(i * 4001);
    return numbers;
}

// An attempt over twenty questions whose right letter is `key`.
Attempt withKey(const QString &key)
{
    std::array<QuestionRecord, Attempt::kSize> questions;
    for (QuestionRecord &question : questions)
        question.setValue(Field::Otvet, key);
    Attempt attempt;
    attempt.setQuestions(questions);
    return attempt;
}

// Marks the first `correct` positions with one letter and the rest with another.
void markWithCorrect(Attempt &attempt, int correct, const QString &right, const QString &wrong)
{
    for (int position = 1; position <= Attempt::kSize; ++position)
        attempt.setMark(position, position <= correct ? right : wrong);
}

const QString kEnd5 = QStringLiteral(" правильных ответов. Ваша оценка - \"5\"!!!");
const QString kEnd4 = QStringLiteral(" правильных ответов. Ваша оценка - \"4\"!");
const QString kEnd3 = QStringLiteral(" правильных ответов. Ваша оценка - \"3\".");
const QString kEnd2 = QStringLiteral(" правильных ответов. Ваша оценка - \"2\"!");

} // namespace

class TestAttempt : public QObject
{
    Q_OBJECT
private slots:
    void drawsAreDistinctExistingAndFair_data()
    {
        QTest::addColumn<std::vector<int>>("numbers");
        QTest::addColumn<int>("draws");
        QTest::newRow("20 records") << BankFixture::range(1, 20) << 1000;
        QTest::newRow("21 records") << BankFixture::range(1, 21) << 1000;
        QTest::newRow("40 records") << BankFixture::range(1, 40) << 1000;
        QTest::newRow("1000 records") << BankFixture::range(1, 1000) << 1000;
        QTest::newRow("gaps") << withGaps() << 1000;
        QTest::newRow("sparse") << sparse() << 300;
    }
    void drawsAreDistinctExistingAndFair()
    {
        QFETCH(std::vector<int>, numbers);
        QFETCH(int, draws);
        QTemporaryDir dir;
        QVERIFY(BankFixture::write(dir.path(), numbers));
        QuestionBank bank;
        bank.setLocation(dir.path());
        bank.open();

        const std::set<int> existing(numbers.begin(), numbers.end());
        std::map<int, int> drawn;
        std::mt19937_64 random(20261216);
        for (int d = 0; d < draws; ++d) {
            Attempt attempt;
            QVERIFY(attempt.draw(bank, random));
            std::set<int> seen;
            for (int position = 1; position <= Attempt::kSize; ++position) {
                const int n = attempt.number(position);
                QVERIFY2(existing.count(n), qPrintable(QString::number(n)));
                QVERIFY2(seen.insert(n).second, "a number drawn twice in one attempt");
                ++drawn[n];
            }
        }
        // Every record comes up, the highest included.
        QCOMPARE(drawn.size(), existing.size());
        QVERIFY(drawn.count(*existing.rbegin()));

        const double expected = double(draws) * Attempt::kSize / double(existing.size());
        double chiSquare = 0;
        for (const auto &[number, count] : drawn)
            chiSquare += (count - expected) * (count - expected) / expected;
        const double limit = chiSquareLimit(int(existing.size()) - 1);
        QVERIFY2(chiSquare <= limit,
                 qPrintable(QStringLiteral("chi-square %1 over %2").arg(chiSquare).arg(limit)));
    }

    void drawRefusesFewerThanTwentyRecords_data()
    {
        QTest::addColumn<std::vector<int>>("numbers");
        QTest::newRow("empty") << std::vector<int>{};
        QTest::newRow("one") << std::vector<int>{7};
        QTest::newRow("19") << BankFixture::range(1, 19);
        QTest::newRow("19 with gaps") << BankFixture::range(100, 118);
    }
    void drawRefusesFewerThanTwentyRecords()
    {
        QFETCH(std::vector<int>, numbers);
        QTemporaryDir dir;
        QVERIFY(BankFixture::write(dir.path(), numbers));
        QuestionBank bank;
        bank.setLocation(dir.path());
        bank.open();
        Attempt attempt;
        std::mt19937_64 random(1);
        QVERIFY(!attempt.draw(bank, random));
        QVERIFY(!attempt.isDrawn());
        for (int position = 1; position <= Attempt::kSize; ++position)
            QCOMPARE(attempt.number(position), 0);
    }

    void clockSeededDrawsDiffer()
    {
        QTemporaryDir dir;
        QVERIFY(BankFixture::write(dir.path(), BankFixture::range(1, 1000)));
        QuestionBank bank;
        bank.setLocation(dir.path());
        bank.open();
        Attempt first;
        Attempt second;
        QVERIFY(first.draw(bank));
        QVERIFY(second.draw(bank));
        bool differ = false;
        for (int position = 1; position <= Attempt::kSize; ++position)
            differ = differ || first.number(position) != second.number(position);
        QVERIFY(differ);
    }

    void marksByCount_data()
    {
        QTest::addColumn<int>("correct");
        QTest::addColumn<QString>("message");
        QTest::newRow("20") << 20 << QStringLiteral("20") + kEnd5;
        QTest::newRow("18") << 18 << QStringLiteral("18") + kEnd5;
        QTest::newRow("17") << 17 << QStringLiteral("17") + kEnd4;
        QTest::newRow("15") << 15 << QStringLiteral("15") + kEnd4;
        QTest::newRow("14") << 14 << QStringLiteral("14") + kEnd3;
        QTest::newRow("10") << 10 << QStringLiteral("10") + kEnd3;
        QTest::newRow("9") << 9 << QStringLiteral("9") + kEnd2;
        QTest::newRow("0") << 0 << QStringLiteral("0") + kEnd2;
    }
    void marksByCount()
    {
        QFETCH(int, correct);
        QFETCH(QString, message);
        Attempt attempt = withKey(QStringLiteral("C"));
        markWithCorrect(attempt, correct, QStringLiteral("C"), QStringLiteral("D"));
        QCOMPARE(attempt.firstUnmarked(), 0);
        QCOMPARE(attempt.grade(), correct);
        QCOMPARE(attempt.correctCount(), correct);
        QCOMPARE(QString::number(attempt.correctCount()) + Attempt::markText(correct), message);
    }

    void onlyAnExactKeyCounts_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<int>("correct");
        QTest::newRow("same letter") << "B"
                                     << "B" << 20;
        QTest::newRow("lowercase key") << "b"
                                       << "B" << 0;
        QTest::newRow("empty key") << ""
                                   << "B" << 0;
        QTest::newRow("key with a space") << "B "
                                          << "B" << 0;
        QTest::newRow("cyrillic key") << QStringLiteral("В") << "B" << 0;
    }
    void onlyAnExactKeyCounts()
    {
        QFETCH(QString, key);
        QFETCH(QString, mark);
        QFETCH(int, correct);
        Attempt attempt = withKey(key);
        markWithCorrect(attempt, Attempt::kSize, mark, mark);
        QCOMPARE(attempt.grade(), correct);
    }

    void firstUnmarkedPosition()
    {
        Attempt attempt;
        QCOMPARE(attempt.firstUnmarked(), 1);
        markWithCorrect(attempt, 20, QStringLiteral("A"), QString());
        QCOMPARE(attempt.firstUnmarked(), 0);
        attempt.setMark(20, QString());
        QCOMPARE(attempt.firstUnmarked(), 20);
        attempt.setMark(7, QString());
        QCOMPARE(attempt.firstUnmarked(), 7);
    }
};

QTEST_GUILESS_MAIN(TestAttempt)
#include "tst_attempt.moc"
