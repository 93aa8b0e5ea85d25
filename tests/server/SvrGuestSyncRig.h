// The rig of the guest, wake-up and resynchronisation tests: an interface
// server on the test's database (both backends) on the virtual clock, with
// a scripted workstation channel and a sink for what goes up to the
// devices.
#pragma once

#include "CommDbsRig.h"
#include "ScriptedMsqServer.h"

#include "actions/BuiltInSchemas.h"
#include "core/ControlHost.h"
#include "core/RaisedError.h"
#include "core/VirtualEventLoop.h"
#include "layers/QorQueueClass.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonClass.h"
#include "monitor/QorErrorClass.h"
#include "server/ParseSvrClass.h"
#include "server/SvrGuestSyncHandlers.h"
#include "server/SvrInterfaceConfig.h"
#include "xml/XmlConfigModule.h"

#include <QRegularExpression>

#include <functional>

namespace qor::test {

// MsqTcpPort 5021 is the port SetUp passes to setMsqServer with the scripted channel. The two are
// written separately, so a change to one needs the other.
inline const char *const GuestSyncConf
    = R"(<QOR5><QOR1/><GENERAL><GlobalDbsConnect0 User="postgres" Alias="Y6" Pwd="" VpdHotelId=""/></GENERAL>
<PMS1 RefNum="5"><PARSE FktLogo="SERV" XmlDecl="N" XmlPackEmptyAttr="Y"><SERV QorNum="1"/></PARSE>
<COMM Layer1="DBS" Port="GlobalDbsConnect" Param="0"><DBS DbsDebugMode="N" PmsUserPwd="" MsqTcpPort="5021" MsqTcpDns="N"/></COMM></PMS1></QOR5>)";

// What goes up to the device side; the test may make the road fail.
class DeviceSink : public ParseMainEvents
{
public:
    void OnSend(const QString &, qint32 &, const QString &) override {}
    // The record is turned to text first, then the link state moves, then the hook runs, and only
    // then is the record kept. A hook that looks at up therefore does not yet find the record it
    // was called for, and one that throws keeps it out of up.
    void OnReceived(XmlDocClass *poXmlIn) override
    {
        const QString xml = poXmlIn->Xml(false, true);
        // Stands in for the controller, which would take the link state over when the driver
        // reports the link alive. Without a host the record is only kept.
        if (host && xml.startsWith(QStringLiteral("<LinkAlive")))
            host->setProperty("LinkState", LinkAlive);
        if (onRecord)
            onRecord(xml);
        up.push_back(xml);
    }
    void OnError(qint32 number, const QString &psSource, const QString &psDescr, const QString &, qint32) override
    {
        // The help text and the last number of the call are dropped, and the fourth field is fixed
        // at -1, so tests can tell errors apart only by number, source and description.
        errors.push_back({number, psSource, psDescr, -1});
    }
    void OnMonDisplay(qint32 type, const Variant &text) override { mon.push_back({type, text}); }

    // The records up of that action, in order.
    std::vector<QString> of(const QString &action) const
    {
        // The character after the action must be a blank or a slash, so asking for GuestIn does
        // not also return records of a longer name such as GuestInfo.
        std::vector<QString> out;
        for (const QString &xml : up)
            if (xml.startsWith(u'<' + action + u' ') || xml.startsWith(u'<' + action + u'/'))
                out.push_back(xml);
        return out;
    }
    bool monHas(const QString &part) const
    {
        for (const MonLine &line : mon)
            if (line.value.toString().contains(part))
                return true;
        return false;
    }
    bool errorHas(const QString &part) const
    {
        for (const ErrorLine &e : errors)
            if (e.descr.contains(part) || e.source.contains(part))
                return true;
        return false;
    }

    // The errors and the handlers' own monitor lines, for a failure text.
    std::string dump() const
    {
        QString all;
        for (const ErrorLine &e : errors)
            all += QStringLiteral("ERR ") + e.source + u' ' + e.descr + u'\n';
        for (const MonLine &line : mon)
            if (line.type >= 5 && line.type <= 7 && !line.value.toString().startsWith(QLatin1String("CheckSchema")))
                all += QStringLiteral("MON ") + line.value.toString() + u'\n';
        return all.toStdString();
    }

    // Grows until a test clears it; goAlive empties it, while errors and mon keep what came during
    // the link start.
    std::vector<QString> up;
    std::vector<ErrorLine> errors;
    std::vector<MonLine> mon;
    // Not owned. It is null until the fixture's SetUp points it at its ControlHost.
    QObject *host = nullptr;
    // Called with each record's text before that record is stored; an empty function is skipped.
    std::function<void(const QString &)> onRecord;
};

