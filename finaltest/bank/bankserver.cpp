#include "bankserver.h"

#include "bankerror.h"
#include "bankschema.h"
#include "questionrecord.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>

namespace {

using BankServer::engineText;

constexpr auto kDriver = "QPSQL";

// Settings of the driver's library that an address may carry. Anything else, a password above
// all, has no place in a settings file that students can read.
const QStringList kAllowedOptions{QStringLiteral("sslmode"), QStringLiteral("sslrootcert"),
                                  QStringLiteral("passfile"), QStringLiteral("connect_timeout")};

// How long a computer waits for a server that does not answer the connection, in seconds.
constexpr int kConnectTimeoutSeconds = 5;

QString addressForm()
{
    return QStringLiteral("postgresql://пользователь@сервер:порт/база");
}

[[noreturn]] void refuse(const QString &connection, const QString &text)
{
    QSqlDatabase::database(connection, false).close();
    QSqlDatabase::removeDatabase(connection);
    throw BankError(text);
}

// Why the server did not let the connection in, in the user's words. The driver's library gives
// no code for it, only its text.
QString connectFailure(const BankServer::Address &address, const QSqlError &error)
{
    const QString text = engineText(error);
    const QString server = address.shown();
    QString why;
    if (text.contains(QLatin1String("password")) ||
        text.contains(QLatin1String("authentication")) ||
        (text.contains(QLatin1String("role")) && text.contains(QLatin1String("does not exist"))))
        why = QStringLiteral("Сервер банка вопросов %1 не принял пользователя %2: пароль неверен "
                             "или его нет в файле паролей (~/.pgpass или файл из PGPASSFILE).")
                  .arg(server, address.user);
    else if (text.contains(QLatin1String("database")) &&
             text.contains(QLatin1String("does not exist")))
        why = QStringLiteral("На сервере банка вопросов %1 нет базы данных %2.")
                  .arg(server, address.database);
    else if (text.contains(QLatin1String("does not support SSL")))
        why = QStringLiteral("Сервер банка вопросов %1 не поддерживает защищённое соединение "
                             "(SSL), а адрес банка его требует (sslmode).")
                  .arg(server);
    else
        why = QStringLiteral("Сервер банка вопросов %1 не отвечает.").arg(server);
    return why + QStringLiteral("\n") + text;
}

// The reader's role may not write in any case; this makes a mistake in the server's rights no
// reason for a student's computer to change the bank.
QSqlError makeReadOnly(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    query.exec(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
    return query.lastError();
}

// Whether the user may sit the test on the server: call its draw and its check.
bool mayTakeExam(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    return query.exec(QStringLiteral(
               "SELECT coalesce(has_function_privilege(to_regprocedure('course_draw()'), "
               "'EXECUTE') AND has_function_privilege(to_regprocedure('course_check(uuid, uuid, "
               "text[], text, text, text)'), 'EXECUTE'), false)")) &&
           query.next() && query.value(0).toBool();
}

// Why the table on the server cannot serve as the bank, or nothing when it can.
QString tableFault(const QString &connection, const BankServer::Address &address,
                   BankServer::Access access)
{
    const QSqlDatabase db = QSqlDatabase::database(connection, false);
    const QString server = address.shown();
    QSqlQuery query(db);
    const auto readFailure = [&] {
        return QStringLiteral("Не удалось прочитать устройство банка вопросов на сервере %1.\n%2")
            .arg(server, engineText(query.lastError()));
    };
    if (access == BankServer::Access::Exam) {
        if (mayTakeExam(db))
            return QString();
        return QStringLiteral("Пользователь %1 не может проходить тест на сервере %2: нет функций "
                              "course_draw и course_check или права их вызывать. Их создаёт "
                              "сценарий labbank.sql (базу, сделанную его прежней версией, "
                              "обновляет labbank-upgrade.sql).")
            .arg(address.user, server);
    }
    if (!query.exec(QStringLiteral(
            "SELECT t.c IS NOT NULL, "
            "CASE WHEN t.c IS NULL THEN false ELSE has_table_privilege(t.c, 'SELECT') END, "
            "CASE WHEN t.c IS NULL THEN false ELSE has_table_privilege(t.c, 'INSERT') AND "
            "has_table_privilege(t.c, 'UPDATE') AND has_table_privilege(t.c, 'DELETE') END "
            "FROM (SELECT to_regclass('test') AS c) AS t")) ||
        !query.next())
        return readFailure();
    const bool exists = query.value(0).toBool();
    const bool mayRead = query.value(1).toBool();
    const bool mayWrite = query.value(2).toBool();
    query.finish();
    const QString fields = BankSchema::columns();
    if (!exists)
        return QStringLiteral("На сервере %1 нет таблицы Test с полями %2.").arg(server, fields);
    if (!mayRead) {
        // A student's role sits the test through the server's functions and may not read the
        // keys; only the teacher's may read or copy the bank.
        if (mayTakeExam(db))
            return QStringLiteral("Пользователь %1 может на сервере %2 только проходить тест: "
                                  "читать и копировать банк вопросов с правильными ответами "
                                  "может лишь пользователь учителя (строка BankWriter= в "
                                  "test.ini его компьютера).")
                .arg(address.user, server);
        return QStringLiteral("Пользователю %1 не дано право читать таблицу Test на сервере %2.")
            .arg(address.user, server);
    }
    if (access == BankServer::Access::ReadWrite && !mayWrite)
        return QStringLiteral("Пользователю %1 не дано право записывать вопросы в таблицу Test на "
                              "сервере %2: с этим подключением банк можно только читать.")
            .arg(address.user, server);

    if (!query.exec(QStringLiteral("SELECT attname, format_type(atttypid, atttypmod), attidentity "
                                   "FROM pg_attribute WHERE attrelid = 'test'::regclass AND "
                                   "attnum > 0 AND NOT attisdropped ORDER BY attnum")))
        return readFailure();
    QStringList names;
    bool numberIsIdentity = false;
    while (query.next()) {
        names << query.value(0).toString();
        if (names.size() == 1)
            numberIsIdentity = query.value(1).toString() == QLatin1String("bigint") &&
                               !query.value(2).toString().trimmed().isEmpty();
    }
    query.finish();
    bool same = names.size() == kFieldCount && numberIsIdentity;
    for (int i = 0; same && i < names.size(); ++i)
        same = names[i].compare(QLatin1String(kFields[size_t(i)].name), Qt::CaseInsensitive) == 0;
    if (!same)
        return QStringLiteral("Таблица Test на сервере %1 не является банком вопросов: нужны поля "
                              "%2, и номер Nomer — bigint GENERATED ALWAYS AS IDENTITY.")
            .arg(server, fields);
    return QString();
}

// A part of an address as it is written there: a control character, which would cut a message
// short or hide in it, goes back to its %XX form.
QString visible(const QString &text)
{
    QString shown;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            shown += u'%' + QString::number(c.unicode(), 16).rightJustified(2, u'0').toUpper();
        else
            shown += c;
    }
    return shown;
}

} // namespace

