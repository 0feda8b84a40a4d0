#pragma once

#include "formatreading.h"

#include <QXmlStreamWriter>

class QIODevice;

// Moodle XML: a <quiz> of <question> elements; only multichoice ones with one right answer
// are the course's.
namespace BankFormats {

void readXml(QIODevice *device, Collector &out);
// The start and end of a quiz, and a question between them.
void startXmlQuiz(QXmlStreamWriter &xml, QIODevice *device);
void writeXmlQuestion(QXmlStreamWriter &xml, const QString &title, const QString &text,
                      const QStringList &options, int right);
void finishXmlQuiz(QXmlStreamWriter &xml);

} // namespace BankFormats
