// The item analysis against a class simulated from known item parameters: what each question's
// facility, discrimination and letter shares must come to follows from the parameters alone
// (integrated over the students' abilities), and the report must land within sampling error of
// it. Then the rules that a simulation would blur: only first checks count, too few answers,
// questions gone from the bank, and journal rows that no test ever wrote.
#include "attempt.h"
#include "itemanalysis.h"

#include <QTest>

#include <cmath>
#include <functional>
#include <random>

namespace {

const QString kLetters = QStringLiteral("ABCD");
constexpr double kSlope = 1.7;
constexpr double kOmitted = 0.05; // the chance that a student leaves a position unmarked

double logistic(double x)
{
    return 1 / (1 + std::exp(-x));
}

// A question of the simulated bank: its number, how likely a student of ability θ marks the key,
// and how a wrong answer spreads over the other letters (an attractive distractor takes most).
struct TrueItem
{
    qint64 number = 0;
    std::function<double(double)> right;
    int distractor = -1;       // the letter that draws the wrong answers, or -1: spread evenly
    double distractorPull = 0; // its share of the wrong answers
    QString key() const { return kLetters.mid(int(number % 4), 1); }
};

QList<TrueItem> simulatedBank()
{
    QList<TrueItem> bank;
    // The ordinary questions, difficulties evenly from −1.5 to 1.5.
    for (int i = 0; i < 25; ++i) {
        const double b = -1.5 + 3.0 * i / 24;
        bank << TrueItem{106 + i, [b](double t) { return logistic(kSlope * (t - b)); }};
    }
    bank << TrueItem{101, [](double t) { return logistic(kSlope * (t + 4)); }};   // too easy
    bank << TrueItem{102, [](double t) { return logistic(kSlope * (t - 3.5)); }}; // too hard
    bank << TrueItem{103, [](double) { return 0.25; }}; // a guess whatever the student knows
    bank << TrueItem{104, [](double t) { return logistic(-kSlope * t); }}; // the strong miss it
    // Most who do not know it take the same wrong letter.
    bank << TrueItem{105, [](double t) { return logistic(kSlope * (t - 1)); }, 0, 0.8};
    return bank;
}

const TrueItem &itemOf(const QList<TrueItem> &bank, qint64 number)
{
    for (const TrueItem &item : bank) {
        if (item.number == number)
            return item;
    }
    qFatal("no such item");
}

// The journal of a class: every student draws twenty questions and checks; every third checks
// again with each wrong answer mended, as a student who has seen the mark would.
struct Class
{
    QList<JournalEntry> entries;
    QMap<int, int> firstMarks;
};

Class simulate(const QList<TrueItem> &bank, int students, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> ability(0, 1);
    std::uniform_real_distribution<double> chance(0, 1);
    Class c;
    const QDateTime start(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    for (int s = 0; s < students; ++s) {
        const double theta = ability(random);
        QList<TrueItem> drawn = bank;
        std::shuffle(drawn.begin(), drawn.end(), random);
        drawn.resize(Attempt::kSize);
        JournalEntry e;
        e.attempt = QStringLiteral("attempt-%1").arg(s);
        e.check = 1;
        e.student = QStringLiteral("Ученик %1").arg(s);
        e.group = QStringLiteral("9А");
        e.began = start.addSecs(60 * s);
        e.checked = e.began.addSecs(600);
        for (const TrueItem &item : drawn) {
            e.questions << item.number;
            e.keys << item.key();
            const int key = int(kLetters.indexOf(item.key()));
            int letter = key;
            if (chance(random) < kOmitted) {
                letter = -1;
            } else if (chance(random) >= item.right(theta)) {
                // A wrong letter: the distractor's pull first, the rest evenly.
                QList<int> wrong;
                for (int l = 0; l < 4; ++l) {
                    if (l != key && l != item.distractor)
                        wrong << l;
                }
                letter = item.distractor >= 0 && chance(random) < item.distractorPull
                             ? item.distractor
                             : wrong[int(chance(random) * double(wrong.size()))];
            }
            e.answers << (letter < 0 ? QString() : kLetters.mid(letter, 1));
            e.correct += letter == key ? 1 : 0;
        }
        e.mark = Attempt::markOf(e.correct);
        c.firstMarks[e.mark] += 1;
        if (s % 3 == 0) {
            JournalEntry again = e;
            again.check = 2;
            again.checked = e.checked.addSecs(60);
            again.answers = again.keys;
            again.correct = Attempt::kSize;
            again.mark = Attempt::markOf(again.correct);
            c.entries.prepend(again);
        }
        c.entries.prepend(e);
    }
    return c;
}

// What the parameters make of each statistic, integrated over abilities N(0, 1): the facility,
// the correlation of the item with the rest of an attempt of 19 others drawn from the bank, the
// share of the key among the answers, and KR-20 of the whole test.
struct Theory
{
    QHash<qint64, double> facility, discrimination, keyShare;
    double reliability = 0;
};

Theory theory(const QList<TrueItem> &bank)
{
    const int size = int(bank.size());
    const int drawn = Attempt::kSize;
    QList<double> thetas, weights;
    for (double t = -6; t <= 6; t += 0.01) {
        thetas << t;
        weights << std::exp(-t * t / 2) / std::sqrt(2 * M_PI) * 0.01;
    }
    const auto expect = [&](const std::function<double(double)> &f) {
        double sum = 0;
        for (qsizetype i = 0; i < thetas.size(); ++i)
            sum += f(thetas[i]) * weights[i];
        return sum;
    };
    const auto p = [](const TrueItem &item, double t) { return (1 - kOmitted) * item.right(t); };
    // Over a set of items at θ: the mean chance, the mean Bernoulli variance and the variance of
    // the chances (which the draw of the items adds to a total).
    struct Moments
    {
        double mean = 0, bernoulli = 0, spread = 0;
    };
    const auto moments = [&](double t, qint64 without) {
        Moments m;
        int n = 0;
        for (const TrueItem &item : bank) {
            if (item.number == without)
                continue;
            const double q = p(item, t);
            m.mean += q;
            m.bernoulli += q * (1 - q);
            m.spread += q * q;
            ++n;
        }
        m.mean /= n;
        m.bernoulli /= n;
        m.spread = m.spread / n - m.mean * m.mean;
        return m;
    };
    // The variance of a sum of `count` items drawn from `pool` without replacement.
    const auto totalVariance = [&](qint64 without, int count, int pool) {
        const double mean = expect([&](double t) { return count * moments(t, without).mean; });
        const double between = expect([&](double t) {
                                   const double m = count * moments(t, without).mean;
                                   return m * m;
                               }) -
                               mean * mean;
        const double within = expect([&](double t) {
            const Moments m = moments(t, without);
            return count * m.bernoulli + count * m.spread * (pool - count) / (pool - 1);
        });
        return between + within;
    };

    Theory th;
    double meanPq = 0;
    for (const TrueItem &item : bank) {
        const double f = expect([&](double t) { return p(item, t); });
        th.facility[item.number] = f;
        th.keyShare[item.number] = expect([&](double t) { return item.right(t); });
        const int others = drawn - 1;
        const double restMean =
            expect([&](double t) { return others * moments(t, item.number).mean; });
        const double covariance =
            expect([&](double t) { return p(item, t) * others * moments(t, item.number).mean; }) -
            f * restMean;
        th.discrimination[item.number] =
            covariance / std::sqrt(f * (1 - f) * totalVariance(item.number, others, size - 1));
        meanPq += f * (1 - f) / size;
    }
    th.reliability =
        double(drawn) / (drawn - 1) * (1 - drawn * meanPq / totalVariance(-1, drawn, size));
    return th;
}

const ItemAnalysis::Item *find(const ItemAnalysis::Report &report, qint64 number)
{
    for (const ItemAnalysis::Item &item : report.items) {
        if (item.number == number)
            return &item;
    }
    return nullptr;
}

// A first check of `questions` marked with `answers` against `keys` ("-" for no mark).
JournalEntry row(const QString &attempt, int check, const QList<qint64> &questions,
                 const QString &answers, const QString &keys)
{
    JournalEntry e;
    e.attempt = attempt;
    e.check = check;
    e.questions = questions;
    for (const QString &letter : answers.split(QLatin1Char(' ')))
        e.answers << (letter == QLatin1String("-") ? QString() : letter);
    e.keys = keys.split(QLatin1Char(' '));
    for (qsizetype k = 0; k < e.keys.size() && k < e.answers.size(); ++k)
        e.correct += e.answers[k] == e.keys[k] ? 1 : 0;
    e.mark = Attempt::markOf(e.correct);
    return e;
}

QHash<qint64, QString> textsFor(const QList<qint64> &numbers)
{
    QHash<qint64, QString> texts;
    for (const qint64 n : numbers)
        texts.insert(n, QStringLiteral("Вопрос %1").arg(n));
    return texts;
}

} // namespace

class TestItemAnalysis : public QObject
{
    Q_OBJECT
private slots:
    // 300 students, 30 questions of known difficulty: every statistic within four standard
    // errors of what the parameters give, and the planted faults flagged.
    void simulatedClassComesOutAsItsParameters()
    {
        const QList<TrueItem> bank = simulatedBank();
        const Class simulated = simulate(bank, 300, 20261218);
        const Theory th = theory(bank);
        QList<qint64> numbers;
        for (const TrueItem &item : bank)
            numbers << item.number;
        const ItemAnalysis::Report report =
            ItemAnalysis::analyse(simulated.entries, textsFor(numbers));

        QCOMPARE(report.rows, simulated.entries.size());
        QCOMPARE(report.attempts, 300);
        QCOMPARE(report.marks, simulated.firstMarks);
        QCOMPARE(report.items.size(), bank.size());
        for (const ItemAnalysis::Item &item : report.items) {
            const TrueItem &truth = itemOf(bank, item.number);
            const QByteArray where = QByteArray::number(item.number);
            QVERIFY2(item.drawn > 150 && item.drawn < 250, where);
            QCOMPARE(item.text, QStringLiteral("Вопрос %1").arg(item.number));
            QCOMPARE(item.key, truth.key());

            const double f = th.facility[item.number];
            QVERIFY2(std::abs(item.facility - f) < 4 * std::sqrt(f * (1 - f) / item.drawn) + 0.01,
                     where + ": facility " + QByteArray::number(item.facility) + " against " +
                         QByteArray::number(f));
            QVERIFY2(item.discrimination, where);
            const double r = th.discrimination[item.number];
            QVERIFY2(std::abs(*item.discrimination - r) < 4 * (1 - r * r) / std::sqrt(item.drawn),
                     where + ": discrimination " + QByteArray::number(*item.discrimination) +
                         " against " + QByteArray::number(r));

            // About one answer in twenty left unmarked.
            QVERIFY2(std::abs(double(item.drawn - item.answered) / item.drawn - kOmitted) < 0.06,
                     where);
            const int key = int(kLetters.indexOf(truth.key()));
            const double keyShare = th.keyShare[item.number];
            const double tolerance = 4 * std::sqrt(0.25 / item.answered) + 0.01;
            QVERIFY2(std::abs(item.share(key) - keyShare) < tolerance, where);
            for (int letter = 0; letter < 4; ++letter) {
                if (letter == key)
                    continue;
                const double wrong = 1 - keyShare;
                const double expected = truth.distractor < 0 ? wrong / 3
                                        : letter == truth.distractor
                                            ? wrong * truth.distractorPull
                                            : wrong * (1 - truth.distractorPull) / 2;
                QVERIFY2(std::abs(item.share(letter) - expected) < tolerance,
                         where + ": share of " + QByteArray(1, "ABCD"[letter]));
            }
        }
        QVERIFY(report.reliability);
        QVERIFY2(std::abs(*report.reliability - th.reliability) < 0.05,
                 QByteArray::number(*report.reliability) + " against " +
                     QByteArray::number(th.reliability));

        // The planted faults, and an ordinary question of middle difficulty with none.
        QVERIFY(find(report, 101)->flags.contains(QStringLiteral("слишком лёгкий")));
        QVERIFY(find(report, 102)->flags.contains(QStringLiteral("слишком трудный")));
        // A guess: no discrimination, and its letters as likely as the key (so chance may put one
        // above it)
        // (its sign too is chance's).
        const QStringList guess = find(report, 103)->flags;
        QVERIFY2(guess.contains(QStringLiteral("плохо различает")) ||
                     guess.contains(QStringLiteral("сильные ошибаются чаще слабых")),
                 qPrintable(guess.join(", ")));
        QVERIFY(!guess.contains(QStringLiteral("слишком трудный")));
        QVERIFY(find(report, 104)->flags.contains(QStringLiteral("сильные ошибаются чаще слабых")));
        QCOMPARE(find(report, 105)->flags,
                 QStringList{QStringLiteral("неверный A выбирают чаще верного")});
        QCOMPARE(find(report, 118)->flags, QStringList());
    }

