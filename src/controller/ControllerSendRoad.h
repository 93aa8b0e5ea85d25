// The link controller's send road: Send prepares an action document, treats
// the link records and the PMS configuration, gates it by the link state,
// gives a request its time-out and queues it; the send queue's handlers hand
// the records to the driver in priority order, wait on single-threaded
// links, and answer requests that time out with a local unsuccessful reply.
// It works on its controller's send queue and driver.
#pragma once

#include "controller/JournalHandOver.h"
#include "core/Variant.h"

#include <QPointer>
#include <QString>
#include <memory>

namespace qor {

class ActionRecord;
class QOR5Form;
class XmlDocClass;

class ControllerSendRoad
{
public:
    explicit ControllerSendRoad(QOR5Form &owner);
    ~ControllerSendRoad();

    // A record into the send road; errors go to the object's error object.
    void Send(const QString &psXmlRec, qint32 piPriority);
    // The same for a record the other side holds as a document: it is read
    // in place when the road only reads it, and copied when it may change
    // it. The document's current item may move to its root.
    void Send(XmlDocClass &poXml, qint32 piPriority);
    // The send queue's handlers: the next record to the driver, and a
    // request whose time-out expired in the given state (1 waiting, 2 with
    // the driver, 4 waiting for its reply).
    void IsActive();
    void ReqTimeOut(const Variant &poQueueObj, double ptStartTime, const Variant &psActRef, qint32 piState);
    // Puts a document into the send queue, with its masked form when the
    // monitor masks.
    void QueueRecord(XmlDocClass &poXml, qint32 piPriority, const Variant &vTimeOut);
    // Shows the number of records in the send queue.
    void ShowSendCount();
    // The transport went: routed copies of journalled records that are no
    // longer in the send queue, and never reached the driver, go back to
    // the journals they came from, to be sent at the next link.
    void SettleLostJournalCopies();
    // An answer the program makes itself for this object's device: on a
    // link whose records are journalled it is kept in this object's
    // journal until it went to the driver, so one that cannot go (the link
    // ends first) goes at the next link, also after a rebuild.
    void SendOwnAnswer(const QString &xml);
    // The same for an answer that the journal put back (id its number).
    void SendOwnAnswer(const QString &xml, qint64 id);
    // Whether the link description declares the answer's schema in the
    // direction given ("_I" into the program, "_O" out of it).
    bool AnswerSchemaKnown(const QString &answerName, const QString &direction = QStringLiteral("_I")) const;

private:
    void sendRecord(const QString &psXmlRec, qint32 piPriority);
    bool takesAsItIs(XmlDocClass &poXml, qint32 piPriority, QString &name) const;
    void queueDocument(XmlDocClass &doc, const QString &name, qint32 piPriority);
    bool prepareLinkDescription();
    bool prepareSchema();
    void prepareLinkAlive(qint32 piPriority, const QString &psXmlRec);
    Variant requestTimeOut(XmlDocClass &doc);
    void reportSendCountOverflow(qint32 count);
    void refreshMonitorMasking(bool withLinkDescription);

    int waitingEntries(const QString &record) const;
    qint32 handToDriver(const Variant &entry, bool request);
    bool requestSent(const Variant &actRef, qint32 result, const QPointer<QOR5Form> &alive);
    bool waitForReply(const Variant &actRef, const QPointer<QOR5Form> &alive);
    bool sendUrgentWhileWaiting(Variant &waited, const QPointer<QOR5Form> &alive);
    void sendFailed(const Variant &actRef, const Variant &timeOut);
    // The unsuccessful answer of a request, fed into the receive road as if
    // the driver had parsed it; CardUsage becomes 0 for CcUsage, and for
    // CpUsage when clearCpUsage is set.
    void feedLocalAnswer(const ActionRecord &request, const QString &answerName, qint32 status,
                         const QString &clearText, bool clearCpUsage);

    QOR5Form &q;
    // The document a record is prepared in.
    std::unique_ptr<XmlDocClass> m_doc;
    // The queue's handler is running.
    bool m_busy = false;
    // Routed copies of records still in another object's receive journal.
    JournalHandOver m_journalCopies;
};

} // namespace qor
