// What every handler of the interface server works with: the server, its
// database transport and settings, its schema sets, the roads out (to the
// device objects, to the PMS action component, to the workstations), the
// wall clock of the event loop, safely formed SQL values, the room lookup
// towards the devices, the shared lookups and the error and trace lines.
// One context per server, its child; one transaction per handler is taken
// through it.
#pragma once

#include "actions/ActionValue.h"
#include "core/Variant.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace qor {

class CommDbsClass;
class CommMainClass;
class ParseSvrClass;
class RaisedError;
class SvrDeviceLookups;
class SvrInterfaceConfig;
class XmlDocClass;

class SvrHandlerContext : public QObject
{
    Q_OBJECT
public:
    // The context of the server, made as its child on the first call.
    static SvrHandlerContext &attach(ParseSvrClass &server);
    // The context of the server, or nullptr before attach.
    static SvrHandlerContext *of(ParseSvrClass &server);

    ParseSvrClass &server() const { return m_server; }
    // The database transport; raises DataBase_NotConnect without one.
    CommMainClass &comm() const;
    // The database transport, or nullptr without one.
    CommMainClass *transport() const;
    // The transport as the PMS database, or nullptr.
    CommDbsClass *dbs() const;
    qint32 qorNum() const;
    const SvrInterfaceConfig &config() const;
    // The workstations' out actions ("..Schema_O"), as published.
    XmlDocClass &published() const;
    // The schemas of the documents sent to the workstations ("..Schema_I").
    XmlDocClass &toWorkstations() const;
    // The schemas against which actions are raised towards the devices, and
    // those of the records from them.
    XmlDocClass &towardsDevices() const;
    XmlDocClass &fromDevices() const;
    Variant defaultLanguage() const;
    // The interface's long description (user of written results).
    QString longDesc() const;
    // The link ceiling of the object; LinkAlive when there is no host.
    qint32 linkAllow() const;

    QDateTime now() const;

    // The lookups shared with the posting and front-office handlers;
    // nullptr goes back to the stand-in that refuses with a numbered error.
    SvrDeviceLookups &lookups() const { return *m_lookups; }
    std::shared_ptr<SvrDeviceLookups> sharedLookups() const { return m_lookups; }
    void setLookups(std::shared_ptr<SvrDeviceLookups> lookups);

    // True when the object's routing says the workstation's request must
    // not be carried out ("NoProcess"); text receives the routing's note.
    bool routedNoProcess(const ActionValue &record, QString &text) const;

    // The record on to the device objects.
    void passToQor(ActionValue &record) const;
    // The record to every workstation whose channel is in step.
    void sendToWorkstations(ActionValue &record) const;
    // The record to the PMS action component: receive type 3, message type
    // 0, no reply text or id, this interface. False without a database or
    // when the component refuses (the transport reported it).
    bool morAction(ActionValue &record) const;
    // An answer the server produced to the device side, as if the server's
    // own workstation entry had sent it.
    void toDevice(const ActionValue &record) const;

    void monitor(qint32 type, const QString &text) const;
    // A handler's timed progress line: "text (n.nnsec)".
    void trace(const QString &startMark, const QString &text, qint32 type) const;
    // An error of the server; the source is the handler's (the server's
    // class name is put in front).
    void error(qint32 number, const QString &source, const QString &description,
               const QString &action = QString()) const;
    void error(const RaisedError &raised, const QString &sourcePrefix, const QString &action = QString()) const;

    // A text as an SQL literal, single quotes doubled; NULL without a value.
    static QString text(const Variant &value);
    // A number as an SQL literal that reads back as exactly the number
    // given: a whole number within 64 bits as its digits, a decimal as its
    // digits, a double in its shortest exact form. Raises DataBase_InvValue
    // for anything but a number (an empty value gives NULL).
    static QString number(const Variant &value, const QString &what);
    // The same number as a bound value (SqlExactNumber): a whole number
    // within 64 bits as an integer, any other as it stands, a text read as
    // its number; null for an empty value.
    static Variant numberValue(const Variant &value, const QString &what);
    // A point in time as the dialect's date literal.
    static QString dateTime(const QDateTime &value);
    // A date column as read (a date value or its text).
    static QDateTime readDateTime(const Variant &value);

    // One writing statement; a refusal (reported by the transport) raises
    // DataBase_Global so that the handler's transaction is rolled back.
    void exec(const QString &statement) const;
    // The same with bound values, the list of AddSqlParam.
    void exec(const QString &statement, const Variant &params) const;
    // A query into slot 0 that must run; true when it has a first row
    // (its column keyColumn has a value).
    bool select(const QString &statement, const QString &keyColumn, const Variant &params = Variant()) const;
    // A query on a slot of the caller's; slot 0 takes a new slot of its own
    // and hands it back. The transport's answer.
    bool query(const QString &statement, qint32 &slot, const Variant &params = Variant()) const;
    // The column of the current row of query slot 0 (empty without a
    // database).
    Variant field(const QString &column) const;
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
    static bool has(const ActionValue &record, const QString &name);
    // A whole number of the record, rounded halves to even (0, or fallback,
    // when it is none or does not fit 32 bits).
    static qint32 flags(const ActionValue &record, const QString &name);
    static qint32 whole(const Variant &value, qint32 fallback = 0);
    // An interface's command switch or flag as the number it holds, for the
    // tests "is 0", "above 0" or "is n": 0 when it is no number; no rounding
    // and no width (0.5 and 2^32 are both on).
    static double switchNumber(const Variant &value);
    // The same switch as a whole number for its bit tests, at one width for
    // every reader: a fraction rounded halves to even, a value beyond 32
    // bits kept, one beyond 64 bits at the nearest end.
    static qint64 switchValue(const Variant &value);
    // A fresh global record of the action (full record-type name).
    static ActionValue newRecord(const QString &actionName);
    // A new global record with the attributes of record and the given name.
    static ActionValue globalCopy(const ActionValue &record, const QString &actionName);

    // The database refused to begin the handler's transaction.
    void reportRefused(const QString &source) const;
    // A device action whose transaction the database refused: reported,
    // and answered "UR" where the action has an answer. False.
    bool answerRefused(ActionValue &record, const QString &source) const;

    // Runs work in one transaction of the database transport: committed
    // when it returns, rolled back when it raises (the error goes on). A
    // refused begin or commit raises DataBase_Global.
    void inTransaction(const std::function<void()> &work) const;

private:
    explicit SvrHandlerContext(ParseSvrClass &server);

    ParseSvrClass &m_server;
    std::shared_ptr<SvrDeviceLookups> m_lookups;
};

} // namespace qor
