// What every device-request handler of the interface server works with: the
// server and its database transport, the shared lookups, the hand-over of
// records to the PMS action component, the answer to the device, and the
// error and trace lines.
#pragma once

#include "actions/ActionValue.h"
#include "core/Variant.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace qor {

class CommDbsClass;
class CommMainClass;
class ObjPropertyCol;
class ParseSvrClass;
class RaisedError;
class SvrHandlerLookups;
class SvrInterfaceConfig;
class XmlDocClass;

class SvrHandlerContext : public QObject
{
    Q_OBJECT
public:
    // Made once per server, as its child; a later call takes the new
    // collection.
    static SvrHandlerContext &attach(ParseSvrClass &server, ObjPropertyCol &col);
    // The context of the server, or nullptr before attach.
    static SvrHandlerContext *of(ParseSvrClass &server);

    ParseSvrClass &server() const { return m_server; }
    CommMainClass *comm() const;
    CommDbsClass *dbs() const;
    const SvrInterfaceConfig &config() const;
    qint32 qorNum() const;
    // The request schemas the server publishes to the workstations, and the
    // device side's schemas towards the devices and from them.
    XmlDocClass &published() const;
    XmlDocClass &toDevices() const;
    XmlDocClass &fromDevices() const;

    SvrHandlerLookups &lookups() const { return *m_lookups; }
    void setLookups(std::shared_ptr<SvrHandlerLookups> lookups);

    static Variant attr(const ActionValue &rec, const QString &name);
    static void setAttr(ActionValue &rec, const QString &name, const Variant &value);
    static bool has(const ActionValue &rec, const QString &name);
    // A whole number of the record (0 when it is none).
    static qint32 flags(const ActionValue &rec, const QString &name);
    static qint32 whole(const Variant &value);
    // The column of the current row of query slot 0.
    Variant field(const QString &column) const;
    // A new global record with the attributes of rec and the given name.
    static ActionValue globalCopy(const ActionValue &rec, const QString &actionName);

    // The record to the PMS action component: receive type 3, message type
    // 0, no reply text or id, this interface. False without a database or
    // when the component refuses (the transport reported it).
    bool morAction(ActionValue &rec) const;
    // An answer the server produced to the device side, as if the server's
    // own workstation entry had sent it.
    void toDevice(const ActionValue &rec) const;
    void error(qint32 number, const QString &source, const QString &description,
               const QString &action = QString()) const;
    void error(const RaisedError &raised, const QString &sourcePrefix, const QString &action = QString()) const;
    void mon(qint32 type, const QString &text) const;
    // A handler's timed progress line: "text (n.nnsec)".
    void trace(const QString &startMark, const QString &text, qint32 type) const;

private:
    SvrHandlerContext(ParseSvrClass &server, ObjPropertyCol &col);

    ParseSvrClass &m_server;
    ObjPropertyCol *m_col;
    std::shared_ptr<SvrHandlerLookups> m_lookups;
};

} // namespace qor
