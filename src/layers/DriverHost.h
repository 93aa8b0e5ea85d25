// What a driver needs of the link controller that owns it: the link state
// and its ceiling, holding the link down when the peer cannot be trusted,
// the object's run-time controls, a record put into the controller's own
// send road, and the refresh of a configuration node the driver rewrote.
// The link controller declares it with Q_INTERFACES and is the collection's
// "ObjForm" item; DriverHostOf finds it there, so drivers reach their
// controller through typed calls only.
#pragma once

#include <QObject>
#include <QString>

#include "core/Variant.h"

namespace qor {

class ControlHost;
class ObjPropertyCol;
class XmlDocClass;

class DriverHost
{
public:
    virtual ~DriverHost() = default;

    // The link state (LinkStateEnum) at this moment.
    virtual qint16 LinkState() const = 0;
    // The ceiling of the link state.
    virtual qint32 LinkAllow() const = 0;
    virtual void SetLinkAllow(qint32 piState) = 0;
    // Lowers the ceiling to CommOff: the link stays down until the main
    // window lets it up again.
    virtual void HoldLinkDown() = 0;
    // Not 0 when an undelivered record makes the framing start again.
    virtual qint32 ProtReInitOnExpEnq() const = 0;
    // The object's window that keeps its run-time controls.
    virtual ControlHost &Controls() = 0;
    // Puts an action document into the controller's send road as if it came
    // from the other side.
    virtual void Send(const QString &psXmlRec, qint32 piPriority) = 0;
    // The driver rewrote a value under the node; an open editor shows it.
    virtual void RefreshConfNode(const QString &psPath) = 0;
    // Opens the configuration editor at the node for the error, with the
    // caption; with pbWait it returns only when the user changed the node or
    // the program shuts down. Without an editor the node is only named.
    virtual void OpenConfNode(const QString &psPath, qint32 piErrNum, const QString &psCaption, bool pbWait)
    {
        Q_UNUSED(psPath);
        Q_UNUSED(piErrNum);
        Q_UNUSED(psCaption);
        Q_UNUSED(pbWait);
    }
    // Prints a receipt page on the printer that the object's printer node
    // names for the workstation; false when nothing was printed.
    virtual bool PrintReceipt(const QString &psText, const QString &psWSNum, const QString &psTitle)
    {
        Q_UNUSED(psText);
        Q_UNUSED(psWSNum);
        Q_UNUSED(psTitle);
        return false;
    }
    // The routing decision of the object for an action document: the
    // destination, or "NoProcess" for an action that must not be carried
    // out; psText receives a note for the monitor. Without routing: empty.
    virtual Variant GetRouteDest(XmlDocClass &poXmlRec, QString &psText);
    // A transport of the driver that does not come up: the main window
    // restarts the links when its initialisation request 1 is pending,
    // else the configuration editor opens at the transport's node for the
    // error (waiting for the user's change with pbWait).
    virtual void TransportDidNotOpen(const QString &psCommPath, qint32 piErrNum, bool pbWait = false)
    {
        Q_UNUSED(psCommPath);
        Q_UNUSED(piErrNum);
        Q_UNUSED(pbWait);
    }
};

// The host among the collection's items ("ObjForm"); nullptr without one.
DriverHost *DriverHostOf(const ObjPropertyCol *col);

} // namespace qor

Q_DECLARE_INTERFACE(qor::DriverHost, "qor.DriverHost")