namespace BankServer {

QString engineText(const QSqlError &error)
{
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines << line.trimmed();
    return lines.join(QLatin1Char('\n'));
}

QString Address::shown() const
{
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(user);
    url.setHost(host);
    url.setPort(port);
    url.setPath(QLatin1Char('/') + database);
    return url.toString();
}

bool isAddress(const QString &text)
{
    // As parse() reads it: white space around an address is no part of it.
    const QString address = text.trimmed();
    return address.startsWith(QLatin1String("postgresql:"), Qt::CaseInsensitive) ||
           address.startsWith(QLatin1String("postgres:"), Qt::CaseInsensitive);
}

Address parse(const QString &text)
{
    const QString wrongForm =
        QStringLiteral("Адрес банка вопросов не понят; нужен адрес вида %1.").arg(addressForm());
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || !isAddress(text))
        throw BankError(wrongForm);
    const QUrlQuery query(url);
    bool hasPassword = !url.password().isEmpty();
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded))
        hasPassword = hasPassword || key == QLatin1String("password");
    if (hasPassword)
        throw BankError(
            QStringLiteral("В адресе банка вопросов записан пароль. Пароль базы данных не "
                           "хранится в test.ini: запишите его в файл ~/.pgpass пользователя "
                           "(или в файл, который называет переменная PGPASSFILE), доступный "
                           "только ему, и уберите из адреса."));

    Address address;
    address.host = url.host();
    address.port = url.port(5432);
    address.user = url.userName();
    address.database = url.path().mid(1);
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    if (address.host.isEmpty() || !name.match(address.database).hasMatch() ||
        !name.match(address.user).hasMatch() || !url.fragment().isEmpty())
        throw BankError(wrongForm);

    // The settings go to the driver as "key=value" pairs; a value with spaces, quotes or
    // separators could smuggle in others.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./~+-]+$"));
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (!kAllowedOptions.contains(key))
            throw BankError(QStringLiteral("Адрес банка вопросов: настройка %1 не "
                                           "поддерживается; можно %2.")
                                .arg(visible(key), kAllowedOptions.join(QStringLiteral(", "))));
        if (!plain.match(value).hasMatch())
            throw BankError(
                QStringLiteral("Адрес банка вопросов: у настройки %1 недопустимое значение.")
                    .arg(visible(key)));
        address.options << key + QLatin1Char('=') + value;
    }
    return address;
}