// The blank before the name anchors the search at the start of an attribute: asked for Num in <X
// GuestNum="7" Num="3"/> it gives 3, not 7. A missing attribute gives a null string, an empty one
// an empty string, so isNull tells them apart where isEmpty does not. The name goes into the
// pattern unescaped.
inline QString AttrOf(const QString &xml, const QString &name)
{
    const QRegularExpressionMatch m = QRegularExpression(u' ' + name + QStringLiteral("=\"([^\"]*)\"")).match(xml);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Tests drive one driver from two sides: send and fromDevice hand records to driver.Send,
// fromWorkstation brings them in over the scripted channel. What comes out is collected in devices
// and in msq, and tests compare those with the database read through value. Most requests need
// goAlive first, since it opens connection 1.
class GuestSyncTest : public CommDbsTest
{
protected:
    void SetUp() override
    {
        CommDbsTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be asked for here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The same moment as Date 261219 and Time 060000 in the records of goAlive, so the link
        // start meets a clock that agrees with it.
        loop.setWallClock(QDateTime(QDate(2026, 12, 19), QTime(6, 0, 0)));
        conf = std::make_unique<ConfFile>(QString::fromUtf8(GuestSyncConf));
        ASSERT_TRUE(up());
        // These rows are changed before driver.Init below, so whatever the driver reads from then
        // on is already the test's setup.
        exec(QStringLiteral("UPDATE ICFG SET ICFG_CMD_WAK = 1, ICFG_CMD_CHK = 1, ICFG_CMD_MSG = 0 WHERE ICFG_ID = 1"));
        exec(QStringLiteral("UPDATE IRMS SET IRMS_AL_WAK = 5, IRMS_AL_TV = 5, IRMS_ST_TV = '*2', IRMS_AL_MR = 1"
                            " WHERE IRMS_ID = 1"));
        exec(QStringLiteral("INSERT INTO IRMS (IRMS_ID, IRMS_ICFG_ID, IRMS_EXT_NUM, IRMS_EXT_TYPE, IRMS_IO,"
                            " IRMS_DEST_ID, IRMS_DEST_TYPE, IRMS_AL_WAK, IRMS_AL_COS) VALUES (4, 1, '103', 'R', 0,"
                            " 103, 0, 5, 2)"));
        // A static switch that outlives the fixture, which is why TearDown turns it off again.
        // GoogleTest runs TearDown after a skipped or failed SetUp too, so later tests do not
        // inherit it.
        SvrInterfaceConfig::SetBuildViews(true);
        col.set(QStringLiteral("ObjForm"), Variant::object(&host));
        col.set(QStringLiteral("QorError"), Variant::object(&error));
        col.set(QStringLiteral("MonClass"), Variant::object(&mon));
        col.set(QStringLiteral("CommClass"), Variant::object(&comm));
        devices.host = &host;
        driver.SetParseEvt(&devices);
        ASSERT_TRUE(driver.Init(col));
        SetStdSchemaCache(*driver.XmlIn(), *driver.XmlOut());
        auto owned = std::make_unique<ScriptedMsqServer>();
        // The plain pointer has to be taken before the move, which leaves owned empty. The driver
        // then owns the server, and msq may be used only as long as the driver keeps it.
        msq = owned.get();
        driver.setMsqServer(std::move(owned), 5021);
    }

    void TearDown() override
    {
        SvrInterfaceConfig::SetBuildViews(false);
        CommDbsTest::TearDown();
    }

    // ASSERT_TRUE leaves only this function: a failed statement marks the test failed, but the
    // caller goes on with its next line.
    void exec(const QString &sql)
    {
        qint32 result = 0;
        ASSERT_TRUE(comm.Send(sql, result)) << sql.toStdString() << sink.monText().toStdString();
    }

    // Reads the column named V, so each query must give its result that alias, as in SELECT
    // COUNT(*) V. Blanks at both ends are cut.
    QString value(const QString &sql)
    {
        EXPECT_TRUE(comm.Query(sql)) << sql.toStdString();
        return comm.ReadField(Variant(QStringLiteral("V"))).toString().trimmed();
    }

    // The host's link state is set before the record goes in, so the driver handles the record in
    // that state. The result is dropped; tests judge by the sinks.
    void send(qint32 linkState, const QString &record)
    {
        host.setProperty("LinkState", linkState);
        qint32 result = 0;
        driver.Send(record, result);
    }

    // Link start and alive, and one workstation logged in at connection 1.
    void goAlive()
    {
        send(LinkStartReq, QStringLiteral("<LinkStart Date=\"261219\" Time=\"060000\"/>"));
        send(LinkAliveReq, QStringLiteral("<LinkAlive Date=\"261219\" Time=\"060000\"/>"));
        // The last send left the state at LinkAliveReq. Setting it here makes the workstation's
        // login start from an alive link even if no LinkAlive record came up to the sink.
        host.setProperty("LinkState", LinkAlive);
        msq->bring(1, CommSync);
        msq->receive(1, QStringLiteral("<LinkPmsConf Date=\"261219\" Time=\"060000\" DefRef3=\"13.14.0\"/>"));
        loop.advance(20);
        // Drops the traffic of the start itself, so a test's counts begin with its own first
        // request.
        msq->sent.clear();
        devices.up.clear();
    }

    // The columns of the PMS's reservations as the interface's view gives
    // them, each with its value: Smith in house in room 101.
    static const QList<std::pair<QString, QString>> &ReservationColumns()
    {
        static const QList<std::pair<QString, QString>> columns = {
            {QStringLiteral("DEST_TYPE"), QStringLiteral("0")},
            {QStringLiteral("DEST_ID"), QStringLiteral("101")},
            {QStringLiteral("RESERVATIONNUMBER"), QStringLiteral("5001")},
            {QStringLiteral("PRIMARY_GUEST"), QStringLiteral("1")},
            {QStringLiteral("GUESTNUMBER"), QStringLiteral("77")},
            {QStringLiteral("DefRef0"), QStringLiteral("77")},
            {QStringLiteral("FORMATTEDNAME"), QStringLiteral("'Mr Smith'")},
            {QStringLiteral("GuestFormattedname"), QStringLiteral("'Mr Smith'")},
            {QStringLiteral("LASTNAME"), QStringLiteral("'Smith'")},
            {QStringLiteral("UPLASTNAME"), QStringLiteral("'SMITH'")},
            {QStringLiteral("FIRSTNAME"), QStringLiteral("'John'")},
            {QStringLiteral("TITLE"), QStringLiteral("'Mr'")},
            {QStringLiteral("ROOMNUMBER"), QStringLiteral("'101'")},
            {QStringLiteral("ARRIVALDATE"), QStringLiteral("NULL")},
            {QStringLiteral("DEPARTUREDATE"), QStringLiteral("NULL")},
            {QStringLiteral("SHARENUMBER"), QStringLiteral("NULL")},
            {QStringLiteral("NOPOSTFLAG"), QStringLiteral("0")},
            {QStringLiteral("LANGUAGE"), QStringLiteral("'E'")},
            {QStringLiteral("GROUPID"), QStringLiteral("NULL")},
            {QStringLiteral("GUESTRESSTATUS"), QStringLiteral("1")},
            {QStringLiteral("VIP"), QStringLiteral("NULL")},
            {QStringLiteral("CREDITLIMIT"), QStringLiteral("NULL")},
        };
        return columns;
    }

    // The interface's reservation view made anew from those columns, the
    // one named holding the value given instead.
    void replaceReservations(const QString &column = QString(), const QString &value = QString())
    {
        QStringList select;
        for (const auto &[name, standing] : ReservationColumns())
            select.append((name == column ? value : standing) + u' ' + name);
        // DROP VIEW needs the view to exist already, hence the link start first in
        // goAliveWithReservations. The new view holds constants only and has one row for each row
        // of YHOT.
        exec(QStringLiteral("DROP VIEW Y6_QOR_RES_1"));
        exec(QStringLiteral("CREATE VIEW Y6_QOR_RES_1 AS SELECT ") + select.join(QStringLiteral(", "))
             + QStringLiteral(" FROM YHOT"));
    }

    void goAliveWithReservations()
    {
        goAlive();
        replaceReservations();
    }

    // A workstation request at connection 1.
    void fromWorkstation(const QString &xml)
    {
        msq->receive(1, xml);
        loop.advance(20);
    }

    // A device action as the controller hands it over.
    void fromDevice(const QString &xml)
    {
        qint32 result = 0;
        driver.Send(xml, result);
    }

    std::vector<QString> toWorkstation(const QString &action) const
    {
        std::vector<QString> out;
        // Matches by the beginning of the name only, so a short action also returns records whose
        // names continue it, unlike DeviceSink::of.
        for (const auto &sent : msq->to(1))
            if (sent.text.startsWith(u'<' + action))
                out.push_back(sent.text);
        return out;
    }

    SvrGuestSyncHandlers &handlers() { return *driver.guestSync(); }

    // Members are destroyed in reverse order: the driver goes before the sink, host and monitor it
    // points to, and the loop, built first, outlives the scope that refers to it.
    VirtualEventLoop loop;
    ScopedEventLoop scope{&loop};
    ControlHost host;
    QorErrorClass error;
    MonClass mon;
    DeviceSink devices;
    ParseSvrClass driver;
    ScriptedMsqServer *msq = nullptr;
};

} // namespace qor::test