    // Later checks of an attempt are trial and error: only the lowest check number counts,
    // wherever its row stands, and an attempt's later rows add nothing to any count.
    void onlyFirstChecksCount()
    {
        const QList<qint64> q{1, 2};
        QList<JournalEntry> rows{
            row(QStringLiteral("a"), 3, q, QStringLiteral("A B"), QStringLiteral("A B")),
            row(QStringLiteral("b"), 2, q, QStringLiteral("A B"), QStringLiteral("A B")),
            row(QStringLiteral("a"), 1, q, QStringLiteral("C C"), QStringLiteral("A B")),
            row(QStringLiteral("b"), 1, q, QStringLiteral("A D"), QStringLiteral("A B")),
            row(QStringLiteral("a"), 2, q, QStringLiteral("A C"), QStringLiteral("A B")),
        };
        const ItemAnalysis::Report report = ItemAnalysis::analyse(rows, textsFor(q));
        QCOMPARE(report.rows, 5);
        QCOMPARE(report.attempts, 2);
        QCOMPARE(report.items[0].drawn, 2);
        QCOMPARE(report.items[0].right, 1); // b's A; a's C
        QCOMPARE(report.items[1].right, 0); // a's C, b's D
        QCOMPARE(report.items[0].chosen, (std::array<int, 4>{1, 0, 1, 0}));
        QCOMPARE(report.items[1].chosen, (std::array<int, 4>{0, 0, 1, 1}));
        QCOMPARE(report.marks.size(), 1);
        QCOMPARE(report.marks.firstKey(), Attempt::markOf(0));
        QCOMPARE(report.marks.first(), 2);
    }

