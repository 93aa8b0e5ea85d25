// The fault rig: the built qor5 program between a scripted Kova PMS and a
// scripted Kova device over loopback TCP, with faults put in while records
// flow (peers that vanish mid-record, a device that goes quiet, records cut
// into pieces, a flapping link, the program killed and started again, a full
// log folder) and books kept of every record: what each side sent, what the
// program acknowledged, what reached the other side and how often.
#pragma once

#include "program/KovaPeers.h"
#include "program/ProgramTestKit.h"

#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <memory>

namespace qortest {

// What one way of records came to. A record is known by its own number
// (the guest number of a PMS record, the posting number of a posting).
struct RecordBooks
{
    QString way;
    QStringList sent;              // in the order first sent
    QMap<QString, int> delivered;  // times the other side received it
    QStringList arrived;           // in the order first received by the other side
    QMap<QString, QString> answer; // the status of the acknowledgement, when one came
    QMap<QString, int> answers;    // acknowledgements received

    void markSent(const QString &id)
    {
        if (!sent.contains(id))
            sent << id;
    }
    int acknowledged() const { return int(answer.size()); }
    int answeredFailed() const;
    int deliveredOnce() const;
    // Acknowledged as done but never received by the other side.
    QStringList lost() const;
    // Received more than once, or acknowledged more than once.
    QStringList doubled() const;
    // Sent but never answered, neither as done nor as failed.
    QStringList unanswered() const;
};

// The PMS of the books: it answers every posting with "OK".
class BooksPms : public KovaPmsPeer
{
public:
    explicit BooksPms(RecordBooks &postings) : m_postings(postings) {}
    bool answering = true;
    QString idTag = QStringLiteral("P#"); // the field that numbers a posting
    // The answers kept back while it was not answering, sent now.
    void answerHeld();

protected:
    void answer(const QString &record) override;

private:
    void answerPosting(const QString &record);

    RecordBooks &m_postings;
    QStringList m_held;
};

// The device of the books: it counts the PMS records it receives and the
// answers to its postings; a quiet device reads nothing.
class BooksDevice : public KovaDevicePeer
{
public:
    BooksDevice(RecordBooks &guests, RecordBooks &postings) : m_guests(guests), m_postings(postings) {}

protected:
    void answer(const QString &record) override;

private:
    RecordBooks &m_guests;
    RecordBooks &m_postings;
};

class FaultRig
{
public:
    explicit FaultRig(quint32 seed);
    ~FaultRig();

    bool valid() const { return m_valid; }
    QString configPath() const { return m_conf; }
    QString logFolder() const;

    // The program started on the configuration (again after a kill).
    bool startProgram();
    // SIGKILL, waits for the end.
    void killProgram();
    // SIGTERM with both peers served; the exit code.
    int stopProgram();
    bool running() const;
    // The process id of the running program.
    qint64 programPid() const { return m_qor5 ? m_qor5->process().processId() : 0; }

    // Both links from connect to alive; false with the reason added as a
    // test failure.
    bool bringUp(int ms = 90000);
    // Both links down (the peers gone), and the program's objects built
    // again, ready for the peers.
    bool waitRebuilt(int ms = 60000);

    // Serves both peers for ms.
    void pump(int ms);

    // A guest record of the PMS with a number of its own.
    QString guestRecord(const QString &id) const;
    // A posting of the device.
    QString postingRecord(const QString &id) const;

    // PMS records, each cut once at the next byte boundary, until every
    // boundary of the record was used; waits for them at the device.
    void splitAtEveryBoundary(int count);
    // One record, one byte a segment.
    void sendByteByByte();
    // Sends a guest record and waits until the device has it.
    bool passGuest(const QString &id, int ms = 10000);
    // Sends a posting and waits for its answer.
    bool passPosting(const QString &id, int ms = 10000);
    // Postings not answered yet, sent again as a terminal does after it
    // lost its answer; waits for the answers.
    void repostUnanswered(int ms = 15000);
    // Half of a guest record, and the PMS is gone.
    void pmsClosesMidRecord();
    // The device reads nothing for ms while the PMS sends n guest records,
    // then reads again (the late answers).
    void deviceQuiet(int ms, int n);
    // The PMS's connection opened and dropped times times while the device
    // posts.
    void flapPmsLink(int times);
    // A burst of postings, the program killed somewhere inside it.
    void killInPostingBurst(int n);

    // The checks after a run: every acknowledged record reached the other
    // side once or was answered as failed, none twice, the configuration
    // as it was after the first start, the logs readable. Test failures.
    void checkBooks();
    // The table of the run.
    QString table() const;

    RecordBooks guests;
    RecordBooks postings;
    BooksPms pms{postings};
    BooksDevice device{guests, postings};
    QRandomGenerator random;

    QString tail(int n) const;
    // The table of some ways of records.
    static QString Table(std::initializer_list<const RecordBooks *> ways);
    // A record number not used before in this run.
    QString nextId() { return QString::number(++m_next); }

private:
    QString waitLine(const QRegularExpression &rx, int ms);

    QTemporaryDir m_dir;
    QString m_conf;
    QByteArray m_confAfterStart;
    quint16 m_pmsPort = 0;
    quint16 m_devicePort = 0;
    std::unique_ptr<Qor5Process> m_qor5;
    QStringList m_allLines;
    int m_starts = 0;
    int m_next = 0;
    bool m_valid = false;
};

} // namespace qortest
