// The one rule of a complete and valid question, as the editor, its grid and the importers use it.
#include "questionrecord.h"

#include <QTest>

// Checks that questionFaults, which judges a whole record, and fieldFault, which judges one value,
// agree on what makes a question valid. The table-driven test starts from a complete record,
// overwrites one field per row and expects either no fault or exactly one. A second test breaks
// several fields at once to pin the order of the list. The metatype declaration lets lists of
// faults travel through the test's data table.
Q_DECLARE_METATYPE(QList<RecordFault>)

namespace {

// The faultless base for each row. OtvetE stays unset because the rule allows a question without a
// fifth option; a fault in this record would show up in every row and hide which field caused it.
QuestionRecord complete()
{
    QuestionRecord record;
    record.setValue(Field::Vopros, QStringLiteral("Что вычисляет СУММ?"));
    record.setValue(Field::OtvetA, QStringLiteral("Сумму"));
    record.setValue(Field::OtvetB, QStringLiteral("Среднее"));
    record.setValue(Field::OtvetC, QStringLiteral("Наибольшее"));
    record.setValue(Field::OtvetD, QStringLiteral("Количество"));
    record.setValue(Field::Otvet, QStringLiteral("A"));
    return record;
}

} // namespace

class TestQuestionRecord : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before faults() and then calls faults() once per row. Column names and
    // types must match the QFETCH lines there.
    void faults_data()
    {
        QTest::addColumn<Field>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QList<RecordFault>>("faults");
        const QString full = QString(200, u'ж');
        // A character outside the basic plane counts once, as the bank's field keeps it.
        const QString fullOfPairs = QString::fromUtf8("😀").repeated(200);
        QTest::newRow("complete") << Field::Vopros << QStringLiteral("Вопрос")
                                  << QList<RecordFault>();
        QTest::newRow("question of 200 characters")
            << Field::Vopros << full << QList<RecordFault>();
        // Each emoji is a surrogate pair, so this text holds 400 QChars but only 200 characters; a
        // limit taken from QString::size() would wrongly refuse it.
        QTest::newRow("option of 200 characters outside the basic plane")
            << Field::OtvetC << fullOfPairs << QList<RecordFault>();
        QTest::newRow("fifth option empty") << Field::OtvetE << QString() << QList<RecordFault>();
        QTest::newRow("every right letter: D")
            << Field::Otvet << QStringLiteral("D") << QList<RecordFault>();
        QTest::newRow("question empty")
            << Field::Vopros << QString() << QList<RecordFault>{{Field::Vopros, Fault::Empty}};
        // Whitespace alone counts as empty, line breaks and tabs included.
        QTest::newRow("question of spaces and line breaks")
            << Field::Vopros << QStringLiteral(" \n\t ")
            << QList<RecordFault>{{Field::Vopros, Fault::Empty}};
        QTest::newRow("option B empty")
            << Field::OtvetB << QString() << QList<RecordFault>{{Field::OtvetB, Fault::Empty}};
        QTest::newRow("option D blank") << Field::OtvetD << QStringLiteral("  ")
                                        << QList<RecordFault>{{Field::OtvetD, Fault::Empty}};
        QTest::newRow("question of 201 characters")
            << Field::Vopros << full + u'ж' << QList<RecordFault>{{Field::Vopros, Fault::TooLong}};
        QTest::newRow("option A of 201 characters outside the basic plane")
            << Field::OtvetA << fullOfPairs + QString::fromUtf8("😀")
            << QList<RecordFault>{{Field::OtvetA, Fault::TooLong}};
        QTest::newRow("no right letter")
            << Field::Otvet << QString() << QList<RecordFault>{{Field::Otvet, Fault::Empty}};
        // A fifth option may exist, yet E is never accepted as the right answer.
        QTest::newRow("right letter E") << Field::Otvet << QStringLiteral("E")
                                        << QList<RecordFault>{{Field::Otvet, Fault::NotALetter}};
        QTest::newRow("right letter in lower case")
            << Field::Otvet << QStringLiteral("b")
            << QList<RecordFault>{{Field::Otvet, Fault::NotALetter}};
        // This letter only looks like the Latin C. The grid is expected to turn such look-alikes
        // and small letters into Latin capitals before storing; the rule itself converts nothing.
        QTest::newRow("right letter Cyrillic")
            << Field::Otvet << QStringLiteral("С")
            << QList<RecordFault>{{Field::Otvet, Fault::NotALetter}};
        // The letter is not trimmed before it is judged.
        QTest::newRow("right letter with a space")
            << Field::Otvet << QStringLiteral("A ")
            << QList<RecordFault>{{Field::Otvet, Fault::NotALetter}};
        QTest::newRow("two right letters") << Field::Otvet << QStringLiteral("AB")
                                           << QList<RecordFault>{{Field::Otvet, Fault::NotALetter}};
    }

    // One field of a complete question changed: the rule names that field's fault and only it.
    void faults()
    {
        QFETCH(Field, field);
        QFETCH(QString, value);
        QFETCH(QList<RecordFault>, faults);
        QuestionRecord record = complete();
        record.setValue(field, value);
        QCOMPARE(questionFaults(record), faults);
        // first() is reached only for a non-empty list, and one entry is enough since a row
        // changes one field.
        QCOMPARE(fieldFault(field, value),
                 faults.isEmpty() ? std::nullopt : std::optional(faults.first().fault));
    }

    // Every fault is told, in field order; the number never counts.
    void everyFaultInFieldOrder()
    {
        QuestionRecord record;
        record.nomer = -5;
        record.setValue(Field::OtvetB, QString(201, u'x'));
        record.setValue(Field::Otvet, QStringLiteral("Z"));
        // OtvetE is unset too but absent here, as it may be empty.
        const QList<RecordFault> expected{
            {Field::Vopros, Fault::Empty},   {Field::OtvetA, Fault::Empty},
            {Field::OtvetB, Fault::TooLong}, {Field::OtvetC, Fault::Empty},
            {Field::OtvetD, Fault::Empty},   {Field::Otvet, Fault::NotALetter}};
        QCOMPARE(questionFaults(record), expected);
    }
};

QTEST_GUILESS_MAIN(TestQuestionRecord)

#include "tst_questionrecord.moc"
