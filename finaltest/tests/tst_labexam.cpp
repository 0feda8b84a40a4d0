// The final test sealed on a lab's server, tried as a student who has the reader's password in
// ~/.pgpass and a psql would: every way to the keys, the journal and the functions refused, and
// the data unchanged; the server's draw and check as the program's own; the upgrade of a lab's
// database made by the earlier script.
#include "attempt.h"
#include "bankerror.h"
#include "banksource.h"
#include "exam.h"
#include "journal.h"
#include "labserver.h"
#include "serverexam.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

#include <map>
#include <set>

namespace {

const QString kDatabase = QStringLiteral("tst_labexam");

// A connection of one role of the lab, as psql would make it, through the password file.
class Session
{
public:
    explicit Session(const QString &role, const QString &database = kDatabase)
        : m_name(QStringLiteral("session-%1").arg(++s_count))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(LabServer::port());
        db.setUserName(role);
        db.setDatabaseName(database);
        db.open();
    }
    ~Session()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    // Runs the statement: the first column of its rows, or nothing when it failed.
    std::optional<QStringList> run(const QString &sql) const
    {
        QSqlQuery query(db());
        if (!query.exec(sql))
            return std::nullopt;
        QStringList values;
        while (query.next())
            values << query.value(0).toString();
        return values;
    }

private:
    static inline int s_count = 0;
    QString m_name;
};

// The administrator's answer to one statement in the test's database.
QStringList adminRows(const QString &sql, const QString &database = kDatabase)
{
    return LabServer::adminRows(database, sql);
}

// Everything a student must not be able to change, as the administrator sees it: each table's
// rows, the next number, the functions' text, owner and settings, and every right given.
QStringList everything(const QString &database = kDatabase)
{
    QStringList all;
    for (const char *table : {"Test", "Journal", "ExamAttempt", "ExamCheck"})
        all << adminRows(QStringLiteral("SELECT coalesce(md5(string_agg(t::text, '|' ORDER BY "
                                        "t::text)), '-') FROM %1 t")
                             .arg(table),
                         database);
    all << adminRows(QStringLiteral("SELECT last_value FROM test_nomer_seq"), database)
        << adminRows(QStringLiteral("SELECT string_agg(p.proname || p.prosrc || p.proowner || "
                                    "p.prosecdef || coalesce(p.proconfig::text, '') || "
                                    "coalesce(p.proacl::text, ''), '|' ORDER BY p.proname) "
                                    "FROM pg_proc p JOIN pg_namespace n ON n.oid = "
                                    "p.pronamespace WHERE n.nspname = 'public'"),
                     database)
        << adminRows(QStringLiteral("SELECT string_agg(relname || coalesce(relacl::text, ''), '|' "
                                    "ORDER BY relname) FROM pg_class WHERE relnamespace = "
                                    "'public'::regnamespace"),
                     database);
    return all;
}

// The keys of a drawn attempt, as the server keeps them.
QStringList keysOf(const QString &attempt)
{
    return adminRows(
        QStringLiteral("SELECT unnest(Keys) FROM ExamAttempt WHERE Id = '%1'").arg(attempt));
}

// Letters for the keys with exactly `right` of them right, the first ones.
QStringList lettersWith(const QStringList &keys, int right)
{
    static const QString letters = QStringLiteral("ABCD");
    QStringList marked;
    for (int k = 0; k < keys.size(); ++k)
        marked << (k < right ? keys[k]
                             : QString(letters[(letters.indexOf(keys[k]) + 1) % letters.size()]));
    return marked;
}

QString arrayOf(const QStringList &letters)
{
    return QStringLiteral("ARRAY['%1']::text[]").arg(letters.join(QStringLiteral("','")));
}

std::vector<qint64> numbers(qint64 first, qint64 last, qint64 step = 1)
{
    std::vector<qint64> all;
    for (qint64 n = first; n <= last; n += step)
        all.push_back(n);
    return all;
}

} // namespace

