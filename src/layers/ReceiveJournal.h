// The receive journal of a link object whose records are kept for the
// link's return (a peer that does not send a record again once it was
// acknowledged): every record the framing took in (and so acknowledged to
// its peer) is written here, and synced, before it waits in the object's
// receive queue, and struck out once it was handed on, i.e. once every
// copy routed from it left the other side's send queue for its driver. Records still in the journal when the program was killed,
// or when the link fell before their turn, are put back into the queue when
// the link is alive again, so an acknowledged record is never lost with
// the process's memory.
//
// The file lies beside the configuration ("<configuration>_<ObjName>.RQJ"),
// is owner-only, and keeps each record enciphered under the configuration
// protection, as the record buffer does. It only grows by appending (one
// write per change, so a kill leaves at most a torn last line, which is
// skipped), is emptied whenever nothing is left in it, and exists only
// while it holds records or its object is running. Answers the program made
// itself for the peer are kept in it as entries of their own kind.
#pragma once

#include <QFile>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

namespace qor {

// A receive-queue reference carries the record's journal number after
// its own reference ("Parsed|J12", "|J12"); these read it back.
QString JournalRef(const QString &ref, qint64 id);
qint64 JournalIdOf(const QString &queueRef);
// The reference without its journal number.
QString JournalBaseRef(const QString &queueRef);

class ReceiveJournal
{
public:
    ReceiveJournal() = default;
    ~ReceiveJournal();
    ReceiveJournal(const ReceiveJournal &) = delete;
    ReceiveJournal &operator=(const ReceiveJournal &) = delete;

    // The file of an object.
    static QString FileName(const QString &confFile, const QString &objName);

    // Binds the journal to its file and reads what an earlier run left in
    // it; those records wait to be put back. False and the reason when the
    // file cannot be used: the object then runs without a journal. A line
    // that does not read (a torn last line) is left out and counted in
    // skipped. The file is created with the first record.
    bool Open(const QString &fileName, QString *why = nullptr, int *skipped = nullptr);
    // Closes the file; an empty one is removed.
    void Close();
    bool isOpen() const { return m_bound; }
    QString fileName() const { return m_file.fileName(); }

    // Writes the record and syncs it to the disk; its number, or 0 when no
    // journal is open or the write failed (why then says so).
    qint64 Keep(const QString &record, QString *why = nullptr);
    // The same for an answer the program made itself for its peer, kept
    // with the received records and told apart from them by its entry's
    // kind, whatever its text begins with.
    qint64 KeepOwnAnswer(const QString &answer, QString *why = nullptr);
    bool IsOwnAnswer(qint64 id) const { return m_ownAnswers.contains(id); }
    // The record was handed on: struck out.
    void Drop(qint64 id);
    // The record's last copy goes to its driver now: it is struck out of the
    // file before its bytes can reach the peer, so that a kill once the peer
    // has it never puts it back to go a second time. It stays in memory until
    // Drop, or Restore when the driver did not take it.
    void Strike(qint64 id);
    // A record struck out ahead whose copy did not go: written again, synced.
    void Restore(qint64 id);
    // The record stays in the journal but left the queue: it is put back
    // with the others at the next TakeWaiting.
    void Park(qint64 id);
    // One destination of a record routed to several took its copy: when
    // the record goes again, only those that did not get it yet.
    void Taken(qint64 id, const QString &dest);
    QSet<QString> TakenBy(qint64 id) const { return m_taken.value(id); }

    // The records to put back into the queue (left by an earlier run or
    // parked), in the order they came in; they count as queued again.
    QList<QPair<qint64, QString>> TakeWaiting();

    // Whether the record came back into the queue through TakeWaiting: it
    // is the same record taken in before, not a repetition by its peer.
    bool WasPutBack(qint64 id) const { return m_putBack.contains(id); }

    // Records the journal still holds (queued or waiting).
    int count() const { return int(m_records.size()); }
    int waiting() const { return int(m_waiting.size()); }

private:
    bool openFile(QString *why);
    bool writeLine(const QByteArray &line, bool sync, QString *why);
    qint64 keep(const QString &text, bool ownAnswer, QString *why);
    static QByteArray recordLine(qint64 id, const QString &text, bool ownAnswer);
    QByteArray entryLines(qint64 id) const;

    QFile m_file;
    bool m_bound = false;
    QMap<qint64, QString> m_records; // by number, i.e. in arrival order
    QSet<qint64> m_waiting;
    QSet<qint64> m_putBack;
    QSet<qint64> m_struck; // struck out in the file ahead of their Drop
    QSet<qint64> m_ownAnswers;
    QMap<qint64, QSet<QString>> m_taken;
    qint64 m_next = 1;
};

} // namespace qor
