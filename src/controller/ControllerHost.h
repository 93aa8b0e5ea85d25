// What a link controller needs of the main window that owns it: the stop
// requests and the per-object shut-down lock, the reaction to link-state
// changes, the delivery of routed records to the objects of the other side,
// the routing step, the configuration editor and a few start-up facts. The
// main window implements it; HeadlessControllerHost stands in for it where
// there is none (a lone object, a tool, a test without expectations).
#pragma once

#include "core/Variant.h"

#include <QHash>
#include <QString>
#include <memory>

namespace qor {

class QOR5Form;
class XmlDocClass;
class XmlSchemaCache;

// Bits of the main window's pending stop request.
enum StartStopReqBits : qint32 {
    StopTerminateLinks = 1,
    StopShutDown = 2,
    StopRestart = 4,
    StopUnloadObjects = 8,
    StopCloseMonitors = 16,
    StopForced = 32,
};

// How the program was started, written into every object's start line.
struct ServiceStartFlags
{
    bool installed = false;
    bool running = false;
    bool startedAsService = false;
    bool runAsApplication = true;
};

class ControllerHost
{
public:
    virtual ~ControllerHost() = default;

    virtual qint32 StartStopReq() const = 0;
    virtual void SetStartStopReq(qint32 piReq) = 0;
    // An object asks for the links to be restarted (terminate, restart,
    // unload, close monitors); the main window may hold the request back
    // to keep its retry pace.
    virtual void RequestRestart()
    {
        SetStartStopReq(StopTerminateLinks | StopRestart | StopUnloadObjects | StopCloseMonitors);
    }
    // Whether every bit of piInitReq is among the main window's pending
    // initialisation requests.
    virtual bool CheckInitReq(qint32 piInitReq) const
    {
        Q_UNUSED(piInitReq);
        return false;
    }
    // Set while the object hands a record to its framing layer; a stop that
    // is not forced waits while any object holds it.
    virtual void LockShutDown(const QString &psObjName, bool pbLock) = 0;
    // An object's link state changed (pairing, icons, restarts).
    virtual void ChangeLinkState(QOR5Form &poForm, qint32 piState) = 0;
    // A device-side record for the PMS-side objects of the destination
    // (empty: all of them), and a PMS-side record for the device side.
    virtual void QorOnComm(XmlDocClass &poXml, const Variant &pvDest) = 0;
    virtual void PmsOnComm(XmlDocClass &poXml, const Variant &pvDest) = 0;
    // The routing step: the destinations of a received record; psMonText
    // receives a line for the monitor when there is one to show. Each form
    // knows its own routing tables; a test host may answer in its place.
    virtual Variant GetRouteDest(QOR5Form &poForm, XmlDocClass &poXml, QString &psMonText);
    // Opens the configuration editor at a node, marking the error.
    virtual void OpenConfNode(const QString &psPath, qint32 piErrNum, const QString &psCaption) = 0;
    // Opens the editor at the node as OpenConfNode does and returns when
    // the user changed the node or the program shuts down; a main window
    // without an editor has nobody to wait for and only opens.
    virtual void OpenConfNodeAndWait(const QString &psPath, qint32 piErrNum, const QString &psCaption)
    {
        OpenConfNode(psPath, piErrNum, psCaption);
    }
    // A driver rewrote a value under the node: an open editor shows it anew.
    virtual void RefreshConfNode(const QString &psPath) { Q_UNUSED(psPath); }
    // An object's items were declared again: the editor opens the node
    // selected in its tree again, as visible as it is, so that it offers
    // what was declared; nothing without an editor.
    virtual void ReopenSelectedConfNode() {}
    // Brings the object's window forward.
    virtual void ClickForm(QOR5Form &poForm) = 0;
    // An item of the property collection of PMS-side object i.
    virtual Variant PmsColItem(qint32 piPmsNum, const QString &psKey) const = 0;
    // The schema cache of the PMS link, for a link description sent to a
    // device object; nullptr keeps the record's own.
    virtual std::shared_ptr<XmlSchemaCache> LinkSchemaCache(QOR5Form &poForm) = 0;
    // The link state of the object of that name ("PMS<n>", "QOR<n>"); a
    // main window without such an object answers CommOff (-8).
    virtual qint32 ObjLinkState(const QString &psObjName) const
    {
        Q_UNUSED(psObjName);
        return -8;
    }

    virtual bool ConfigMode() const = 0;
    virtual QString ConfigXmlName() const = 0;
    // The state last reported to the service manager; 4 is running.
    virtual qint32 GetServiceState() const = 0;
    virtual ServiceStartFlags StartFlags() const = 0;
};

// A main window without windows: it keeps the stop request and the locks,
// leaves routing to the object itself and opens no editor.
class HeadlessControllerHost : public ControllerHost
{
public:
    qint32 StartStopReq() const override { return m_startStopReq; }
    void SetStartStopReq(qint32 piReq) override { m_startStopReq = piReq; }
    void LockShutDown(const QString &psObjName, bool pbLock) override;
    void ChangeLinkState(QOR5Form &, qint32) override {}
    void QorOnComm(XmlDocClass &, const Variant &) override {}
    void PmsOnComm(XmlDocClass &, const Variant &) override {}
    // The object's own routing step.
    void OpenConfNode(const QString &, qint32, const QString &) override {}
    void ClickForm(QOR5Form &) override {}
    std::shared_ptr<XmlSchemaCache> LinkSchemaCache(QOR5Form &) override { return nullptr; }
    Variant PmsColItem(qint32, const QString &) const override { return Variant(); }
    bool ConfigMode() const override { return false; }
    QString ConfigXmlName() const override;
    qint32 GetServiceState() const override { return 0; }
    ServiceStartFlags StartFlags() const override { return {}; }

    // True while the object holds its shut-down lock.
    bool isLocked(const QString &psObjName) const { return m_locks.value(psObjName, false); }
    // True while any object holds its lock.
    bool anyLocked() const;

    // The host used by objects that were given none.
    static HeadlessControllerHost &instance();

private:
    qint32 m_startStopReq = 0;
    QHash<QString, bool> m_locks;
};

} // namespace qor
