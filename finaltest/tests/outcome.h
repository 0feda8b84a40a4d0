#pragma once

#include "bankerror.h"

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
