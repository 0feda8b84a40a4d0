#pragma once

#include <QString>
#include <QStringList>

// The task's own texts, spelled here apart from the program so that the tests check them. The
// letters before 1 and 10 are Cyrillic, written by code so that a Latin look-alike cannot slip in.
namespace TaskTexts {

const QString kSuffix = QStringLiteral(",00  тенге");
const QString kIncomplete = QStringLiteral("Не все поля заполнены");
const QString kFinal = QStringLiteral("Нажмите Далее");

inline QString instruction1()
{
    return QString::fromUtf16(u"Введите список специальностей умиверситета в ячейки \u0410"
                              u"1 по \u0410"
                              u"10\nи нажмите Далее");
}

inline QString instruction2()
{
    return QString::fromUtf16(u"Теперь напротив специальности в ячейках \u0412"
                              u"1-\u0412"
                              u"10 введите сумму оплаты за обучение,нажмите кнопку денежного "
                              u"формата");
}

// "B1=1000" entries with the suffix behind each text.
inline QStringList withSuffix(const QStringList &entries)
{
    QStringList result;
    for (const QString &entry : entries)
        result << entry + kSuffix;
    return result;
}

} // namespace TaskTexts
