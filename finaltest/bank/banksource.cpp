#include "banksource.h"

#include "bankerror.h"
#include "bankquery.h"
#include "settingsfile.h"

#include <atomic>

BankSource BankSource::of(const QString &folder, bool forWriting)
{
    BankSource source;
    source.folder = folder;
    const QString settingsPath = SettingsFile::path(folder);
    const SettingsFile::Contents settings = SettingsFile::read(settingsPath);
    if (!settings.error.isEmpty())
        throw BankError(QStringLiteral("Не удалось узнать, где банк вопросов.\n") + settings.error);
    const QString reader =
        QString::fromUtf8(SettingsFile::value(settings.bytes, kReaderKey).value_or(QByteArray()));
    const QString writer =
        QString::fromUtf8(SettingsFile::value(settings.bytes, kWriterKey).value_or(QByteArray()));
    if (reader.isEmpty()) {
        if (!writer.isEmpty())
            throw BankError(QStringLiteral("В файле %1 есть строка %2=, но нет строки %3= с "
                                           "адресом банка вопросов для чтения.")
                                .arg(SettingsFile::shown(settingsPath), QLatin1String(kWriterKey),
                                     QLatin1String(kReaderKey)));
        return source; // the file beside the program
    }
    if (forWriting && writer.isEmpty())
        throw BankError(
            QStringLiteral("Банк вопросов лежит на сервере, а на этом компьютере его можно только "
                           "читать: в файле %1 нет строки %2= с подключением для записи. Вопросы "
                           "изменяют на компьютере учителя.")
                .arg(SettingsFile::shown(settingsPath), QLatin1String(kWriterKey)));
    const QString key = QLatin1String(forWriting ? kWriterKey : kReaderKey);
    const BankServer::Parsed parsed = BankServer::parse(forWriting ? writer : reader);
    if (!parsed.address)
        throw BankError(QStringLiteral("Строка %1= в файле %2:\n%3")
                            .arg(key, SettingsFile::shown(settingsPath), parsed.error));
    source.server = parsed.address;
    return source;
}

BankConnection::BankConnection(const QString &prefix, const BankSource &source,
                               BankServer::Access serverAccess, BankFile::Access fileAccess)
    : m_server(source.server.has_value())
{
    static std::atomic<int> counter{0};
    m_name = QStringLiteral("%1-%2").arg(prefix).arg(++counter);
    if (m_server)
        BankServer::connect(*source.server, m_name, serverAccess);
    else
        BankFile::connect(source.folder, m_name, BankQuery::kBusyTimeoutMs, fileAccess);
}

BankConnection::~BankConnection()
{
    QSqlDatabase::database(m_name, false).close();
    QSqlDatabase::removeDatabase(m_name);
}