    // Under twenty answers nothing is judged; from twenty on the flags speak. Unanswered
    // positions are drawn but not answered.
    void tooFewAnswers_data()
    {
        QTest::addColumn<int>("answering");
        QTest::addColumn<int>("blank");
        QTest::addColumn<bool>("judged");
        QTest::newRow("19 answers") << 19 << 0 << false;
        QTest::newRow("19 answers of 30 drawn") << 19 << 11 << false;
        QTest::newRow("20 answers") << 20 << 0 << true;
        QTest::newRow("one attempt") << 1 << 0 << false;
    }
    void tooFewAnswers()
    {
        QFETCH(int, answering);
        QFETCH(int, blank);
        QFETCH(bool, judged);
        QList<JournalEntry> rows;
        // Everyone right on question 1: too easy once judged.
        for (int s = 0; s < answering + blank; ++s)
            rows << row(QString::number(s), 1, {1, 2}, s < answering ? "A B" : "- B",
                        s % 2 ? "A B" : "A C");
        const ItemAnalysis::Report report = ItemAnalysis::analyse(rows, textsFor({1, 2}));
        const ItemAnalysis::Item &item = report.items[0];
        QCOMPARE(item.drawn, answering + blank);
        QCOMPARE(item.answered, answering);
        QCOMPARE(item.flags.contains(ItemAnalysis::kTooFewAnswers), !judged);
        if (judged)
            QVERIFY(item.flags.contains(QStringLiteral("слишком лёгкий")));
        else
            QCOMPARE(item.flags.size(), 1);
    }

