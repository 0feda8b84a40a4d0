#pragma once

#include <QString>

#include <utility>

// A fault of the bank. Its text is meant for the user: what went wrong, in Russian, with the
// database engine's own words where it gave any.
class BankError
{
public:
    explicit BankError(QString text) : m_text(std::move(text)) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};