void connect(const Address &address, const QString &connection, Access access)
{
    if (!QSqlDatabase::isDriverAvailable(QLatin1String(kDriver)))
        throw BankError(QStringLiteral("Банк вопросов на сервере %1 недоступен: не установлен "
                                       "драйвер PostgreSQL для Qt (пакет libqt6sql6-psql).")
                            .arg(address.shown()));
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QLatin1String(kDriver), connection);
        db.setHostName(address.host);
        db.setPort(address.port);
        db.setDatabaseName(address.database);
        db.setUserName(address.user);
        QStringList options{QStringLiteral("connect_timeout=%1").arg(kConnectTimeoutSeconds),
                            QStringLiteral("application_name=excel-course")};
        // A student waits on the server at the draw and at the check: a host gone silent is
        // noticed by the socket's keepalives and its unanswered sends, and a statement stuck
        // behind a lock ends on the server.
        if (access == Access::Exam)
            options << QStringLiteral("keepalives=1") << QStringLiteral("keepalives_idle=5")
                    << QStringLiteral("keepalives_interval=2")
                    << QStringLiteral("keepalives_count=2")
                    << QStringLiteral("tcp_user_timeout=%1").arg(kExamTimeoutSeconds * 1000)
                    << QStringLiteral("options='-c statement_timeout=%1'")
                           .arg(kExamTimeoutSeconds * 1000);
        db.setConnectOptions((options + address.options).join(QLatin1Char(';')));
        if (!db.open()) {
            failure = connectFailure(address, db.lastError());
        } else if (access == Access::ReadOnly) {
            const QSqlError error = makeReadOnly(db);
            if (error.isValid())
                failure = QStringLiteral("Не удалось подключиться к банку вопросов на сервере "
                                         "%1.\n%2")
                              .arg(address.shown(), engineText(error));
        }
    }
    if (failure.isEmpty())
        failure = tableFault(connection, address, access);
    if (!failure.isEmpty())
        refuse(connection, failure);
}

void reconnect(const QString &connection, Access access)
{
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    db.close();
    if (db.open() && access == Access::ReadOnly)
        makeReadOnly(db);
}

bool isConnectionLost(const QSqlDatabase &db)
{
    if (!db.isOpen())
        return true;
    QSqlQuery probe(db);
    return !probe.exec(QStringLiteral("SELECT 1"));
}

} // namespace BankServer