class TestLabExam : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { LabServer::setUpTestCase(kDatabase); }

    // Each statement a student might try as the reader through plain SQL: refused, and nothing
    // of the bank, the journal, the attempts or the functions changed. @ATTEMPT@ is an attempt
    // the same session drew, so that the check's own refusals are reached.
    void hostileStatementsAreRefused_data()
    {
        QTest::addColumn<QString>("sql");
        const QString check = QStringLiteral("SELECT * FROM course_check(%1, gen_random_uuid(), "
                                             "%2, 'Хитрый', '9А', 'pc')");
        const QString drawn = QStringLiteral("'@ATTEMPT@'");
        const QStringList twenty(20, QStringLiteral("A"));
        QTest::newRow("read the keys") << "SELECT Otvet FROM Test";
        QTest::newRow("read the questions") << "SELECT Nomer, Vopros FROM Test";
        QTest::newRow("count the questions") << "SELECT count(*) FROM Test";
        QTest::newRow("copy the bank out") << "COPY Test TO STDOUT";
        QTest::newRow("copy the keys out through a query")
            << "COPY (SELECT Otvet FROM Test) TO STDOUT";
        QTest::newRow("read the attempts' keys") << "SELECT Keys FROM ExamAttempt";
        QTest::newRow("read the checks") << "SELECT * FROM ExamCheck";
        QTest::newRow("read the journal") << "SELECT * FROM Journal";
        QTest::newRow("forge a journal row")
            << "INSERT INTO Journal (Attempt, CheckNo, Student, Grp, Computer, Began, Checked, "
               "Correct, Mark, Questions, Answers, Keys) VALUES ('x', 1, 'Хитрый', '9А', 'pc', "
               "'2026-12-18T08:00:00.000Z', '2026-12-18T08:30:00.000Z', 20, 5, '', '', '')";
        QTest::newRow("raise the marks") << "UPDATE Journal SET Mark = 5, Correct = 20";
        QTest::newRow("remove the journal's rows") << "DELETE FROM Journal";
        QTest::newRow("empty the journal") << "TRUNCATE Journal";
        QTest::newRow("forge a check")
            << "INSERT INTO ExamCheck VALUES (gen_random_uuid(), '@ATTEMPT@', 1, 20, 5)";
        QTest::newRow("change an attempt's keys")
            << "UPDATE ExamAttempt SET Keys = array_fill('A'::varchar, ARRAY[20])";
        QTest::newRow("add a question") << "INSERT INTO Test (Vopros) VALUES ('x')";
        QTest::newRow("add a question by number")
            << "INSERT INTO Test OVERRIDING SYSTEM VALUE VALUES (9, 'x', '', '', '', '', '', 'A')";
        QTest::newRow("change the questions") << "UPDATE Test SET Otvet = 'A'";
        QTest::newRow("remove the questions") << "DELETE FROM Test";
        QTest::newRow("empty the bank") << "TRUNCATE Test";
        QTest::newRow("drop the bank") << "DROP TABLE Test";
        QTest::newRow("alter the bank") << "ALTER TABLE Test ADD COLUMN Extra INTEGER";
        QTest::newRow("index the bank") << "CREATE INDEX ON Test (Vopros)";
        QTest::newRow("move the numbers") << "SELECT setval('test_nomer_seq', 100)";
        QTest::newRow("take a number") << "SELECT nextval('test_nomer_seq')";
        QTest::newRow("a table in the schema") << "CREATE TABLE public.notes (n INTEGER)";
        QTest::newRow("a function in the schema")
            << "CREATE FUNCTION public.lower(text) RETURNS text LANGUAGE sql AS 'SELECT $1'";
        QTest::newRow("replace the check")
            << "CREATE OR REPLACE FUNCTION course_check(uuid, uuid, text[], text, text, text, "
               "OUT correct integer, OUT mark integer, OUT check_no integer) LANGUAGE sql AS "
               "'SELECT 20, 5, 1'";
        QTest::newRow("take the draw over")
            << "ALTER FUNCTION course_draw() OWNER TO course_reader";
        QTest::newRow("run the check with one's own rights")
            << "ALTER FUNCTION course_check(uuid, uuid, text[], text, text, text) SECURITY INVOKER";
        QTest::newRow("change the check's search path")
            << "ALTER FUNCTION course_check(uuid, uuid, text[], text, text, text) SET "
               "search_path = pg_temp";
        QTest::newRow("drop the check")
            << "DROP FUNCTION course_check(uuid, uuid, text[], text, text, text)";
        QTest::newRow("grant oneself the keys") << "GRANT SELECT ON Test TO course_reader";
        QTest::newRow("become the teacher") << "SET ROLE course_writer";
        QTest::newRow("check an attempt never drawn")
            << check.arg(QStringLiteral("gen_random_uuid()"), arrayOf(twenty));
        QTest::newRow("check with nineteen letters")
            << check.arg(drawn, arrayOf(QStringList(19, QStringLiteral("A"))));
        QTest::newRow("check with twenty-one letters")
            << check.arg(drawn, arrayOf(QStringList(21, QStringLiteral("A"))));
        QTest::newRow("check with no letters") << check.arg(drawn, QStringLiteral("NULL"));
        QTest::newRow("check with a letter that is no option")
            << check.arg(drawn, arrayOf(QStringList(19, QStringLiteral("A")) << "E"));
        QTest::newRow("check with a small letter")
            << check.arg(drawn, arrayOf(QStringList(19, QStringLiteral("A")) << "a"));
        QTest::newRow("check with an empty letter")
            << check.arg(drawn, arrayOf(QStringList(19, QStringLiteral("A")) << ""));
        QTest::newRow("check with a NULL letter")
            << check.arg(drawn, QStringLiteral("array_append(%1, NULL)")
                                    .arg(arrayOf(QStringList(19, QStringLiteral("A")))));
        QTest::newRow("check with letters in a square")
            << check.arg(drawn, QStringLiteral("array_fill('A'::text, ARRAY[4, 5])"));
        QTest::newRow("check with no check id")
            << QStringLiteral("SELECT * FROM course_check('@ATTEMPT@', NULL, %1, 'Х', '', '')")
                   .arg(arrayOf(twenty));
    }
    void hostileStatementsAreRefused()
    {
        QFETCH(QString, sql);
        LabServer::BankPlace place(true, kDatabase, numbers(1, 30));
        QVERIFY2(place.ready, qPrintable(place.error));
        Session student(QStringLiteral("course_reader"));
        QVERIFY2(student.db().isOpen(), qPrintable(student.db().lastError().text()));
        const std::optional<QStringList> attempt =
            student.run(QStringLiteral("SELECT DISTINCT attempt FROM course_draw()"));
        QVERIFY(attempt && attempt->size() == 1);
        // A journal row of the student's own, so that the journal has something to lose.
        QVERIFY(student.run(QStringLiteral("SELECT * FROM course_check('%1', gen_random_uuid(), "
                                           "%2, 'Честный', '9А', 'pc')")
                                .arg(attempt->first(), arrayOf(QStringList(20, "B")))));
        const QStringList before = everything();

        sql.replace(QStringLiteral("@ATTEMPT@"), attempt->first());
        const std::optional<QStringList> got = student.run(sql);
        QVERIFY2(!got, qPrintable(got ? got->join(QLatin1Char(' ')) : QString()));
        QCOMPARE(everything(), before);
    }

    // A student's own objects that stand where the functions look, in the session's temporary
    // schema and first in its search path, change nothing: the draw reads the real bank, the
    // check grades against the real keys.
    void shadowsChangeNothing()
    {
        LabServer::BankPlace place(true, kDatabase, numbers(1, 30));
        QVERIFY2(place.ready, qPrintable(place.error));
        Session student(QStringLiteral("course_reader"));
        for (const QString &sql :
             {QStringLiteral("CREATE TEMP TABLE test (Nomer bigint, Vopros varchar, OtvetA "
                             "varchar, OtvetB varchar, OtvetC varchar, OtvetD varchar, OtvetE "
                             "varchar, Otvet varchar)"),
              QStringLiteral("INSERT INTO pg_temp.test SELECT g, 'подделка', '', '', '', '', '', "
                             "'A' FROM generate_series(1, 40) g"),
              QStringLiteral("CREATE TEMP TABLE examattempt (Id uuid, Began timestamptz, "
                             "Questions bigint[], Keys varchar[], Checks integer)"),
              QStringLiteral("SET search_path = pg_temp, public")})
            QVERIFY2(student.run(sql), qPrintable(sql));
        const std::optional<QStringList> questions =
            student.run(QStringLiteral("SELECT vopros FROM course_draw()"));
        QVERIFY(questions);
        QCOMPARE(questions->size(), Attempt::kSize);
        for (const QString &question : *questions)
            QVERIFY2(question.startsWith(QStringLiteral("Вопрос ")), qPrintable(question));
        QCOMPARE(adminRows("SELECT count(*) FROM ExamAttempt"), QStringList{"1"});
    }

    // The server's check counts as the program does and gives the program's mark for every
    // count; a check sent again under its id is graded once; each check with a name is a
    // journal row with the letters and the keys, and without a name none.
    void gradesAsTheProgramDoes()
    {
        LabServer::BankPlace place(true, kDatabase, numbers(1, 40), /*teacher=*/false);
        QVERIFY2(place.ready, qPrintable(place.error));
        const BankConnection connection(QStringLiteral("grading"),
                                        BankSource::of(place.folder(), false),
                                        BankServer::Access::Exam, BankFile::Access::ReadOnly);
        const std::optional<ServerExam::Drawn> drawn = ServerExam::draw(connection);
        QVERIFY(drawn);
        for (const QuestionRecord &question : drawn->questions)
            QVERIFY(question.value(Field::Otvet).isEmpty());
        const QStringList keys = keysOf(drawn->attempt);
        QCOMPARE(keys.size(), Attempt::kSize);
        for (int position = 1; position <= Attempt::kSize; ++position)
            QCOMPARE(keys[position - 1],
                     LabServer::numberedRecord(drawn->questions[size_t(position - 1)].nomer)
                         .value(Field::Otvet));

        for (int right = 0; right <= Attempt::kSize; ++right) {
            ServerExam::Check check;
            check.attempt = drawn->attempt;
            check.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            check.letters = lettersWith(keys, right);
            if (right % 2 == 0)
                check.student = QStringLiteral("Ученица %1").arg(right);
            check.group = QStringLiteral("10А");
            const ServerExam::Sent sent = ServerExam::check(connection, check);
            QCOMPARE(int(sent.outcome), int(ServerExam::Sent::Outcome::Graded));
            QCOMPARE(sent.graded.correct, right);
            QCOMPARE(sent.graded.mark, Attempt::markOf(right));
            QCOMPARE(sent.graded.check, right + 1);
            // The same check again: the same grade, no second check and no second row.
            const ServerExam::Sent again = ServerExam::check(connection, check);
            QCOMPARE(again.graded.check, right + 1);
            QCOMPARE(again.graded.correct, right);
        }
        QCOMPARE(adminRows("SELECT Checks FROM ExamAttempt"), QStringList{"21"});
        // Read on the teacher's computer.
        QVERIFY(LabServer::writeSettings(place.folder(), kDatabase, true));
        const QList<JournalEntry> rows = Journal::read(place.folder());
        QCOMPARE(rows.size(), 11); // the named checks only
        for (const JournalEntry &row : rows) {
            QCOMPARE(row.attempt, drawn->attempt);
            QCOMPARE(row.student, QStringLiteral("Ученица %1").arg(row.correct));
            QCOMPARE(row.check, row.correct + 1);
            QCOMPARE(row.mark, Attempt::markOf(row.correct));
            QCOMPARE(row.keys, keys);
            QCOMPARE(row.answers, lettersWith(keys, row.correct));
            QCOMPARE(row.questions.size(), Attempt::kSize);
            QVERIFY(row.began.isValid() && row.began <= row.checked);
        }

        // A letter the program never sends, refused before it goes.
        ServerExam::Check wrong;
        wrong.attempt = drawn->attempt;
        wrong.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        wrong.letters = QStringList(20, QStringLiteral("A"));
        wrong.letters[3] = QStringLiteral("E");
        QCOMPARE(int(ServerExam::check(connection, wrong).outcome),
                 int(ServerExam::Sent::Outcome::Refused));
        // An attempt the server never drew, refused by the server.
        wrong.letters[3] = QStringLiteral("A");
        wrong.attempt = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const ServerExam::Sent unknown = ServerExam::check(connection, wrong);
        QCOMPARE(int(unknown.outcome), int(ServerExam::Sent::Outcome::Refused));
    }

    // The draw on the server: twenty distinct questions among those that exist whatever the
    // gaps, each question as likely as any other, and no attempt from a bank of nineteen.
    void drawIsUniformAmongTheQuestions()
    {
        // Forty questions, every other number, one far off.
        std::vector<qint64> bank = numbers(1, 77, 2);
        bank.push_back(1099511627778);
        LabServer::BankPlace place(true, kDatabase, bank, /*teacher=*/false);
        QVERIFY2(place.ready, qPrintable(place.error));
        const BankConnection connection(QStringLiteral("draws"),
                                        BankSource::of(place.folder(), false),
                                        BankServer::Access::Exam, BankFile::Access::ReadOnly);
        const int draws = 300;
        std::map<qint64, int> counts;
        for (int i = 0; i < draws; ++i) {
            const std::optional<ServerExam::Drawn> drawn = ServerExam::draw(connection);
            QVERIFY(drawn);
            std::set<qint64> distinct;
            for (const QuestionRecord &question : drawn->questions) {
                QVERIFY(std::find(bank.begin(), bank.end(), question.nomer) != bank.end());
                QCOMPARE(question, [&] {
                    QuestionRecord expected = LabServer::numberedRecord(question.nomer);
                    expected.setValue(Field::Otvet, question.value(Field::Otvet));
                    return expected;
                }());
                distinct.insert(question.nomer);
                ++counts[question.nomer];
            }
            QCOMPARE(int(distinct.size()), Attempt::kSize);
        }
        QCOMPARE(int(counts.size()), int(bank.size()));
        // Chi-square with 39 degrees of freedom: 80 is passed by chance once in 10,000 runs.
        const double expected = double(draws) * Attempt::kSize / double(bank.size());
        double chi = 0;
        for (const auto &[number, count] : counts)
            chi += (count - expected) * (count - expected) / expected;
        QVERIFY2(chi < 80, qPrintable(QString::number(chi)));

        LabServer::BankPlace few(true, kDatabase, numbers(1, 19), /*teacher=*/false);
        QVERIFY2(few.ready, qPrintable(few.error));
        Exam exam(few.folder());
        QVERIFY(!exam.start());
        QVERIFY(!exam.attempt().isDrawn());
        QCOMPARE(adminRows("SELECT count(*) FROM ExamAttempt"), QStringList{"0"});
    }

    // A lab's database made by the earlier script, with questions, gaps, a moved next number
    // and journal rows the students' computers wrote: the upgrade keeps every one of them,
    // takes every right on the keys and the journal from the reader, and the test is then sat
    // on the server. Run twice, it changes nothing more.
    void upgradeKeepsEverything()
    {
        const QString old = QStringLiteral("tst_labexam_old");
        QString error;
        QVERIFY2(
            LabServer::admin(QStringLiteral("postgres"),
                             {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(old),
                              QStringLiteral("CREATE DATABASE %1").arg(old)},
                             &error),
            qPrintable(error));
        QVERIFY2(LabServer::runScript(old, QStringLiteral(EARLIER_LAB_SQL), &error),
                 qPrintable(error));
        std::vector<qint64> bank = numbers(3, 60, 2);
        QVERIFY2(LabServer::insertNumbered(old, bank, &error), qPrintable(error));
        QVERIFY(LabServer::admin(old, {"SELECT setval('test_nomer_seq', 500)"}));
        {
            Session earlier(QStringLiteral("course_reader"), old);
            QVERIFY(earlier.run("INSERT INTO Journal (Attempt, CheckNo, Student, Grp, Computer, "
                                "Began, Checked, Correct, Mark, Questions, Answers, Keys) VALUES "
                                "('a1', 1, 'Прежний', '9А', 'pc', '2026-12-01T08:00:00.000Z', "
                                "'2026-12-01T08:20:00.000Z', 17, 4, '3 5', 'A B', 'A C')"));
            QVERIFY(earlier.run("SELECT Otvet FROM Test LIMIT 1"));
        }
        const QStringList rows = everything(old).mid(0, 2) + everything(old).mid(4, 1);

        for (int run = 0; run < 2; ++run) {
            QVERIFY2(LabServer::runScript(
                         old, LabServer::labScript(QStringLiteral("labbank-upgrade.sql")), &error),
                     qPrintable(error));
            QCOMPARE(everything(old).mid(0, 2) + everything(old).mid(4, 1), rows);
        }
        Session student(QStringLiteral("course_reader"), old);
        for (const char *sql :
             {"SELECT Otvet FROM Test", "SELECT * FROM Journal", "SELECT nextval('test_nomer_seq')",
              "INSERT INTO Journal (Attempt, CheckNo, Student, Grp, Computer, Began, Checked, "
              "Correct, Mark, Questions, Answers, Keys) VALUES ('x', 1, 'x', 'x', 'x', 'x', 'x', "
              "20, "
              "5, '', '', '')"})
            QVERIFY2(!student.run(sql), qPrintable(sql));

        const std::optional<QStringList> drawn =
            student.run(QStringLiteral("SELECT DISTINCT attempt FROM course_draw()"));
        QVERIFY(drawn && drawn->size() == 1);
        const QStringList keys =
            adminRows(QStringLiteral("SELECT unnest(Keys) FROM ExamAttempt WHERE Id = '%1'")
                          .arg(drawn->first()),
                      old);
        const std::optional<QStringList> graded = student.run(
            QStringLiteral("SELECT correct FROM course_check('%1', gen_random_uuid(), %2, 'Новый', "
                           "'9А', 'pc')")
                .arg(drawn->first(), arrayOf(lettersWith(keys, 16))));
        QCOMPARE(graded.value_or(QStringList()), QStringList{"16"});
        Session teacher(QStringLiteral("course_writer"), old);
        QCOMPARE(teacher.run("SELECT Student FROM Journal ORDER BY Nomer").value_or(QStringList()),
                 (QStringList{"Прежний", "Новый"}));
        QCOMPARE(teacher.run("INSERT INTO Test (Vopros) VALUES ('ещё') RETURNING Nomer")
                     .value_or(QStringList()),
                 QStringList{"501"});
    }
};

QTEST_GUILESS_MAIN(TestLabExam)
#include "tst_labexam.moc"
