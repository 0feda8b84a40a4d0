#pragma once

#include "htmltext.h"
#include "questionrecord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QIODevice;

// Question files of other systems: Moodle's GIFT, Aiken and Moodle XML, and a CSV table that a
// spreadsheet program opens. Reading takes only the questions the course can ask (a question and
// exactly four options, one of them right, each at most 200 characters) and says why it left out
// each of the others; what is written reads back as the same questions.
namespace BankFormats {

enum class Format { Gift, Aiken, MoodleXml, Csv };

// The name on the command line: gift, aiken, xml or csv.
QString nameOf(Format format);
std::optional<Format> named(const QString &name);
// The extensions a file of the format is known by, lower case, without the dot, the usual one
// first: gift and txt, aiken and txt, xml, csv.
QStringList extensionsOf(Format format);
// The format a file's extension names: .gift, .aiken, .xml, .csv; a .txt is Aiken when a line of
// it starts with ANSWER:, else GIFT. Nothing for any other extension.
std::optional<Format> ofFile(const QString &fileName, const QByteArray &bytes);
// The same for a file open on a seekable device, which is left where it stood.
std::optional<Format> ofFile(const QString &fileName, QIODevice *device);

// Why a question of the file was left out, at the line (from 1) where it starts, or where the
// fault is when that tells more.
struct Problem
{
    int line = 0;
    QString reason;
    bool operator==(const Problem &) const = default;
};

struct Reading
{
    // In the file's order, numbered 0; Otvet is the right option's Latin capital letter.
    QList<QuestionRecord> questions;
    QList<Problem> problems;
};

// Takes what a reader finds, one question or problem at a time, in the file's order.
class Sink
{
public:
    virtual ~Sink() = default;
    virtual void question(const QuestionRecord &record) = 0;
    virtual void problem(const Problem &problem) = 0;
};

// Reads the file on the device, open for reading, from where it stands, handing each question
// to the sink as soon as it is read: however long the file, what is held is about one question.
// A file that is no question file at all (empty, UTF-16, not XML) is one problem.
void read(Format format, QIODevice *device, Sink &sink);
// The same for a file already read, everything found kept together.
Reading read(Format format, const QByteArray &bytes);

// Why a stored record cannot be written as a question of the files; empty when it can.
QString unfit(const QuestionRecord &record);

// Writes records, which must fit, one by one, so that a large bank needs little memory.
// Line breaks are written as the format keeps them; Aiken keeps none (see aikenLine).
class Writer
{
public:
    Writer(Format format, QIODevice *device);
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    void add(const QuestionRecord &record);
    // Writes what closes the file; nothing may be added after.
    void finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

QByteArray write(Format format, const QList<QuestionRecord> &records);

} // namespace BankFormats
