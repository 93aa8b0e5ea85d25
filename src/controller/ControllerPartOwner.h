// What the parts of a link controller that keep state of their own (the
// double-posting check, the PMS configurations) ask of the controller that
// owns them: its monitor, its error object, its send road, the driver's
// documents, the receive queue, a scratch document, the object's collection
// and node, and the main window. The link controller implements it; a part's
// tests fake it.
#pragma once

#include <QString>

namespace qor {

class ControllerHost;
class ObjPropertyCol;
class QorQueueClass;
class XmlDocClass;

class ControllerPartOwner
{
public:
    // Send priorities.
    enum SendPriority : qint32 {
        PrioRouted = 0, // sent by the queue's activation timer
        PrioLink = 1,   // link records and own replies: processed before Send returns
        PrioUrgent = 4, // cancel requests and own posting answers: taken first
    };

    virtual ~ControllerPartOwner() = default;

    // A line for the object's monitor.
    virtual void ShowMonText(qint32 messType, const QString &text) = 0;
    // An error for the object's error object.
    virtual void ReportError(qint32 number, const QString &source, const QString &descr, const QString &action,
                             qint32 msgBox = -1)
        = 0;
    // A record into the controller's send road.
    virtual void Send(const QString &psXmlRec, qint32 piPriority) = 0;
    // The driver's document towards the device; null without a driver.
    virtual XmlDocClass *DriverXmlOut() const = 0;
    // The driver's document from the device and its link description; null
    // without a driver.
    virtual XmlDocClass *DriverXmlIn() const = 0;
    virtual XmlDocClass *DriverLinkDescription() const = 0;
    // The queue of received records, which also keeps the postings the
    // double-posting check compares with; null before Init.
    virtual QorQueueClass *ReceiveQueue() const = 0;
    // A document a part may load and change during one call.
    virtual XmlDocClass &ScratchXml() = 0;
    // The object's collection.
    virtual ObjPropertyCol &PropertyCol() = 0;
    // The main window.
    virtual ControllerHost &Host() const = 0;
    // The path numbers n of the object node's "PathId<n>" attributes; an
    // empty name means this object and is set to its name.
    virtual QString GetPathIdList(QString &psObjName) const = 0;
    // The object node's items declared again, so that an editor offers what
    // the object has learnt.
    virtual void RedeclareObject() = 0;
};

} // namespace qor
