// What the guest, wake-up and resynchronisation handlers of the interface
// server share: the server's database transport and settings, its schema
// sets, the two roads out (to the device objects, to the workstations), the
// wall clock of the event loop, safely formed SQL values and the room lookup
// towards the devices. One transaction per handler is taken here too.
#pragma once

#include "actions/ActionValue.h"
#include "core/Variant.h"

#include <QDateTime>
#include <QString>

namespace qor {

class CommDbsClass;
class CommMainClass;
class ParseSvrClass;
class SvrInterfaceConfig;
class XmlDocClass;

class SvrHandlerContext
{
public:
    explicit SvrHandlerContext(ParseSvrClass &server) : m_server(server) {}

    ParseSvrClass &server() const { return m_server; }
    // The database transport; raises DataBase_NotConnect without one.
    CommMainClass &comm() const;
    qint32 qorNum() const;
    const SvrInterfaceConfig &config() const;
    // The workstations' out actions ("..Schema_O"), as published.
    XmlDocClass &published() const;
    // The schemas of the documents sent to the workstations ("..Schema_I").
    XmlDocClass &toWorkstations() const;
    // The schemas against which actions are raised towards the devices.
    XmlDocClass &towardsDevices() const;
    Variant defaultLanguage() const;
    // The interface's long description (user of written results).
    QString longDesc() const;
    // The link ceiling of the object; LinkAlive when there is no host.
    qint32 linkAllow() const;

    QDateTime now() const;

    // The record on to the device objects.
    void passToQor(ActionValue &record) const;
    // The record to every workstation whose channel is in step.
    void sendToWorkstations(ActionValue &record) const;

    void monitor(qint32 type, const QString &text) const;
    void error(qint32 number, const QString &source, const QString &description,
               const QString &action = QString()) const;

    // A text as an SQL literal, single quotes doubled; NULL without a value.
    static QString text(const Variant &value);
    // A number as an SQL literal; raises DataBase_InvValue for anything but
    // a number (an empty value gives NULL).
    static QString number(const Variant &value, const QString &what);
    // A point in time as the dialect's date literal.
    static QString dateTime(const QDateTime &value);
    // A date column as read (a date value or its text).
    static QDateTime readDateTime(const Variant &value);

    // One writing statement; a refusal (reported by the transport) raises
    // DataBase_Global so that the handler's transaction is rolled back.
    void exec(const QString &statement) const;
    // A query into slot 0 that must run; true when it has a first row
    // (its column keyColumn has a value).
    bool select(const QString &statement, const QString &keyColumn, const Variant &params = Variant()) const;
    // A query on a slot of the caller's; slot 0 takes a new slot of its own
    // and hands it back. The transport's answer.
    bool query(const QString &statement, qint32 &slot, const Variant &params = Variant()) const;
    // The next id of a table; raises when there is none.
    Variant nextId(const QString &table) const;

    // The interface room of a RoomNum for the given direction (1 towards
    // the PMS, 2 towards the devices; rows of direction 0 serve both),
    // current in slot 0 with IRMS_ID, DEST_TYPE, DEST_ID, the AL_ and ST_
    // columns. With raise, an unknown room raises DataBase_NotFound.
    bool findRoom(const Variant &roomNum, qint32 direction, bool raise) const;

    // The record's attribute, and setting one.
    static Variant attr(const ActionValue &record, const QString &name);
    static void setAttr(ActionValue &record, const QString &name, const Variant &value);
    static qint32 flags(const ActionValue &record, const QString &name);
    // A fresh global record of the action (full record-type name).
    static ActionValue newRecord(const QString &actionName);

    // Runs work in one transaction of the database transport: committed
    // when it returns, rolled back when it raises (the error goes on).
    template <typename Work> void inTransaction(Work &&work) const
    {
        begin();
        try {
            work();
        } catch (...) {
            rollBack();
            throw;
        }
        commit();
    }

private:
    void begin() const;
    void commit() const;
    void rollBack() const;

    ParseSvrClass &m_server;
};

} // namespace qor
