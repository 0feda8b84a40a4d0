#include "serverexam.h"

#include "bankerror.h"
#include "bankserver.h"
#include "banksource.h"
#include "serverdeadline.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace {

// The server's codes for a check it refuses (labexam.sql): an attempt it never drew, answers
// that do not fit the attempt.
const QString kRefusedCodes = QStringLiteral("CE");

// A text as a literal of the statement, quoted by the driver as the server reads it, so that a
// statement with texts costs one round trip, not the three of a prepared one.
QString literal(const QSqlDatabase &db, const std::optional<QString> &text)
{
    if (!text)
        return QStringLiteral("NULL");
    QSqlField field(QStringLiteral("text"), QMetaType(QMetaType::QString));
    field.setValue(*text);
    return db.driver()->formatValue(field);
}

constexpr std::chrono::seconds kAnswerLimit{BankServer::kExamTimeoutSeconds};

const QString kNoAnswer = QStringLiteral("Сервер банка вопросов не ответил за %1 секунд.")
                              .arg(BankServer::kExamTimeoutSeconds);

// How a statement sent to the server ended.
enum class Answer { Ran, Failed, TimedOut };

// Runs the statement, cut off when the server does not answer within the limit; the connection
// is then closed, to be made again at the next statement, when the server may answer.
Answer runWithin(const BankConnection &connection, QSqlQuery &query, const QString &sql)
{
    bool ran = false;
    bool expired = false;
    {
        const ServerDeadline deadline(connection.db(), kAnswerLimit);
        ran = connection.exec(query, sql);
        expired = deadline.expired();
    }
    if (ran)
        return Answer::Ran;
    if (!expired)
        return Answer::Failed;
    connection.db().close();
    return Answer::TimedOut;
}

bool isUuid(const QString &text)
{
    return !QUuid::fromString(text).isNull();
}

} // namespace

namespace ServerExam {

std::optional<Drawn> draw(const BankConnection &connection)
{
    const QString what = QStringLiteral("Не удалось выбрать вопросы теста на сервере.");
    QSqlQuery query = connection.newQuery();
    query.setForwardOnly(true);
    const Answer answer = runWithin(connection, query,
                                    QStringLiteral("SELECT attempt, nomer, vopros, otveta, otvetb, "
                                                   "otvetc, otvetd, otvete FROM course_draw()"));
    if (answer == Answer::TimedOut)
        throw BankError(what + QLatin1Char('\n') + kNoAnswer);
    if (answer == Answer::Failed)
        connection.fail(what, query.lastError());
    Drawn drawn;
    int count = 0;
    while (query.next()) {
        if (count == Attempt::kSize)
            throw BankError(
                what + QStringLiteral("\nСервер прислал больше %1 вопросов.").arg(Attempt::kSize));
        drawn.attempt = query.value(0).toString();
        QuestionRecord &record = drawn.questions[size_t(count++)];
        record.nomer = query.value(1).toLongLong();
        for (int f = int(Field::Vopros); f <= int(Field::OtvetE); ++f)
            record.setValue(Field(f), query.value(f + 1).toString());
    }
    if (query.lastError().isValid())
        connection.fail(what, query.lastError());
    if (count == 0)
        return std::nullopt;
    if (count != Attempt::kSize)
        throw BankError(
            what +
            QStringLiteral("\nСервер прислал %1 вопросов из %2.").arg(count).arg(Attempt::kSize));
    return drawn;
}

Sent check(const BankConnection &connection, const Check &check)
{
    Sent sent;
    QStringList letters;
    for (const QString &letter : check.letters) {
        if (letter.size() != 1 || !QStringLiteral("ABCD").contains(letter)) {
            sent.outcome = Sent::Outcome::Refused;
            sent.why = QStringLiteral("Отмечен не вариант ответа: «%1».").arg(letter);
            return sent;
        }
        letters << QLatin1Char('\'') + letter + QLatin1Char('\'');
    }
    if (!isUuid(check.attempt) || !isUuid(check.id)) {
        sent.outcome = Sent::Outcome::Refused;
        sent.why = QStringLiteral("Попытка теста не опознана.");
        return sent;
    }
    try {
        QSqlQuery query = connection.newQuery();
        const QSqlDatabase db = connection.db();
        const QString sql =
            QStringLiteral("SELECT correct, mark, check_no FROM course_check('%1'::uuid, "
                           "'%2'::uuid, ARRAY[%3]::text[], %4, %5, %6)")
                .arg(QUuid::fromString(check.attempt).toString(QUuid::WithoutBraces),
                     QUuid::fromString(check.id).toString(QUuid::WithoutBraces),
                     letters.join(QLatin1Char(',')), literal(db, check.student),
                     literal(db, check.group), literal(db, check.computer));
        const Answer answer = runWithin(connection, query, sql);
        if (answer == Answer::Ran && query.next()) {
            sent.outcome = Sent::Outcome::Graded;
            sent.graded = {query.value(0).toInt(), query.value(1).toInt(), query.value(2).toInt()};
            return sent;
        }
        if (answer == Answer::TimedOut) {
            sent.why = kNoAnswer;
            return sent;
        }
        const QSqlError error = query.lastError();
        sent.why = BankServer::engineText(error);
        if (error.nativeErrorCode().startsWith(kRefusedCodes))
            sent.outcome = Sent::Outcome::Refused;
        else
            // Made again now when lost, so that the next sending finds the server once it is back.
            connection.reconnectIfLost();
    } catch (const BankError &e) {
        sent.why = e.text();
    }
    return sent;
}

} // namespace ServerExam
