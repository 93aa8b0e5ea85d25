// The hand-over of a journalled record to the objects of the other side. A
// received record stays in its object's receive journal until every copy
// routed from it has left the send queue of the object it went to for that
// object's driver: a kill while a copy still waits there puts the record
// back after the restart instead of losing it. While a record is handed
// over, a scope names it; the send road of the other side counts its copies
// and reports each one it hands to its driver.
#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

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
        int m_copies = 0;
        int m_refused = 0;
        Scope *m_outer;
        friend class JournalHandOver;
    };

    // A send road queued a routed record (its text as queued): it belongs
    // to the record being handed over, if one is.
    void Queued(const QString &xml);
    // A send road refused a routed record because its link was down: the
    // record being handed over, if one is, is not handed on by it.
    static void Refused();
    // The send road handed a record to its driver: its owner is told.
    void HandedOn(const QString &xml);
    // Copies still waiting are forgotten (the queue was dropped): their
    // records stay in their journals.
    void Clear() { m_waiting.clear(); }
    bool isEmpty() const { return m_waiting.isEmpty(); }

private:
    QHash<QString, QList<Token>> m_waiting;
};

} // namespace qor
