#pragma once

#include "adminpassword.h"
#include "bankerror.h"

#include <QByteArray>
#include <QString>

#include <functional>

// What a test asks of an operation that throws BankError on failure: whether it succeeded, with
// the error's text in *error when it did not.
inline bool succeeds(const std::function<void()> &operation, QString *error = nullptr)
{
    try {
        operation();
        return true;
    } catch (const BankError &e) {
        if (error)
            *error = e.text();
        return false;
    }
}

// The administrator password's hash as the settings file holds it, or the error that reading it
// threw.
struct Loaded
{
    QByteArray hash;
    QString error;
};

inline Loaded loaded(const QString &settingsPath)
{
    Loaded result;
    succeeds([&] { result.hash = AdminPassword::load(settingsPath); }, &result.error);
    return result;
}