    // A question drawn and later removed from the bank keeps its row, and says it is gone.
    void removedQuestionKeepsItsRow()
    {
        const QList<JournalEntry> rows{
            row(QStringLiteral("x"), 1, {7, 8, 9}, QStringLiteral("A B C"),
                QStringLiteral("A B D")),
            row(QStringLiteral("y"), 1, {9, 7, 8}, QStringLiteral("D A -"),
                QStringLiteral("D A B")),
        };
        QCOMPARE(ItemAnalysis::drawnNumbers(rows), (QList<qint64>{7, 8, 9}));
        const ItemAnalysis::Report report = ItemAnalysis::analyse(rows, textsFor({7, 9}));
        QCOMPARE(report.items.size(), 3);
        QCOMPARE(report.items[1].number, 8);
        QVERIFY(report.items[1].removed);
        QCOMPARE(report.items[1].text, ItemAnalysis::kRemovedText);
        QCOMPARE(report.items[1].drawn, 2);
        QCOMPARE(report.items[1].answered, 1);
        QVERIFY(!report.items[0].removed);
        QCOMPARE(report.items[2].text, QStringLiteral("Вопрос 9"));
        QCOMPARE(ItemAnalysis::row(report.items[1])[1], ItemAnalysis::kRemovedText);
    }

