#pragma once

#include "bankerror.h"
#include "bankquery.h"
#include "bankreader.h"
#include "banksource.h"
#include "questionrecord.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// A window's handle on the question bank: the table "Test" in the file Test.db of a folder, or on
// the server that test.ini in that folder names (see BankSource). It
// has one current record while open, and may hold one pending record: a new one started by
// append(), or a stored one whose values were changed. Whatever moves to another record first
// settles a pending record: stores it if a value of it was changed and drops it if none was.
// Reading without the cursor is its reader's. Every failing operation throws BankError.
class QuestionBank
{
public:
    // What settling a pending record did.
    enum class Settled { Nothing, StoredNew, StoredChange, DroppedNew, DroppedChange };

    QuestionBank();
    ~QuestionBank();
    QuestionBank(const QuestionBank &) = delete;
    QuestionBank &operator=(const QuestionBank &) = delete;

    // The folder in which open() looks for Test.db. Setting the location the bank already has is
    // no change, also while it is open.
    void setLocation(const QString &folder) { m_location = folder; }
    QString location() const { return m_location; }
    // How long an operation waits for another run's lock before it fails.
    void setBusyTimeout(int milliseconds) { m_busyTimeoutMs = milliseconds; }
    // A bank opened for reading only needs no right to write the file or its folder; every
    // change to it fails. On a server it is read through the teacher's address where this
    // computer has one: a student's may only sit the test (see Exam).
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // What a record must be to be stored: the rule gives the reason to refuse it, or nothing.
    using StoreRule = std::function<QString(const QuestionRecord &)>;
    void setStoreRule(StoreRule rule) { m_storeRule = std::move(rule); }
    // Texts of the current record and of recordsAfter() are read only up to that many
    // characters (0, the default: whole), so that a window that shows and stores no more need
    // not read a text of megabytes that another program wrote; a file whose rows SQLite does
    // not find by their number has its texts read whole. The limit must exceed what any field
    // keeps: a text cut here is then never taken for one the window stored. Takes effect at
    // open(); record() always reads whole texts.
    void setTextLimit(int characters);

    // Opens the bank; the first record becomes current. Opening an open bank changes nothing.
    // Never creates or alters the file: a missing or foreign file is an error.
    void open();
    // Closes the bank, dropping a pending record.
    void close();
    bool isOpen() const;

    int recordCount() const;
    // Moves to the record with the lowest number (or to none, when the table is empty).
    void first();
    // Moves to the record of that number; false, and the current record stays, when none has it.
    bool locate(qint64 nomer);
    bool hasCurrent() const { return m_hasCurrent; }
    const QuestionRecord &current() const { return m_current; }
    QString value(Field field) const;

    // Starts a new, empty record after the last one.
    void append();
    // Sets a field of the current record, cut to the field's size. Makes a stored record pending.
    void setValue(Field field, const QString &text);
    // Stores the pending record; a new one gets its number. The record stays current. Of a
    // stored record only the fields changed here are written, so that what another run stored
    // in the others since stays.
    void post();
    // Drops the pending record; the record that was current before it becomes current again.
    void cancel();
    // Stores the pending record if a value of it was changed, drops it if none was.
    Settled settle();
    bool isPending() const { return m_pending != Pending::None; }
    bool isNewRecord() const { return m_pending == Pending::Started; }
    bool isModified() const { return m_modified; }

    // Removes the record of that number, after dropping any pending record.
    void remove(qint64 nomer);

    // The records read without moving the cursor: the draw's, the grid's pages, a record by its
    // number. Throws BankError while the bank is closed.
    const BankReader &reader() const;

private:
    enum class Pending { None, Started, Edited };

    void requireOpen() const;
    // How this handle connects to a bank on a server.
    BankServer::Access serverAccess() const;
    bool isServer() const { return m_connection && m_connection->isServer(); }
    bool fetchCurrent(const QString &where, qint64 number);

    // Set while the bank is open.
    std::unique_ptr<BankConnection> m_connection;
    std::optional<BankReader> m_reader;
    QString m_location;
    QuestionRecord m_current;
    // What was current before the pending record, for cancel().
    QuestionRecord m_before;
    bool m_hasCurrent = false;
    bool m_hadCurrentBefore = false;
    Pending m_pending = Pending::None;
    bool m_modified = false;
    // The fields of a changed stored record that were set here.
    std::array<bool, kFieldCount> m_changed{};
    bool m_readOnly = false;
    int m_textLimit = 0;
    StoreRule m_storeRule;
    int m_busyTimeoutMs = BankQuery::kBusyTimeoutMs;
};
