#pragma once

#include <QList>
#include <QString>

class QSqlQuery;

#include <array>
#include <utility>

// The fields of a question record, in the order of the table and of the editor's grid.
enum class Field { Nomer, Vopros, OtvetA, OtvetB, OtvetC, OtvetD, OtvetE, Otvet };

struct FieldInfo
{
    const char *name;
    int size;           // characters a stored text keeps; 0 for the number
    const char *title;  // the column title in the editor's grid
    int displayWidth;   // the column width, in characters of the grid's font
};

inline constexpr int kFieldCount = 8;

// One row per field, in field order.
inline constexpr std::array<FieldInfo, kFieldCount> kFields{{
    {"Nomer", 0, "Номер вопроса", 16},
    {"Vopros", 200, "Вопрос", 82},
    {"OtvetA", 200, "Ответ А", 240},
    {"OtvetB", 200, "Ответ В", 240},
    {"OtvetC", 200, "Ответ C", 240},
    {"OtvetD", 200, "Ответ D", 240},
    {"OtvetE", 200, "Ответ E", 240},
    {"Otvet", 2, "Правильный ответ", 19},
}};

inline const FieldInfo &fieldInfo(Field field) { return kFields[size_t(field)]; }

// One question of the bank. The number is 0 until the bank has stored the record.
struct QuestionRecord
{
    int nomer = 0;
    std::array<QString, kFieldCount> values; // values[0] is unused: the number lives in nomer

    QString value(Field field) const;
    bool operator==(const QuestionRecord &) const = default;
};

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

// Cuts a text to at most `size` characters without splitting a character in two.
QString cutToCharacters(const QString &text, int size);

// A window's handle on the question bank: the table "Test" in the SQLite file Test.db of a
// folder. It has one current record while open, and may hold one pending record: a new one
// started by append(), or a stored one whose values were changed. Whatever moves to another
// record first stores a pending record if a value of it was changed and drops it if none was.
// Every failing operation throws BankError.
class QuestionBank
{
public:
    static constexpr auto kFileName = "Test.db";

    QuestionBank();
    ~QuestionBank();
    QuestionBank(const QuestionBank &) = delete;
    QuestionBank &operator=(const QuestionBank &) = delete;

    // Creates a new, empty bank file. The programs never do this; the tools and tests do.
    static void createFile(const QString &path);

    // The folder in which open() looks for Test.db. Setting the location the bank already has is
    // no change, also while it is open.
    void setLocation(const QString &folder);
    QString location() const { return m_location; }
    // How long an operation waits for another run's lock before it fails.
    void setBusyTimeout(int milliseconds) { m_busyTimeoutMs = milliseconds; }

    // Opens the bank; the first record becomes current. Opening an open bank changes nothing.
    // Never creates or alters the file: a missing or foreign file is an error.
    void open();
    // Closes the bank, dropping a pending record.
    void close();
    bool isOpen() const;
    QString filePath() const { return m_filePath; }

    int recordCount() const;
    // Moves to the record with the lowest number (or to none, when the table is empty).
    void first();
    // Moves to the record of that number; false, and the current record stays, when none has it.
    bool locate(int nomer);
    bool hasCurrent() const { return m_hasCurrent; }
    const QuestionRecord &current() const { return m_current; }
    QString value(Field field) const;

    // Starts a new, empty record after the last one.
    void append();
    // Sets a field of the current record, cut to the field's size. Makes a stored record pending.
    void setValue(Field field, const QString &text);
    // Stores the pending record; a new one gets its number. The record stays current.
    void post();
    // Drops the pending record; the record that was current before it becomes current again.
    void cancel();
    bool isPending() const { return m_pending != Pending::None; }
    bool isNewRecord() const { return m_pending == Pending::Started; }
    bool isModified() const { return m_modified; }

    // Removes the record of that number, after dropping any pending record.
    void remove(int nomer);

    // What the draw needs: the lowest and highest number, whether a number is taken, and the
    // number at a rank in ascending order. None of them reads the whole table.
    bool hasAtLeast(int count) const;
    std::pair<int, int> numberRange() const;
    bool exists(int nomer) const;
    int numberAtRank(int rank) const;

    // Up to `limit` stored records with numbers above `after`, in ascending order.
    QList<QuestionRecord> recordsAfter(int after, int limit) const;

private:
    enum class Pending { None, Started, Edited };

    void requireOpen() const;
    // Runs a query, waiting while another run holds the bank locked, up to the busy timeout.
    bool exec(QSqlQuery &query, const QString &sql = QString()) const;
    void run(QSqlQuery &query, const QString &what) const;
    void settlePending();
    bool fetchCurrent(const QString &where, int number);
    QString findFile() const;
    void checkStructure();

    QString m_connection;
    QString m_location;
    QString m_filePath;
    QuestionRecord m_current;
    QuestionRecord m_before; // what was current before the pending record, for cancel()
    bool m_hasCurrent = false;
    bool m_hadCurrentBefore = false;
    Pending m_pending = Pending::None;
    bool m_modified = false;
    int m_busyTimeoutMs = -1; // below zero: kBusyTimeoutMs
};