    // Discrimination and reliability on a class small enough to work out by hand: four
    // attempts of the same three questions.
    void smallClassByHand()
    {
        // Rights: s1 1 1 1, s2 1 1 0, s3 1 0 0, s4 0 0 0 — a perfect Guttman pattern.
        const QList<qint64> q{1, 2, 3};
        const QList<JournalEntry> rows{
            row("s1", 1, q, "A A A", "A A A"),
            row("s2", 1, q, "A A B", "A A A"),
            row("s3", 1, q, "A B B", "A A A"),
            row("s4", 1, q, "B B B", "A A A"),
        };
        const ItemAnalysis::Report report = ItemAnalysis::analyse(rows, textsFor(q));
        // Question 2: right (1, 1, 0, 0), rest (2, 1, 1, 0): r = 2 / sqrt(1 · 2) = 0.7071.
        QVERIFY(report.items[1].discrimination);
        QVERIFY(qFuzzyCompare(*report.items[1].discrimination, std::sqrt(0.5)));
        // Question 1: right (1, 1, 1, 0), rest (2, 1, 0, 0): sums of squares 0.75 and 2.75,
        // of products 0.75: r = sqrt(3 / 11).
        QVERIFY(std::abs(*report.items[0].discrimination - std::sqrt(3.0 / 11)) < 1e-9);
        // KR-20: p = 3/4, 1/2, 1/4, Σpq = 0.625; totals 3, 2, 1, 0 of variance 1.25:
        // 3/2 · (1 − 0.625 / 1.25) = 0.75.
        QVERIFY(report.reliability);
        QVERIFY(std::abs(*report.reliability - 0.75) < 1e-9);
        // Everyone the same on a question: no correlation to speak of.
        const QList<JournalEntry> same{row("s1", 1, q, "A A A", "A A A"),
                                       row("s2", 1, q, "A B B", "A A A")};
        QVERIFY(!ItemAnalysis::analyse(same, textsFor(q)).items[0].discrimination);
        QCOMPARE(ItemAnalysis::row(ItemAnalysis::analyse(same, textsFor(q)).items[0])[5],
                 QStringLiteral("—"));
    }

