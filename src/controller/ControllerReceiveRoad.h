// The link controller's receive road: an action document parsed by the
// driver is matched with the request that waits for it, link records are
// answered here, device records wait while the PMS link comes up, and every
// other record goes to the main window for the objects of the other side.
// It also runs the receive queue, whose framed records go to the driver.
// It works on its controller's queues and driver.
#pragma once

#include <QPointer>
#include <QString>

namespace qor {

class QOR5Form;
class RaisedError;
class XmlDocClass;

class ControllerReceiveRoad
{
public:
    explicit ControllerReceiveRoad(QOR5Form &owner);

    // A document the driver parsed (or one held back earlier).
    void Received(XmlDocClass &poXmlRec);
    // The receive queue's handler: the next record to the driver.
    void QueueActive();
    // The driver's link description as the PMS side gets it: its schema
    // cache, no cryptogram, and the request-type bits of percentage
    // time-outs (2, 128), several PMS objects (64) and postings with a
    // payment method (1).
    bool BuildLinkDescription(XmlDocClass &poXml);

private:
    static void report(const QPointer<QOR5Form> &alive, const RaisedError &e, const QString &action, qint32 msgBox,
                       const QString &name);
    bool receiveLinkRecord(XmlDocClass &poXmlRec, const QString &name, const QPointer<QOR5Form> &alive);
    void markPathId(XmlDocClass &poXmlRec);
    void matchAnswer(XmlDocClass &poXmlRec, const QString &name);
    void receiveLinkEnd(XmlDocClass &poXmlRec);
    void receiveLinkStart();
    void receiveLinkAlive();
    void receiveLinkDescription(XmlDocClass &poXmlRec);
    bool receiveSchema(XmlDocClass &poXmlRec);
    void receivePmsConf(XmlDocClass &poXmlRec);
    bool answerWhileClosing(const QString &name) const;
    bool holdDeviceRecord(XmlDocClass &poXmlRec, const QString &name);
    void routeRecord(XmlDocClass &poXmlRec, const QString &name);
    void keepUntilHandedOn(int copies);
    bool keepForNextLink(const QString &name);
    // The answer the record's peer waits for; empty when it waits for none.
    QString answerAwaited(XmlDocClass &poXmlRec) const;
    // Answers a request back to its own peer with the given status, when
    // the peer declares the answer.
    void sendUnsuccessfulReply(XmlDocClass &poXmlRec, qint32 status);

    QOR5Form &q;
    // The link-alive deadline of a held device record, seconds on the
    // deadline clock; 0 while none is held.
    double m_laDeadline = 0;
    // The receive queue's handler is running, at this priority.
    bool m_queueBusy = false;
    qint16 m_queuePriority = 0;
    // The journal number of the record the queue's handler works on, and
    // whether the record stays in the journal (held or kept for later).
    qint64 m_journalId = 0;
    bool m_journalKept = false;
};

} // namespace qor
