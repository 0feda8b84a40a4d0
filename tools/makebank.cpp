// makebank: builds a question bank file from its text source.
//
//   makebank SOURCE.txt FOLDER
//
// The source holds one block of lines per question, blocks separated by blank lines:
//   Q: the question      A: B: C: D: the four options      =: the letter of the right one
// Lines starting with # are comments. FOLDER/Test.db is replaced when it exists.
#include "bankfile.h"
#include "questionbank.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

struct Block
{
    int line = 0;
    QString question, a, b, c, d, answer;
};

QString check(const Block &q)
{
    if (q.question.isEmpty() || q.a.isEmpty() || q.b.isEmpty() || q.c.isEmpty() || q.d.isEmpty())
        return QStringLiteral("question or option missing");
    static const QStringList letters{"A", "B", "C", "D"};
    if (!letters.contains(q.answer))
        return QStringLiteral("the answer must be one Latin capital A, B, C or D");
    for (const QString &text : {q.question, q.a, q.b, q.c, q.d}) {
        if (cutToCharacters(text, 200) != text)
            return QStringLiteral("a text is longer than 200 characters");
    }
    return QString();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: makebank SOURCE.txt FOLDER\n");
        return 2;
    }
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "makebank: cannot read %s\n", argv[1]);
        return 1;
    }

    QList<Block> blocks;
    Block current;
    bool open = false;
    int lineNo = 0;
    QTextStream in(&source);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++lineNo;
        if (line.startsWith(QLatin1Char('#')))
            continue;
        if (line.trimmed().isEmpty()) {
            if (open)
                blocks.append(current);
            open = false;
            continue;
        }
        if (!open) {
            current = Block{lineNo, {}, {}, {}, {}, {}, {}};
            open = true;
        }
        const QString key = line.left(2);
        const QString value = line.mid(2).trimmed();
        QString *slot = key == "Q:"   ? &current.question
                        : key == "A:" ? &current.a
                        : key == "B:" ? &current.b
                        : key == "C:" ? &current.c
                        : key == "D:" ? &current.d
                        : key == "=:" ? &current.answer
                                      : nullptr;
        if (!slot) {
            std::fprintf(stderr, "%s:%d: unknown line\n", argv[1], lineNo);
            return 1;
        }
        *slot = value;
    }
    if (open)
        blocks.append(current);

    for (const Block &q : blocks) {
        const QString problem = check(q);
        if (!problem.isEmpty()) {
            std::fprintf(stderr, "%s:%d: %s\n", argv[1], q.line, qPrintable(problem));
            return 1;
        }
    }

    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString output = QDir(folder).filePath(QLatin1String(BankFile::kFileName));
    QFile::remove(output);
    try {
        BankFile::create(output);
        QuestionBank bank;
        bank.setLocation(folder);
        bank.open();
        for (const Block &q : blocks) {
            bank.append();
            bank.setValue(Field::Vopros, q.question);
            bank.setValue(Field::OtvetA, q.a);
            bank.setValue(Field::OtvetB, q.b);
            bank.setValue(Field::OtvetC, q.c);
            bank.setValue(Field::OtvetD, q.d);
            bank.setValue(Field::Otvet, q.answer);
            bank.post();
        }
    } catch (const BankError &e) {
        std::fprintf(stderr, "makebank: %s\n", qPrintable(e.text()));
        return 1;
    }
    std::printf("makebank: %d questions written to %s\n", int(blocks.size()), qPrintable(output));
    return 0;
}
