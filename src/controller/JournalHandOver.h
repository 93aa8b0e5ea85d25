// The hand-over of a journalled record to the objects of the other side. A
// received record stays in its object's receive journal until every copy
// routed from it has left the send queue of the object it went to for that
// object's driver: a kill while a copy still waits there puts the record
// back after the restart instead of losing it. While a record is handed
// over, a scope names it; the send road of the other side counts its copies
// and reports each one it hands to its driver. A record routed to several
// objects that goes again goes only to those that did not take it yet.
#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include <functional>

namespace qor {

class QOR5Form;

class JournalHandOver
{
public:
    // The journalled record that is being handed over.
    struct Token
    {
        QPointer<QOR5Form> owner;
        qint64 id = 0;
        QString dest; // the object the copy went to
    };

    // Names the record for as long as it lives; nests.
    class Scope
    {
    public:
        Scope(QOR5Form &owner, qint64 id);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;
        // Copies queued on the other side while the scope lived.
        int copies() const { return m_copies; }
        // Copies the other side refused because its link was down.
        int refused() const { return m_refused; }

    private:
        Token m_token;
        QSet<QString> m_taken;
        int m_copies = 0;
        int m_refused = 0;
        Scope *m_outer;
        friend class JournalHandOver;
    };

    // A send road of the object dest queued a routed record (its text as
    // queued): it belongs to the record being handed over, if one is.
    void Queued(const QString &xml, const QString &dest);
    // Whether the object dest took its copy of the record being handed over
    // when it went before: it is not given another.
    static bool TakenAlready(const QString &dest);
    // A send road refused a routed record because its link was down: the
    // record being handed over, if one is, is not handed on by it.
    static void Refused();
    // The copy of a queued record that goes to the driver now, taken before
    // the driver runs: a link that falls inside the send forgets the copies
    // still queued, not the one under way.
    Token Take(const QString &xml);
    // The copy of a queued record that leaves the queue without going to
    // the driver. waiting counts the queue's entries of that text that
    // wait (this one among them): an entry put back to wait after its send
    // had its copy taken then, so none is taken for it.
    Token TakeUnsent(const QString &xml, int waiting);
    // The driver took the copy (handedOn): its owner is told. Otherwise (its
    // send failed or raised) the record stays in its owner's journal and goes
    // again when that link is alive again.
    static void Settle(const Token &copy, bool handedOn);
    // Whether an older record of the copy's journal did not get through to
    // the same object and waits to go there again: the copy waits too,
    // behind it, instead of overtaking it.
    static bool BehindOneNotThrough(const Token &copy);
    // The copy goes to the driver now: its owner strikes the record out
    // ahead when this is its last copy, before the peer can have it.
    static void Handing(const Token &copy);
    // A record of the link protocol (a name beginning "Link", or a
    // "Schema"): its peer sends it again at every link, and the other side
    // keeps what it needs of it to send again itself, so the journal never
    // holds one for the next link. An old one put back would come after the
    // fresher one of the new link and overwrite it.
    static bool IsLinkRecord(const QString &name);
    // Whether a driver's send-result word tells that the record got
    // through. Failed are the transport's (0x1), the framing's (NAK 0x2,
    // ENQ 0x4, any other 0x8) and the driver's own bits (refused in its link
    // state 0x10, failed 0x40); a record the driver keeps to send later
    // (0x20) and an acknowledgement written on the way (0x100) are sent.
    static bool Delivered(qint32 sendResult);
    // The transport went: copies beyond the entries still waiting in the
    // queue (waiting counts those of a text) left it without reaching the
    // driver, and are settled as not handed on, so their records go again
    // at their owners' next link. Those still queued are settled when they
    // are sent.
    void SettleUnqueued(const std::function<int(const QString &)> &waiting);
    bool isEmpty() const { return m_waiting.isEmpty(); }

private:
    QHash<QString, QList<Token>> m_waiting;
};

} // namespace qor
