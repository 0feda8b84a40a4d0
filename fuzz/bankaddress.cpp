#include "bankerror.h"
#include "bankserver.h"
#include "fuzzcheck.h"

#include <QRegularExpression>

// A bank's address as test.ini or the bank tool's command line gives it: either a server the
// driver can be handed, names and settings plain, or a refusal that says why. The address as it
// is shown reads back as the same server.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using FuzzCheck::require;
    const QString text = QString::fromUtf8(FuzzCheck::bytesOf(data, size));
    const bool meant = BankServer::isAddress(text);
    BankServer::Address address;
    try {
        address = BankServer::parse(text);
    } catch (const BankError &e) {
        require(!e.text().isEmpty(), "a refused address says why");
        return 0;
    }
    require(meant, "only what is meant as an address is one", text);
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    static const QRegularExpression option(
        QStringLiteral("^(sslmode|sslrootcert|passfile|connect_timeout)=[A-Za-z0-9_./~+-]+$"));
    require(!address.host.isEmpty(), "an address names a host", text);
    require(name.match(address.user).hasMatch() && name.match(address.database).hasMatch(),
            "the user and the database are plain names", text);
    require(address.port >= 0 && address.port <= 65535, "the port is a port", text);
    for (const QString &setting : address.options)
        require(option.match(setting).hasMatch(), "only plain allowed settings pass", setting);

    const QString shown = address.shown();
    try {
        const BankServer::Address again = BankServer::parse(shown);
        require(again.host == address.host && again.port == address.port &&
                    again.user == address.user && again.database == address.database,
                "the shown address names the same server", text + QStringLiteral(" → ") + shown);
    } catch (const BankError &e) {
        require(false, "the shown address reads back", shown + QStringLiteral(": ") + e.text());
    }
    return 0;
}
