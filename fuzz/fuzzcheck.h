#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// What the fuzz targets share: the input as bytes, and a broken promise of a reader reported as
// a crash, so that libFuzzer keeps the input that broke it.
namespace FuzzCheck {

inline QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

inline void require(bool holds, const char *promise, const QString &detail = QString())
{
    if (holds)
        return;
    std::fprintf(stderr, "Broken promise: %s\n%s\n", promise, qUtf8Printable(detail));
    std::abort();
}

} // namespace FuzzCheck
