/*
 * Reads raw bytes as a settings file in two passes, first each line for its key, then the whole
 * text for four known keys. What is found under the bank keys goes on to BankServer::parse.
 */
#include "bankerror.h"
#include "bankserver.h"
#include "fuzzcheck.h"
#include "settingsfile.h"

// test.ini as the programs read it: each key they look for, and the bank's addresses in it read
// as the test program reads them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using FuzzCheck::require;
    const QByteArray bytes = FuzzCheck::bytesOf(data, size);
    for (const QByteArray &line : bytes.split('\n')) {
        const QByteArray key = SettingsFile::keyOf(line);
        require(key == key.trimmed() && !key.contains('\n'), "a key comes trimmed");
    }
    for (const char *key : {"Bank", "BankWriter", "AdminPassword", "Journal"}) {
        const std::optional<QByteArray> value = SettingsFile::value(bytes, key);
        if (!value)
            continue;
        require(!value->contains('\n') && bytes.contains(*value),
                "a value is a part of one line of the file");
        const QString text = QString::fromUtf8(*value);
        // BankWriter starts with Bank too, so both are read as addresses, unless empty.
        if (!QByteArray(key).startsWith("Bank") || text.isEmpty())
            continue;
        // A BankError is a proper answer to a bad address, provided it has a text.
        try {
            const BankServer::Address address = BankServer::parse(text);
            require(!address.host.isEmpty(), "a server's address names a host");
        } catch (const BankError &e) {
            require(!e.text().isEmpty(), "a refused address says why");
        }
    }
    return 0;
}