    // Rows a forged or damaged journal may hold: no crash, every number within its range, and
    // a mark counts as right only when it is a letter A–D equal to the key.
    void hostileRows_data()
    {
        QTest::addColumn<QList<JournalEntry>>("rows");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("right");
        const auto one = [](const QList<qint64> &q, const QStringList &answers,
                            const QStringList &keys, const QString &attempt = "z", int check = 1) {
            JournalEntry e;
            e.attempt = attempt;
            e.check = check;
            e.questions = q;
            e.answers = answers;
            e.keys = keys;
            return QList<JournalEntry>{e};
        };
        QTest::newRow("no rows") << QList<JournalEntry>() << 0 << 0;
        QTest::newRow("fewer letters than questions")
            << one({1, 2, 3}, {"A"}, {"A", "B", "C"}) << 1 << 1;
        QTest::newRow("fewer keys than letters") << one({1, 2}, {"A", "B"}, {"A"}) << 1 << 1;
        QTest::newRow("formula for a letter")
            << one({1}, {"=HYPERLINK(\"x\")"}, {"=HYPERLINK(\"x\")"}) << 1 << 0;
        QTest::newRow("lower case and two letters")
            << one({1, 2}, {"a", "AB"}, {"a", "AB"}) << 2 << 0;
        QTest::newRow("Cyrillic А for A") << one({1}, {"А"}, {"А"}) << 1 << 0;
        QTest::newRow("empty key matches no blank") << one({1}, {""}, {""}) << 1 << 0;
        QTest::newRow("one question twice")
            << one({5, 5, 5}, {"A", "B", "A"}, {"A", "A", "A"}) << 1 << 1;
        QTest::newRow("numbers at the ends")
            << one({std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), 0},
                   {"A", "B", "C"}, {"A", "B", "D"})
            << 3 << 2;
        QTest::newRow("no attempt id, check 0")
            << one({1}, {"D"}, {"D"}, QString(), 0) + one({1}, {"D"}, {"C"}, QString(), 0) << 1
            << 1;
        QTest::newRow("checks at the ends of int")
            << one({1}, {"A"}, {"A"}, "z", std::numeric_limits<int>::max()) +
                   one({1}, {"B"}, {"A"}, "z", std::numeric_limits<int>::min())
            << 1 << 0;
        QList<qint64> many;
        QStringList letters;
        for (int i = 0; i < 20000; ++i) {
            many << i;
            letters << "C";
        }
        QTest::newRow("twenty thousand positions") << one(many, letters, letters) << 20000 << 20000;
    }
    void hostileRows()
    {
        QFETCH(QList<JournalEntry>, rows);
        QFETCH(int, items);
        QFETCH(int, right);
        const ItemAnalysis::Report report = ItemAnalysis::analyse(rows, {});
        QCOMPARE(report.items.size(), items);
        int rights = 0;
        for (const ItemAnalysis::Item &item : report.items) {
            rights += item.right;
            QVERIFY(item.removed);
            QVERIFY(item.answered <= item.drawn && item.right <= item.answered);
            QVERIFY(item.facility >= 0 && item.facility <= 1);
            double shares = 0;
            for (int letter = 0; letter < 4; ++letter)
                shares += item.share(letter);
            QVERIFY(shares <= 1 + 1e-9);
            if (item.discrimination)
                QVERIFY(std::abs(*item.discrimination) <= 1);
            QCOMPARE(ItemAnalysis::row(item).size(), ItemAnalysis::titles().size());
        }
        QCOMPARE(rights, right);
        if (report.reliability)
            QVERIFY(std::isfinite(*report.reliability));
    }
};

QTEST_GUILESS_MAIN(TestItemAnalysis)
#include "tst_itemanalysis.moc"
