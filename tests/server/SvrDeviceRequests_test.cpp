// The interface server's handlers of device requests and of the
// workstations' card requests, on both database backends: card replies go
// back to the workstation that asked and to no other, courtesy cards and
// messages reach the PMS, every refusal of a waiting device is answered,
// and room equipment lands in the interface's rooms in one transaction.
#include "CommDbsRig.h"
#include "ScriptedMsqServer.h"
#include "support/FakeDriverHost.h"

#include "actions/ActionAttributes.h"
#include "actions/ActionNames.h"
#include "actions/BuiltInSchemas.h"
#include "actions/XmlLogicModule.h"
#include "core/ControlHost.h"
#include "core/QorErrorModule.h"
#include "core/ValueTests.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonClass.h"
#include "monitor/QorErrorClass.h"
#include "server/ParseSvrClass.h"
#include "server/SqlParamList.h"
#include "server/SvrCardHandlers.h"
#include "server/SvrDeviceRequests.h"
#include "server/SvrDeviceLookups.h"
#include "server/SvrInterfaceConfig.h"
#include "server/SvrKeyHandlers.h"
#include "server/SvrRoomEquipment.h"

#include <QRegularExpression>

#include <algorithm>

using namespace qor;
using namespace qor::test;

namespace {

// The server runs as interface 1, the number that the rows with ICFG_ID 1 in these tests belong
// to. MsqTcpPort is the same 5021 under which the fixture hands over its scripted message server.
const char *const ServerConf
    = R"(<QOR5><QOR1/><GENERAL><GlobalDbsConnect0 User="postgres" Alias="Y6" Pwd="" VpdHotelId=""/></GENERAL>
<PMS1 RefNum="5"><PARSE FktLogo="SERV" XmlDecl="N" XmlPackEmptyAttr="Y"><SERV QorNum="1"/></PARSE>
<COMM Layer1="DBS" Port="GlobalDbsConnect" Param="0"><DBS DbsDebugMode="N" PmsUserPwd="" MsqTcpPort="5021" MsqTcpDns="N"/></COMM></PMS1></QOR5>)";

// Stands on the device side of the driver and records what the driver emits: XML records in up,
// reports in errors and monitor lines in mon. Tests read these lists after each step and clear
// them when a later check must see new entries alone.
class Sink : public ParseMainEvents
{
public:
    void OnSend(const QString &, qint32 &, const QString &) override {}
    // Keeps the record as text, in the order of arrival. A LinkAlive record also moves the host's
    // LinkState to alive, the state that goAlive() checks; without a host it is just recorded.
    void OnReceived(XmlDocClass *poXmlIn) override
    {
        up.push_back(poXmlIn->Xml(false, true));
        if (host && up.back().startsWith(QStringLiteral("<LinkAlive")))
            host->setProperty("LinkState", LinkAlive);
    }
    void OnError(qint32 n, const QString &source, const QString &descr, const QString &action, qint32) override
    {
        // The message box argument is not kept; -1 fills its place. The action text goes to a list
        // of its own at the same index as the error.
        errors.push_back({n, source, descr, -1});
        actions.push_back(action);
    }
    void OnMonDisplay(qint32, const Variant &text) override { mon.push_back(text.toString()); }

    // What went to the device side, link records left out.
    std::vector<QString> toDevice() const
    {
        // The result is a new vector of copies, so a test that looks at one record several times
        // keeps it in a local variable.
        std::vector<QString> out;
        for (const QString &x : up)
            if (!x.startsWith(QStringLiteral("<Link")))
                out.push_back(x);
        return out;
    }
    // Finds the text as a part of either the description or the source, so a test can look for a
    // reason or for the reporting handler with the same call.
    bool hasError(const QString &part) const
    {
        for (const ErrorLine &e : errors)
            if (e.descr.contains(part) || e.source.contains(part))
                return true;
        return false;
    }

    std::vector<QString> up;
    std::vector<ErrorLine> errors;
    std::vector<QString> actions;
    std::vector<QString> mon;
    QObject *host = nullptr;
};

// Returns the value of the first attribute of that name anywhere in the record, child elements
// included. The leading space keeps RoomNum from matching inside a longer name that ends in it. A
// missing attribute gives a null string, which compares equal to an empty one.
QString AttrOf(const QString &xml, const QString &name)
{
    const QRegularExpressionMatch m = QRegularExpression(u' ' + name + QStringLiteral("=\"([^\"]*)\"")).match(xml);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The search starts behind the opening bracket and stops at a space, a slash or the closing
// bracket. For a record that starts with "<CcAuthor xmlns" the end is at 9, and the eight
// characters from 1 on are the name.
QString RootOf(const QString &xml)
{
    const qsizetype end = xml.indexOf(QRegularExpression(QStringLiteral("[ />]")), 1);
    return xml.mid(1, end - 1);
}

// The lookups the handlers share with the other handler families, played
// over the interface's own rooms and guests.
class TableLookups : public SvrDeviceLookups
{
public:
    explicit TableLookups(CommMainClass &comm) : m_comm(comm) {}

    // Knows one direct-dial number, 9001, which belongs to extension 101. Other room numbers come
    // back unchanged.
    Variant GetExtByDidNum(ActionValue &rec) override
    {
        const QString room = GetActionAttr(rec, Variant(QStringLiteral("RoomNum"))).toString();
        return Variant(room == QLatin1String("9001") ? QStringLiteral("101") : room);
    }
    // Leaves the connection on the room's row, from which the caller can go on reading DEST_TYPE,
    // DEST_ID and the numbers. An unknown room leaves no value in EXTNUM; raise then decides
    // between an exception and a plain false.
    bool SetRoomQuery(Variant &, Variant &, qint32, Variant &roomText, bool raise, bool) override
    {
        m_comm.Query(QStringLiteral("SELECT IRMS_DEST_TYPE DEST_TYPE, IRMS_DEST_ID DEST_ID, IRMS_EXT_NUM EXTNUM, IRMS_EXT_NUM ROOMNUM FROM IRMS "
                                    "WHERE IRMS_ICFG_ID = 1 AND IRMS_EXT_NUM = :ExtNum"),
                     0, 0, AddSqlParam(QStringLiteral("ExtNum"), roomText, 5));
        const bool found = HasValue(m_comm.ReadField(Variant(QStringLiteral("EXTNUM"))));
        if (!found && raise)
            throw RaisedError(DataBase_NotFound, QStringLiteral("SetRoomQuery"), QStringLiteral("Room not found"));
        return found;
    }
    // Positions the connection on a reservation. A statement in reservations goes before anything
    // else and reports a miss by false alone. Otherwise the guest number is preferred to the room
    // number, and with neither of them, or without a matching row, raise decides between an
    // exception and false.
    bool SetFoResQuery(ActionValue &rec, Variant &, Variant &, qint32, bool raise, qint32) override
    {
        if (!reservations.isEmpty()) {
            m_comm.Query(reservations);
            return HasValue(m_comm.ReadField(Variant(QStringLiteral("RESERVATIONNUMBER"))));
        }
        const Variant guest = GetActionAttr(rec, Variant(QStringLiteral("GuestNum")));
        const Variant room = GetActionAttr(rec, Variant(QStringLiteral("RoomNum")));
        if (!HasValue(guest) && !HasValue(room)) {
            if (raise)
                throw RaisedError(DataBase_NotFound, QStringLiteral("SetFoResQuery"),
                                  QStringLiteral("No valid RoomNum or GuestNum found in QorAction"));
            return false;
        }
        // The condition is one of two fixed texts and the value itself is bound as a parameter.
        // The parameter chosen below must carry the same name as the one in this text.
        const QString by = HasValue(guest) ? QStringLiteral("IGST_YRES_ID = :Guest") : QStringLiteral("IRMS_EXT_NUM = :Room");
        m_comm.Query(QStringLiteral("SELECT IRMS_DEST_TYPE DEST_TYPE, IRMS_DEST_ID DEST_ID, IGST_YRES_ID RESERVATIONNUMBER, "
                                    "IGST_GN LASTNAME, IRMS_EXT_NUM ROOMNUMBER FROM IGST, IRMS WHERE IGST_IRMS_ID = IRMS_ID AND ")
                         + by,
                     0, 0,
                     HasValue(guest) ? AddSqlParam(QStringLiteral("Guest"), guest, 3)
                                     : AddSqlParam(QStringLiteral("Room"), room, 5));
        const bool found = HasValue(m_comm.ReadField(Variant(QStringLiteral("RESERVATIONNUMBER"))));
        if (!found && raise)
            throw RaisedError(DataBase_NotFound, QStringLiteral("FoResQuery"), QStringLiteral("Guest not found"));
        return found;
    }
    // Accepts the notification and keeps the record, so that a test can see which room and guest
    // the handler arrived at.
    bool FoNotify(ActionValue &rec) override
    {
        notified.push_back(rec);
        return true;
    }
    // Maps workstations to encoders, with ws1 and E1 as the one known pair. Towards the device the
    // encoder is filled in from the workstation, and any other workstation raises an error. From
    // the device the workstation is filled in from the encoder, and an unknown encoder leaves the
    // record as it is.
    bool GetIDMP(ActionValue &rec) override
    {
        const bool out = GetActionAttr(rec, Variant(QStringLiteral("ActionName"))).toString().startsWith(ActionOutPrefix);
        if (out) {
            if (GetActionAttr(rec, Variant(QStringLiteral("WSNum"))).toString() != QLatin1String("ws1"))
                throw RaisedError(DataBase_NotFound, QStringLiteral("GetIDMP"),
                                  QStringLiteral("Invalid IDMP configuration, IDMP_PMS_WS not found."));
            Variant coder(QStringLiteral("E1"));
            SetActionAttr(rec, Variant(QStringLiteral("KeyCoder")), coder);
        } else if (GetActionAttr(rec, Variant(QStringLiteral("KeyCoder"))).toString() == QLatin1String("E1")) {
            Variant ws(QStringLiteral("ws1"));
            SetActionAttr(rec, Variant(QStringLiteral("WSNum")), ws);
        }
        return true;
    }

    // Keeps the records in the order in which they are handed over, so that a test can check the
    // order of a list of numbers.
    bool FillDidAssignments(ActionValue &rec, qint32) override
    {
        filled.push_back(rec);
        return true;
    }

    std::vector<ActionValue> notified;
    std::vector<ActionValue> filled;
    // When set, the reservation rows the lookup positions instead of the
    // interface's guests.
    QString reservations;

private:
    CommMainClass &m_comm;
};

// Runs a whole interface server against a real database. Device records enter through
// fromDevice(), workstation requests through request(). Answers to the device are found in events,
// answers to workstations in msq, and changes to the tables are read with text().
class SvrDeviceRequestsTest : public CommDbsTest
{
protected:
    void SetUp() override
    {
        CommDbsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The configuration is put in place before up(), and the driver is initialised only after
        // the shared objects have been entered in the collection it receives.
        conf = std::make_unique<ConfFile>(QString::fromUtf8(ServerConf));
        ASSERT_TRUE(up());
        SvrInterfaceConfig::SetBuildViews(false);
        col.set(QStringLiteral("ObjForm"), Variant::object(&host));
        col.set(QStringLiteral("QorError"), Variant::object(&error));
        col.set(QStringLiteral("MonClass"), Variant::object(&mon));
        col.set(QStringLiteral("CommClass"), Variant::object(&comm));
        // The sink needs the host to set the link state when a LinkAlive record arrives, and it is
        // attached before Init so that reports from there are recorded too.
        events.host = &host;
        driver.SetParseEvt(&events);
        ASSERT_TRUE(driver.Init(col));
        SetStdSchemaCache(*driver.XmlIn(), *driver.XmlOut());
        // The driver takes ownership of the message server. The plain pointer kept in msq is for
        // looking at what was sent and must not be deleted here.
        auto owned = std::make_unique<ScriptedMsqServer>();
        msq = owned.get();
        driver.setMsqServer(std::move(owned), 5021);
        // The test and the driver share the lookups, so what a handler passes to them can be read
        // from the test afterwards.
        lookups = std::make_shared<TableLookups>(comm);
        SvrDeviceRequests::SetLookups(driver, lookups);
    }

    // Each recorded report is added to the output as a failure of its own, before the base class
    // takes the database down. Reports that a test expected are listed as well unless it cleared
    // them.
    void TearDown() override
    {
        // What the server reported tells why a case failed.
        if (HasFailure())
            for (const ErrorLine &e : events.errors)
                ADD_FAILURE() << "reported: " << e.source.toStdString() << ": " << e.descr.toStdString();
        CommDbsTest::TearDown();
    }

    // The interface settings, then the link comes alive.
    void goAlive(const QString &icfgSets = QString())
    {
        // The settings are written before the LinkStart record, so the link comes up with the new
        // values. An empty argument leaves the row as it is.
        if (!icfgSets.isEmpty()) {
            qint32 result = 0;
            ASSERT_TRUE(comm.Send(QStringLiteral("UPDATE ICFG SET ") + icfgSets + QStringLiteral(" WHERE ICFG_ID = 1"),
                                  result));
        }
        // The two records go in with the link state that belongs to each of them. The state must
        // have become alive in the end, or the remaining steps of the test would mean nothing.
        fromDevice(LinkStartReq, QStringLiteral("<LinkStart Date=\"261219\" Time=\"101010\"/>"));
        fromDevice(LinkAliveReq, QStringLiteral("<LinkAlive Date=\"261219\" Time=\"101011\"/>"));
        ASSERT_EQ(host.property("LinkState").toInt(), LinkAlive);
    }

    // The host's link state is set before the record is sent, so the driver handles the record in
    // that state. The overload without a state is for a link that is already alive.
    void fromDevice(qint32 state, const QString &xml)
    {
        host.setProperty("LinkState", state);
        qint32 result = 0;
        driver.Send(xml, result);
    }
    void fromDevice(const QString &xml) { fromDevice(LinkAlive, xml); }

    // Builds a workstation's action from its name and a list of attributes, with the values passed
    // as text. ActionOutPrefix in front of the name marks the direction towards the device, which
    // the lookups also go by.
    static ActionValue Global(const QString &actionName, const QList<QPair<QString, QString>> &attrs)
    {
        ActionValue rec(*ActionRecord::create(GlobalActionType));
        Variant name(actionName);
        SetActionAttr(rec, Variant(QStringLiteral("ActionName")), name);
        for (const auto &[k, v] : attrs) {
            Variant value(v);
            SetActionAttr(rec, Variant(k), value);
        }
        return rec;
    }

    // A workstation on connection idx announces itself and is let in.
    void logIn(qint32 idx, const QString &wsNum)
    {
        // Brings the connection up first; that adds an entry to the driver's workstation list, and
        // the entry just added is the last one.
        msq->bring(idx, CommSync);
        qint32 at = qint32(driver.wsList().size() - 1);
        driver.MsqRead(Global(QStringLiteral("LinkPmsConf"), {{QStringLiteral("DefRef3"), QStringLiteral("13.14.0")},
                                                              {QStringLiteral("WSNum"), wsNum}}),
                       at);
        // What was sent during the login is dropped, so that later checks count answers to
        // requests alone. The list index is kept for the connection number, because MsqRead wants
        // the index and the tests speak of connections.
        msq->sent.clear();
        m_wsIdx[idx] = at;
    }

    // Delivers the action as if it came from that connection. A connection that never logged in
    // would be looked up as index 0, so logIn() has to come first.
    void request(qint32 idx, const ActionValue &rec)
    {
        qint32 at = m_wsIdx.value(idx);
        driver.MsqRead(rec, at);
    }

    // Reads one value from the first row; the statement must name its column V. A database null
    // comes back as an empty string, so a test that has to tell the two apart uses COALESCE. A
    // failed query is noted, but the test goes on.
    QString text(const QString &sql)
    {
        EXPECT_TRUE(comm.Query(sql)) << sql.toStdString();
        return comm.ReadField(Variant(QStringLiteral("V"))).toString();
    }

    // The objects the driver works with are declared before it. Members are destroyed in reverse
    // order, so the driver goes first, while the host, the error and monitor objects and the event
    // sink still exist.
    ControlHost host;
    QorErrorClass error;
    MonClass mon;
    Sink events;
    ParseSvrClass driver;
    ScriptedMsqServer *msq = nullptr;
    std::shared_ptr<TableLookups> lookups;
    // Connection number to index in the driver's workstation list. A second login on the same
    // connection replaces the entry.
    QMap<qint32, qint32> m_wsIdx;
};

TEST_P(SvrDeviceRequestsTest, ACardReplyGoesToTheWorkstationThatAskedAndToNoOther)
{
    goAlive();
    logIn(1, QStringLiteral("ws1"));
    logIn(2, QStringLiteral("ws2"));
    // The request names no encoder; it is filled in from the workstation, E1 for ws1. Encoder and
    // sequence number 77 are what the device's answer is matched by later.
    request(1, Global(ActionOutPrefix + QStringLiteral("CcAuthor"),
                      {{QStringLiteral("WSNum"), QStringLiteral("ws1")}, {QStringLiteral("SequenceNum"), QStringLiteral("77")},
                       {QStringLiteral("TotalAmount"), QStringLiteral("1250")}, {QStringLiteral("PathId"), QStringLiteral("1")}}));
    ASSERT_EQ(events.toDevice().size(), 1u);
    EXPECT_EQ(RootOf(events.toDevice().front()), QStringLiteral("CcAuthor")) << events.toDevice().front().toStdString();

    // The device answers without WSNum: it is taken from the request
    // its encoder and sequence number find.
    fromDevice(QStringLiteral("<CcAuthor xmlns=\"x-schema:CcAuthorSchema_I\" AnswerStat=\"OK\" SequenceNum=\"77\" KeyCoder=\"E1\"/>"));
    ASSERT_EQ(msq->to(1).size(), 1u) << (events.errors.empty() ? "" : events.errors.front().descr.toStdString());
    EXPECT_EQ(RootOf(msq->to(1).front().text), QStringLiteral("CcAuthor"));
    EXPECT_EQ(AttrOf(msq->to(1).front().text, QStringLiteral("WSNum")), QStringLiteral("ws1"));
    EXPECT_EQ(AttrOf(msq->to(1).front().text, QStringLiteral("AnswerStat")), QStringLiteral("OK"));
    EXPECT_TRUE(msq->to(2).empty());

    // A second reply finds no request any more and names no workstation:
    // it goes to nobody rather than to everybody.
    msq->sent.clear();
    fromDevice(QStringLiteral("<CcAuthor xmlns=\"x-schema:CcAuthorSchema_I\" AnswerStat=\"OK\" SequenceNum=\"77\" KeyCoder=\"E1\"/>"));
    EXPECT_TRUE(msq->sent.empty());
    EXPECT_TRUE(events.hasError(QStringLiteral("card answers are not sent to all workstations")));
}

TEST_P(SvrDeviceRequestsTest, ACardRequestThatCannotBePreparedIsAnsweredUrToItsWorkstationOnly)
{
    goAlive();
    logIn(1, QStringLiteral("ws9"));
    logIn(2, QStringLiteral("ws2"));
    // The published CcAuthor carries KeyCoder; ws9 has no encoder.
    ASSERT_TRUE(SchemaHasAttr(driver.xmlBusiIn(), QStringLiteral("CcAuthorSchema_O"), QStringLiteral("KeyCoder")));
    // The lookup knows no encoder for ws9 and raises an error while the request is being prepared.
    // Nothing goes to the device, and the workstation is told at once instead of waiting for an
    // answer that cannot come.
    request(1, Global(ActionOutPrefix + QStringLiteral("CcAuthor"),
                      {{QStringLiteral("WSNum"), QStringLiteral("ws9")}, {QStringLiteral("SequenceNum"), QStringLiteral("5")},
                       {QStringLiteral("PathId"), QStringLiteral("1")}}));
    EXPECT_TRUE(events.toDevice().empty());
    ASSERT_EQ(msq->to(1).size(), 1u);
    EXPECT_EQ(AttrOf(msq->to(1).front().text, QStringLiteral("AnswerStat")), QStringLiteral("UR"));
    EXPECT_TRUE(msq->to(2).empty());
    EXPECT_TRUE(events.hasError(QStringLiteral("ParseSvrClass/CcCp_O")));
}

TEST_P(SvrDeviceRequestsTest, TheTrack2DateSeparatorReplacesTheFirstNonDigitOnly)
{
    struct Case
    {
        const char *track2, *sep, *expected;
    };
    // In "1234D56D78" the D at position 4 is replaced and the one behind 56 stays. A track without
    // such a character gets no separator inserted, an empty separator leaves the track as it is
    // instead of removing the D, and an empty track stays empty.
    const Case cases[] = {{"1234D5678", "=", "1234=5678"}, {"1234D56D78", "=", "1234=56D78"},
                          {"12345678", "=", "12345678"},   {"1234D5678", "", "1234D5678"},
                          {"", "=", ""}};
    for (const Case &c : cases)
        EXPECT_EQ(SvrCardHandlers::WithDateSeparator(QLatin1String(c.track2), QLatin1String(c.sep)),
                  QLatin1String(c.expected))
            << c.track2;
}

TEST_P(SvrDeviceRequestsTest, CourtesyCardRequestsToAddACardGoToThePmsAndTheRestAreRefused)
{
    goAlive();
    // The published request carries no card reference: the PMS takes no
    // card; the device still gets its reply.
    fromDevice(QStringLiteral("<CcCourtesy xmlns=\"x-schema:CcCourtesySchema_I\" AnswerStat=\"OK\" RequestType=\"1\"/>"));
    ASSERT_EQ(events.toDevice().size(), 1u);
    EXPECT_EQ(RootOf(events.toDevice().front()), QStringLiteral("CcCourtesy"));
    // No row in YMBC means that the PMS stored no card, although the device was given its reply.
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) V FROM YMBC")), QStringLiteral("0"));
    EXPECT_TRUE(events.hasError(QStringLiteral("CommDbs/MorAction")) || !events.mon.empty());

    // Another request cannot be answered with a status the device's schema
    // lacks: refused with the reason; an answer kind is refused outright.
    fromDevice(QStringLiteral("<CcCourtesy xmlns=\"x-schema:CcCourtesySchema_I\" AnswerStat=\"OK\" RequestType=\"2\"/>"));
    EXPECT_TRUE(events.hasError(QStringLiteral("automatic reply not possible")));
    // The records are not cleared between the requests, so a count that stays at 1 shows that the
    // first reply is still the only one: neither type 2 nor 4, 16 or 0 has been answered.
    for (const char *type : {"4", "16", "0"}) {
        fromDevice(QStringLiteral("<CcCourtesy xmlns=\"x-schema:CcCourtesySchema_I\" AnswerStat=\"OK\" RequestType=\"%1\"/>")
                       .arg(QLatin1String(type)));
        EXPECT_EQ(events.toDevice().size(), 1u) << type;
    }
    EXPECT_TRUE(events.hasError(QStringLiteral("as ActType=QorReply is currently not supported")));
}

TEST_P(SvrDeviceRequestsTest, AHandlerWhoseTransactionIsRefusedStillAnswersWithAStatus)
{
    qint32 result = 0;
    // Both the switch and the link start need the database, so they come before it is closed. With
    // ICFG_CMD_MSG at 2 message requests are active, and the failing transaction is then what the
    // handler has to deal with.
    ASSERT_TRUE(comm.Send(QStringLiteral("UPDATE ICFG SET ICFG_CMD_MSG = 2 WHERE ICFG_ID = 1"), result));
    goAlive();
    // The database goes away: no transaction can begin.
    comm.dbsServer()->database().close();
    struct Case
    {
        const char *request;
        const char *answer;
    };
    // Two handlers with different answer types are tried: a courtesy request is answered by a
    // record of its own name, a message request by GuestMessText. Either way exactly one record
    // goes out and the refused transaction is reported.
    for (const Case &c : {Case{"<CcCourtesy xmlns=\"x-schema:CcCourtesySchema_I\" AnswerStat=\"OK\" RequestType=\"1\"/>",
                               "CcCourtesy"},
                          Case{"<GuestMessRequest xmlns=\"x-schema:GuestMessRequestSchema_I\" GuestNum=\"5001\" "
                               "MessageId=\"12\"/>",
                               "GuestMessText"}}) {
        SCOPED_TRACE(c.request);
        events.up.clear();
        events.errors.clear();
        fromDevice(QString::fromLatin1(c.request));
        const std::vector<QString> out = events.toDevice();
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(RootOf(out.front()), QLatin1String(c.answer)) << out.front().toStdString();
        EXPECT_TRUE(events.hasError(QStringLiteral("refused to begin a transaction")));
    }
    events.errors.clear();
}

// An action towards the PMS that no handler carries out is an unknown
// action: reported, and nothing is answered or changed.
TEST_P(SvrDeviceRequestsTest, AnActionWithoutAHandlerIsReportedAsUnknown)
{
    goAlive();
    // The handler is registered under the full action name with its direction prefix. With it in
    // place this same request is answered by a GuestMessText.
    driver.deviceHandlers().unplug(QStringLiteral("Qor_In_Action_GuestMessRequest"));
    events.up.clear();
    events.errors.clear();
    fromDevice(QStringLiteral("<GuestMessRequest xmlns=\"x-schema:GuestMessRequestSchema_I\" GuestNum=\"5001\" "
                              "MessageId=\"12\"/>"));
    EXPECT_TRUE(events.toDevice().empty());
    bool reported = false;
    // Number, source and description must match within one entry; the same three found in separate
    // reports would not count.
    for (const ErrorLine &e : events.errors)
        reported = reported
                   || (e.number == Parse_InvRecType && e.source.startsWith(QStringLiteral("ParseSvrClass/Send/"))
                       && e.descr == QStringLiteral("Unknown Action:\"Qor_In_Action_GuestMessRequest\""));
    EXPECT_TRUE(reported);
    events.errors.clear();
}

TEST_P(SvrDeviceRequestsTest, TheLinkStartReportsConfigurationFaultsAndTheNightAuditPacksTheTables)
{
    qint32 result = 0;
    // Sets up two faults and two history rows. The new room carries number 101, which interface 1
    // has already, so the numbers are no longer unique. History row 900 is from 2020 and row 901
    // from the moment of the insert.
    for (const char *sql :
         {"UPDATE ICFG SET ICFG_ZDCO_ID = 4711 WHERE ICFG_ID = 1",
          "INSERT INTO IRMS (IRMS_ID, IRMS_ICFG_ID, IRMS_EXT_NUM, IRMS_EXT_TYPE, IRMS_IO, IRMS_DEST_ID, IRMS_DEST_TYPE)"
          " VALUES (50, 1, '101', 'R', 0, 101, 0)",
          "INSERT INTO IHST (IHST_ID, IHST_ICFG_ID, IHST_DATE) VALUES (900, 1, TO_DATE('01.01.2020', 'DD.MM.YYYY'))",
          "INSERT INTO IHST (IHST_ID, IHST_ICFG_ID, IHST_DATE) VALUES (901, 1, SYSDATE)"})
        ASSERT_TRUE(comm.Send(QString::fromLatin1(sql), result)) << sql;
    goAlive();
    // Reported, and the link came up all the same.
    EXPECT_TRUE(events.hasError(QStringLiteral("Found invalid ICFG_ZDCO_ID=\"4711\"")));
    EXPECT_TRUE(events.hasError(QStringLiteral("Found duplicates in IRMS")));
    events.errors.clear();

    logIn(1, QStringLiteral("ws1"));
    // The night audit removes the row from 2020 and leaves the one from today, which shows that
    // the packing goes by date.
    request(1, Global(ActionOutPrefix + QStringLiteral("NightauditStart"), {}));
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) V FROM IHST WHERE IHST_ID = 900")), QStringLiteral("0"));
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) V FROM IHST WHERE IHST_ID = 901")), QStringLiteral("1"));
}

// A negative IDRV_IHST writes no history, and its packing's cut-off lies
// that many days ahead of today: a few days ahead takes the whole history,
// one off the calendar (the smallest 32-bit value: some 5.9 million years
// ahead) takes nothing, nor does one as far back.
TEST_P(SvrDeviceRequestsTest, TheNightAuditsHistoryCutOffOffTheCalendarDeletesNothing)
{
    // With -5 the cut-off is five days from now and both rows are older, so none is kept. With 90
    // it lies three months back: the row from 2020 goes and today's stays. With either extreme
    // both rows are kept.
    const struct
    {
        const char *days;
        const char *kept;
    } cases[] = {{"-5", "0"}, {"-2147483648", "2"}, {"2147483647", "2"}, {"90", "1"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.days);
        qint32 result = 0;
        // A case may delete both rows, so each pass empties the table and inserts them again, and
        // sets the number of days before the link starts.
        for (const QString &sql :
             {QStringLiteral("DELETE FROM IHST"),
              QStringLiteral("UPDATE IDRV SET IDRV_IHST = %1 WHERE IDRV_ICFG_ID = 1").arg(QLatin1String(c.days)),
              QStringLiteral("INSERT INTO IHST (IHST_ID, IHST_ICFG_ID, IHST_DATE) VALUES (900, 1, "
                             "TO_DATE('01.01.2020', 'DD.MM.YYYY'))"),
              QStringLiteral("INSERT INTO IHST (IHST_ID, IHST_ICFG_ID, IHST_DATE) VALUES (901, 1, SYSDATE)")})
            ASSERT_TRUE(comm.Send(sql, result)) << sql.toStdString();
        goAlive();
        logIn(1, QStringLiteral("ws1"));
        // Cleared so that the PackIHST line looked for below comes from this case and not from the
        // one before.
        events.mon.clear();
        request(1, Global(ActionOutPrefix + QStringLiteral("NightauditStart"), {}));
        EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) V FROM IHST")), QLatin1String(c.kept));
        // Nothing to delete is no failure.
        const bool packed
            = std::find(events.mon.begin(), events.mon.end(), QStringLiteral("ParseSvrClass/PackIHST=True"))
              != events.mon.end();
        EXPECT_TRUE(packed);
    }
}

TEST_P(SvrDeviceRequestsTest, AMessageRequestIsAlwaysAnswered)
{
    struct Case
    {
        const char *name;
        const char *cmdMsg;
        const char *guest;
        bool textFromPms;
    };
    // A value of 8 has no bit 2, so message requests are off. Guest 4711 is not in house. These
    // two cases have to be answered just like the one for guest 5001, with the MessageId of the
    // request in the answer.
    const Case cases[] = {{"feature off", "8", "5001", false},
                          {"guest unknown", "2", "4711", false},
                          {"guest in house", "2", "5001", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qint32 result = 0;
        ASSERT_TRUE(comm.Send(QStringLiteral("UPDATE ICFG SET ICFG_CMD_MSG = %1 WHERE ICFG_ID = 1").arg(QLatin1String(c.cmdMsg)),
                              result));
        goAlive();
        events.up.clear();
        fromDevice(QStringLiteral("<GuestMessRequest xmlns=\"x-schema:GuestMessRequestSchema_I\" GuestNum=\"%1\" MessageId=\"12\"/>")
                       .arg(QLatin1String(c.guest)));
        const std::vector<QString> out = events.toDevice();
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(RootOf(out.front()), QStringLiteral("GuestMessText")) << out.front().toStdString();
        EXPECT_TRUE(out.front().contains(QStringLiteral("MessageId=\"12\""))) << out.front().toStdString();
        // Ends the link so that the next case starts it again with its own setting.
        fromDevice(LinkAlive, QStringLiteral("<LinkEnd Date=\"261219\" Time=\"101012\"/>"));
    }
}

TEST_P(SvrDeviceRequestsTest, AGuestMessageGoesToTheReservationsDestinationWhenTheRoomIsUnknown)
{
    goAlive(QStringLiteral("ICFG_CMD_MSG = 8"));
    // Room 555 does not exist, but guest 5001 does. The room is then given as the reservation's
    // destination, type and id joined by a bar: 0|101.
    fromDevice(QStringLiteral("<GuestMess xmlns=\"x-schema:GuestMessSchema_I\" GuestNum=\"5001\" RoomNum=\"555\" MessageText=\"Call home\"/>"));
    ASSERT_EQ(lookups->notified.size(), 1u);
    EXPECT_EQ(GetActionAttr(lookups->notified.front(), Variant(QStringLiteral("RoomNum"))).toString(),
              QStringLiteral("0|101"));

    // Without the feature the message is refused with its reason.
    qint32 result = 0;
    // 2 lacks bit 8, which the first part of the test used to allow messages from the device. The
    // link is started again with the new value, and the number of notifications must stay at 1.
    ASSERT_TRUE(comm.Send(QStringLiteral("UPDATE ICFG SET ICFG_CMD_MSG = 2 WHERE ICFG_ID = 1"), result));
    goAlive();
    fromDevice(QStringLiteral("<GuestMess xmlns=\"x-schema:GuestMessSchema_I\" GuestNum=\"5001\" RoomNum=\"101\"/>"));
    EXPECT_EQ(lookups->notified.size(), 1u);
    EXPECT_TRUE(events.hasError(QStringLiteral("GuestMessage feature not active in ICFG_CMD_MSG")));
}

TEST_P(SvrDeviceRequestsTest, ALocatorRequestForAnUnknownGuestIsAnsweredNg)
{
    goAlive();
    // The guest lookup finds no row for 4711. The device still gets one record back, a
    // LocatorRetrieve with the status NG, and is not left waiting.
    fromDevice(QStringLiteral("<LocatorRetrieve xmlns=\"x-schema:LocatorRetrieveSchema_I\" GuestNum=\"4711\"/>"));
    const std::vector<QString> out = events.toDevice();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(RootOf(out.front()), QStringLiteral("LocatorRetrieve"));
    EXPECT_EQ(AttrOf(out.front(), QStringLiteral("AnswerStat")), QStringLiteral("NG"));
}

TEST_P(SvrDeviceRequestsTest, RoomEquipmentSetsTheStatesTheRoomAllowsInOneUpdate)
{
    qint32 result = 0;
    // The rights differ by room and state: a 5 lets the device's value be written, a 4 does not.
    // Room 101 therefore takes just the do-not-disturb state, room 102 both.
    ASSERT_TRUE(comm.Send(QStringLiteral("UPDATE IRMS SET IRMS_AL_COS = 4, IRMS_AL_DND = 5 WHERE IRMS_ID = 1"), result));
    ASSERT_TRUE(comm.Send(QStringLiteral("UPDATE IRMS SET IRMS_AL_COS = 5, IRMS_AL_DND = 5 WHERE IRMS_ID = 2"), result));
    goAlive();
    // Room 101 allows do-not-disturb alone.
    fromDevice(QStringLiteral("<RoomEquipment xmlns=\"x-schema:RoomEquipmentSchema_I\" RoomNum=\"101\" ClassofService=\"2\" DoNotdisturb=\"1\"/>"));
    EXPECT_EQ(text(QStringLiteral("SELECT IRMS_ST_DND V FROM IRMS WHERE IRMS_ID = 1")), QStringLiteral("1"));
    // COALESCE turns the null into "none", because a null read through text() would look the same
    // as a stored empty string.
    EXPECT_EQ(text(QStringLiteral("SELECT COALESCE(IRMS_ST_COS, 'none') V FROM IRMS WHERE IRMS_ID = 1")),
              QStringLiteral("none"));
    fromDevice(QStringLiteral("<RoomEquipment xmlns=\"x-schema:RoomEquipmentSchema_I\" RoomNum=\"102\" ClassofService=\"3\" RoomStatus=\"2\"/>"));
    EXPECT_EQ(text(QStringLiteral("SELECT IRMS_ST_COS V FROM IRMS WHERE IRMS_ID = 2")), QStringLiteral("3"));
    // The room status goes to the PMS table instead of the interface's room row. The room is named
    // there by destination type and id, 0|102.
    EXPECT_EQ(text(QStringLiteral("SELECT YEQP_STATE V FROM YEQP WHERE YEQP_ROOM = '0|102'")).left(1), QStringLiteral("2"));

    // A value that does not fit its column fails the update: nothing of the
    // record stays and the error is reported.
    const QString longValue(40, u'x');
    fromDevice(QStringLiteral("<RoomEquipment xmlns=\"x-schema:RoomEquipmentSchema_I\" RoomNum=\"102\" ClassofService=\"%1\" DoNotdisturb=\"0\"/>")
                   .arg(longValue));
    // Checked on PostgreSQL alone, since SQLite does not enforce a column's declared text length.
    // The class of service keeps its earlier 3, and do-not-disturb, which fitted its column, is
    // not written either.
    if (GetParam() == SqlBackend::Postgres) {
        EXPECT_EQ(text(QStringLiteral("SELECT IRMS_ST_COS V FROM IRMS WHERE IRMS_ID = 2")), QStringLiteral("3"));
        EXPECT_EQ(text(QStringLiteral("SELECT IRMS_ST_DND V FROM IRMS WHERE IRMS_ID = 2")), QStringLiteral(""));
    }

    // Neither room, guest nor printer: refused with its reason.
    fromDevice(QStringLiteral("<RoomEquipment xmlns=\"x-schema:RoomEquipmentSchema_I\" ClassofService=\"1\"/>"));
    EXPECT_TRUE(events.hasError(QStringLiteral("RoomNum, GuestNum or PrinterPort does not found in Action")));
}

// The room's states go back to the row of the room id as it was read, also
// an id that is no whole number or a whole one beyond the 53 bits of a
// double (the embedded database keeps both).
TEST_P(SvrDeviceRequestsTest, RoomEquipmentWritesTheStatesToTheRoomIdAsRead)
{
    // The second id is 2^53 + 1, which as a double would become 9007199254740992. The last two
    // need their full 17 digits. An id changed on the way would match no row, and the state would
    // stay 0.
    for (const char *id : {"1", "9007199254740993", "1.0000000000000002", "0.12345678901234568"}) {
        SCOPED_TRACE(id);
        // A case is left out when the room cannot be given that id, as not both backends can hold
        // the later ones.
        if (!renumberRoom101(QLatin1String(id)))
            continue;
        sendSql(QStringLiteral("UPDATE IRMS SET IRMS_AL_DND = 5, IRMS_ST_DND = '0' WHERE IRMS_EXT_NUM = '101'"));
        goAlive();
        fromDevice(QStringLiteral("<RoomEquipment xmlns=\"x-schema:RoomEquipmentSchema_I\" RoomNum=\"101\" "
                                  "DoNotdisturb=\"1\"/>"));
        EXPECT_EQ(text(QStringLiteral("SELECT IRMS_ST_DND V FROM IRMS WHERE IRMS_EXT_NUM = '101'")),
                  QStringLiteral("1"));
        // Puts the id back to 1, so that the next pass starts from the room as it was.
        sendSql(QStringLiteral("UPDATE IRMS SET IRMS_ID = 1 WHERE IRMS_EXT_NUM = '101'"));
    }
}

TEST_P(SvrDeviceRequestsTest, VoiceMailStatesAreNormalised)
{
    struct Case
    {
        const char *in, *out;
    };
    // Four digits are read as two pairs without leading zeros, so "0301" becomes "3|1". A pair
    // already in that form, Y or N, and the single digit stay, with letters raised to upper case.
    // Text that fits no form becomes "1".
    const Case cases[] = {{"3|1", "3|1"}, {"0301", "3|1"}, {"y", "Y"}, {"N", "N"}, {"7", "7"}, {"abc", "1"}};
    for (const Case &c : cases)
        EXPECT_EQ(SvrRoomEquipment::NormaliseVoiceMail(Variant(QLatin1String(c.in))).toString(), QLatin1String(c.out))
            << c.in;
}

// A device's remote check-out: the PMS side knows no schema of it, the
// device declares its own.
const char *const ChkoSchemas[] = {
    R"(<Schema name="GuestRemoteChkoSchema_I" xmlns="urn:schemas-microsoft-com:xml-data"><ElementType name="GuestRemoteChko" model="closed"><AttributeType name="RoomNum"/><attribute type="RoomNum"/><AttributeType name="GuestNum"/><attribute type="GuestNum"/><AttributeType name="BalanceAmount"/><attribute type="BalanceAmount"/></ElementType></Schema>)",
    R"(<Schema name="GuestRemoteChkoSchema_O" xmlns="urn:schemas-microsoft-com:xml-data"><ElementType name="GuestRemoteChko" model="closed"><AttributeType name="RoomNum"/><attribute type="RoomNum"/><AttributeType name="GuestNum"/><attribute type="GuestNum"/><AttributeType name="BalanceAmount"/><attribute type="BalanceAmount"/><AttributeType name="AnswerStat"/><attribute type="AnswerStat"/></ElementType></Schema>)"};

TEST_P(SvrDeviceRequestsTest, TheBillViewListsTheGuestsItemsAndTheirBalance)
{
    qint32 result = 0;
    // Guest 5001 has two items, 10.00 and 2.50, together 12.50. The 99 belongs to guest 5002 and
    // would show in the sum if the items were not limited to the guest.
    for (const char *row : {"(5001, '101', 10.00, NULL)", "(5001, '101', 2.50, NULL)", "(5002, '102', 99, NULL)"})
        ASSERT_TRUE(comm.Send(QStringLiteral("INSERT INTO Y6_QOR_GETBILLITEMYRES (RESERVATION_ID, ROOMNUMBER, ITEMAMOUNT, "
                                             "POSTDATE) VALUES ")
                                  + QLatin1String(row),
                              result));
    struct Case
    {
        const char *name;
        const char *cmdBil;
        const char *guest;
        const char *status;
        const char *balance;
        int items;
    };
    // The device gets a GuestBillBalance record in each case: NF when the bill feature is off, NG
    // when the guest is not found, both with balance 0 and no items, and OK with the sum.
    const Case cases[] = {{"feature off", "0", "5001", "NF", "0", 0},
                          {"guest in house", "1", "5001", "OK", "12.50", 2},
                          {"guest unknown", "1", "4711", "NG", "0", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(comm.Send(QStringLiteral("UPDATE ICFG SET ICFG_CMD_BIL = %1 WHERE ICFG_ID = 1").arg(QLatin1String(c.cmdBil)),
                              result));
        goAlive();
        events.up.clear();
        fromDevice(QStringLiteral("<GuestBillRequest xmlns=\"x-schema:GuestBillRequestSchema_I\" GuestNum=\"%1\"/>")
                       .arg(QLatin1String(c.guest)));
        const std::vector<QString> out = events.toDevice();
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(RootOf(out.front()), QStringLiteral("GuestBillBalance")) << out.front().toStdString();
        EXPECT_EQ(AttrOf(out.front(), QStringLiteral("AnswerStat")), QLatin1String(c.status)) << out.front().toStdString();
        // The amount may be written with a decimal comma, so the comma is turned into a point
        // before the comparison.
        EXPECT_EQ(AttrOf(out.front(), QStringLiteral("BalanceAmount")).replace(u',', u'.'), QLatin1String(c.balance))
            << out.front().toStdString();
        // No items show as one empty item element.
        EXPECT_EQ(out.front().count(QStringLiteral("<GuestBillItem ")), c.items) << out.front().toStdString();
        fromDevice(LinkAlive, QStringLiteral("<LinkEnd Date=\"261219\" Time=\"101012\"/>"));
    }
}

// The demo hotel's bill items carry what the bill view reads: the items of
// one point-of-sale check are shown as one, under the check's main article.
TEST_P(SvrDeviceRequestsTest, TheBillViewGroupsTheItemsOfAPointOfSaleCheck)
{
    qint32 result = 0;
    // Two rows share check C-17 and make one item, the minibar row makes the second. The balance
    // covers all three: 3.00 + 4.00 + 2.50 = 9.50. The column WINDOW is quoted because the word is
    // reserved in PostgreSQL.
    for (const char *row : {"(5001, '101', 3.00, 1, 'C-17', 'POS', 'Restaurant', NULL, NULL, NULL, 1)",
                            "(5001, '101', 4.00, 1, 'C-17', 'POS', 'Restaurant', NULL, NULL, NULL, 1)",
                            "(5001, '101', 2.50, 1, NULL, NULL, NULL, '200', 'Minibar', 'Water', 2)"})
        ASSERT_TRUE(
            comm.Send(QStringLiteral("INSERT INTO Y6_QOR_GETBILLITEMYRES (RESERVATION_ID, ROOMNUMBER, ITEMAMOUNT, "
                                     "ITEMDISPLAYFLAG, POS_CHECKNR, MAIN_SHORTDESC, MAIN_LONGDESC, "
                                     "DEPCODE_NUMERICDESCRIPTION, DEPCODE_LONGDESCRIPTION, ITEMDESCRIPTION, "
                                     "\"WINDOW\") VALUES ")
                          + QLatin1String(row),
                      result));
    ASSERT_TRUE(comm.Send(QStringLiteral("UPDATE ICFG SET ICFG_CMD_BIL = 9 WHERE ICFG_ID = 1"), result));
    goAlive();
    events.up.clear();
    fromDevice(QStringLiteral("<GuestBillRequest xmlns=\"x-schema:GuestBillRequestSchema_I\" GuestNum=\"5001\"/>"));
    const std::vector<QString> out = events.toDevice();
    ASSERT_EQ(out.size(), 1u);
    const QString bill = out.front();
    EXPECT_EQ(AttrOf(bill, QStringLiteral("AnswerStat")), QStringLiteral("OK")) << bill.toStdString();
    EXPECT_EQ(AttrOf(bill, QStringLiteral("BalanceAmount")).replace(u',', u'.'), QStringLiteral("9.50"));
    EXPECT_EQ(bill.count(QStringLiteral("<GuestBillItem ")), 2) << bill.toStdString();
    // The grouped item takes its text from the main article's long description and its department
    // code from the short one, not from the single rows.
    EXPECT_TRUE(bill.contains(QStringLiteral("ItemDescription=\"Restaurant\""))) << bill.toStdString();
    EXPECT_TRUE(bill.contains(QStringLiteral("DepartmentCode=\"POS\""))) << bill.toStdString();
    // An item without a check is described by its department's long text and its own description,
    // joined by a space.
    EXPECT_TRUE(bill.contains(QStringLiteral("ItemDescription=\"Minibar Water\""))) << bill.toStdString();
}

TEST_P(SvrDeviceRequestsTest, ARemoteCheckOutSumsTheBillAndAnswersWithThePmsStatus)
{
    qint32 result = 0;
    ASSERT_TRUE(comm.Send(QStringLiteral("INSERT INTO Y6_QOR_GETBILLITEMYRES (RESERVATION_ID, ROOMNUMBER, ITEMAMOUNT) "
                                         "VALUES (5001, '101', 7.25)"),
                          result));
    // The schema ending in _I goes to the cache of XmlOut() and the one ending in _O to that of
    // XmlIn(). A negative return means that the schema was not taken, and the request could not be
    // handled without it.
    for (const char *schema : ChkoSchemas) {
        const QString text = QString::fromUtf8(schema);
        ASSERT_GE((text.contains(QLatin1String("_I")) ? driver.XmlOut() : driver.XmlIn())->AddSchemaCache(text), 0);
    }
    struct Case
    {
        const char *name;
        const char *cmdBil;
        const char *guest;
        const char *status;
    };
    // Bit 16 of ICFG_CMD_BIL turns remote check-out on. With 0 the answer is NF, and with the
    // feature on an unknown guest gives NG.
    const Case cases[] = {{"feature off", "0", "5001", "NF"}, {"guest in house", "16", "5001", "OK"},
                          {"guest unknown", "16", "4711", "NG"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(comm.Send(QStringLiteral("UPDATE ICFG SET ICFG_CMD_BIL = %1 WHERE ICFG_ID = 1").arg(QLatin1String(c.cmdBil)),
                              result));
        goAlive();
        events.up.clear();
        events.mon.clear();
        fromDevice(QStringLiteral("<GuestRemoteChko xmlns=\"x-schema:GuestRemoteChkoSchema_I\" GuestNum=\"%1\"/>")
                       .arg(QLatin1String(c.guest)));
        const std::vector<QString> out = events.toDevice();
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(RootOf(out.front()), QStringLiteral("GuestRemoteChko"));
        EXPECT_EQ(AttrOf(out.front(), QStringLiteral("AnswerStat")), QLatin1String(c.status)) << out.front().toStdString();
        // The request carries no amount, so the server adds up the guest's items itself. The sum
        // is looked for on the monitor, in either decimal notation.
        if (QLatin1String(c.status) == QLatin1String("OK")) {
            bool summed = false;
            for (const QString &line : events.mon)
                summed = summed || line.contains(QStringLiteral("Get BalanceAmount=\"7.25\""))
                         || line.contains(QStringLiteral("Get BalanceAmount=\"7,25\""));
            EXPECT_TRUE(summed);
        }
        fromDevice(LinkAlive, QStringLiteral("<LinkEnd Date=\"261219\" Time=\"101012\"/>"));
    }
}

TEST_P(SvrDeviceRequestsTest, AGuestsVirtualNumbersGoToThePmsOneByOne)
{
    goAlive(QStringLiteral("ICFG_CMD_VN = 3"));
    // The handler is fetched by name and called directly, so this test sees its effect on the
    // tables without a workstation or a device in between.
    const SvrHandlerTable::Handler *toPms = driver.requestHandlers().find(QStringLiteral("RoomAssignmentToPms"));
    ASSERT_NE(toPms, nullptr);
    // The three equipment lists run in parallel, one entry per number. 7001 has status 1 and is
    // assigned to room 101; 7002 has status 0 and gets a row without a room.
    ActionValue guest = Global(ActionOutPrefix + QStringLiteral("GuestIn"),
                               {{QStringLiteral("RoomNum"), QStringLiteral("101")}, {QStringLiteral("GuestNum"), QStringLiteral("5001")},
                                {QStringLiteral("EquipmentStatus"), QStringLiteral("1|0")},
                                {QStringLiteral("EquipmentNumber"), QStringLiteral("7001|7002")},
                                {QStringLiteral("EquipmentPoolId"), QStringLiteral("1|1")}});
    EXPECT_TRUE((*toPms)(guest));
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) V FROM YRMA")), QStringLiteral("2"));
    EXPECT_EQ(text(QStringLiteral("SELECT YRMA_ROOM V FROM YRMA WHERE YRMA_EQUIP_NUM = '7001'")), QStringLiteral("101"));
    EXPECT_EQ(text(QStringLiteral("SELECT COALESCE(YRMA_ROOM, '') V FROM YRMA WHERE YRMA_EQUIP_NUM = '7002'")), QString());

    // A swap or an interface without virtual numbers has nothing to do.
    ActionValue swap = guest;
    Variant yes(QStringLiteral("Y"));
    // With the swap flag the handler returns true without doing anything, so the table still has
    // its two rows.
    SetActionAttr(swap, Variant(QStringLiteral("SwapFlag")), yes);
    EXPECT_TRUE((*toPms)(swap));
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) V FROM YRMA")), QStringLiteral("2"));
}

TEST_P(SvrDeviceRequestsTest, ADevicesRoomAssignmentsGoToThePmsInListOrder)
{
    goAlive(QStringLiteral("ICFG_CMD_VN = 3"));
    fromDevice(QStringLiteral("<RoomAssignment xmlns=\"x-schema:RoomAssignmentSchema_I\" GuestNum=\"5001\" RoomNum=\"101\" "
                              "EquipmentNumber=\"7001|7002\" AnswerStat=\"OK\" ClearText=\"\"/>"));
    // The list "7001|7002" is split into one call per number, in the order of the list, and each
    // number also gets its row in YRMA.
    ASSERT_EQ(lookups->filled.size(), 2u);
    EXPECT_EQ(GetActionAttr(lookups->filled.at(0), Variant(QStringLiteral("EquipmentNumber"))).toString(), QStringLiteral("7001"));
    EXPECT_EQ(GetActionAttr(lookups->filled.at(1), Variant(QStringLiteral("EquipmentNumber"))).toString(), QStringLiteral("7002"));
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) V FROM YRMA")), QStringLiteral("2"));
}

INSTANTIATE_TEST_SUITE_P(Backends, SvrDeviceRequestsTest, BothBackends(), BackendNamer());

// Adds a lock interface to the base fixture: keys switched on, a track format chosen, the views
// built and two workstations logged in. The tests of the base fixture are not run again here,
// because each suite runs just the tests written for it.
class SvrKeyRequestsTest : public SvrDeviceRequestsTest
{
protected:
    void SetUp() override
    {
        SvrDeviceRequestsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        qint32 result = 0;
        // Chooses the track format before the link starts. The tests expect the 16 digits that
        // StandardTrack2 builds.
        ASSERT_TRUE(comm.Send(QStringLiteral("UPDATE IDRV SET IDRV_TR2_NUM = 1 WHERE IDRV_ICFG_ID = 1"), result));
        // The card view comes with the link's views.
        SvrInterfaceConfig::SetBuildViews(true);
        goAlive(QStringLiteral("ICFG_CMD_KEY = 1"));
        logIn(1, QStringLiteral("ws1"));
        logIn(2, QStringLiteral("ws2"));
        events.up.clear();
    }
    // The view switch is static, so it is set back before the base class cleans up; otherwise
    // later tests in the same process would build the views as well.
    void TearDown() override
    {
        SvrInterfaceConfig::SetBuildViews(false);
        SvrDeviceRequestsTest::TearDown();
    }

    // Asks from ws1 for one new card (type N) for guest 5001 in room 101. Tests use it to get a
    // first row into ICRD.
    void keyRequest()
    {
        request(1, Global(ActionOutPrefix + QStringLiteral("KeyRequest"),
                          {{QStringLiteral("RoomNum"), QStringLiteral("101")}, {QStringLiteral("GuestNum"), QStringLiteral("5001")},
                           {QStringLiteral("KeyType"), QStringLiteral("N")}, {QStringLiteral("KeyCount"), QStringLiteral("1")},
                           {QStringLiteral("WSNum"), QStringLiteral("ws1")}, {QStringLiteral("UserID"), QStringLiteral("anna")}}));
    }
};

TEST_P(SvrKeyRequestsTest, AKeyRequestReachesTheLockSideAndItsAnswerOnlyTheWorkstationThatAsked)
{
    keyRequest();
    const std::vector<QString> out = events.toDevice();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(RootOf(out.front()), QStringLiteral("KeyRequest"));
    EXPECT_EQ(AttrOf(out.front(), QStringLiteral("KeyCoder")), QStringLiteral("E1"));
    // The track is made of the 1, the room number filled up to seven digits and the guest number
    // filled up to eight: 1, 0000101 and 00005001.
    EXPECT_EQ(AttrOf(out.front(), QStringLiteral("Track2")), QStringLiteral("1000010100005001")) << out.front().toStdString();
    // The card is stored with status SV and sequence number 0 before the lock has answered, and
    // the workstation has heard nothing yet. The lock's OK later changes the status of this row.
    EXPECT_EQ(text(QStringLiteral("SELECT ICRD_ANSWERSTAT || '/' || ICRD_KEYTYPE || '/' || ICRD_SEQ_NUM V FROM ICRD")),
              QStringLiteral("SV/N/0"));
    EXPECT_TRUE(msq->to(1).empty());

    fromDevice(QStringLiteral("<KeyAnswer xmlns=\"x-schema:KeyAnswerSchema_I\" AnswerStat=\"OK\" KeyCoder=\"E1\" WSNum=\"ws1\"/>"));
    ASSERT_EQ(msq->to(1).size(), 1u);
    EXPECT_EQ(RootOf(msq->to(1).front().text), QStringLiteral("KeyAnswer"));
    EXPECT_EQ(AttrOf(msq->to(1).front().text, QStringLiteral("AnswerStat")), QStringLiteral("OK"));
    EXPECT_TRUE(msq->to(2).empty());
    EXPECT_EQ(text(QStringLiteral("SELECT ICRD_ANSWERSTAT || '/' || ICRD_ACTIVE V FROM ICRD")), QStringLiteral("OK/1"));
}

TEST_P(SvrKeyRequestsTest, AKeyAnswerWhoseRoomIsGoneStillReachesItsWorkstationWithItsStatus)
{
    keyRequest();
    ASSERT_EQ(events.toDevice().size(), 1u);
    qint32 result = 0;
    // The room is renamed after the request went out, so the lookup no longer finds 101 when the
    // answer arrives. The card row cannot be updated and stays at SV, but the workstation must
    // still get the NG it is waiting for.
    ASSERT_TRUE(comm.Send(QStringLiteral("UPDATE IRMS SET IRMS_EXT_NUM = 'gone' WHERE IRMS_ID = 1"), result));
    fromDevice(QStringLiteral("<KeyAnswer xmlns=\"x-schema:KeyAnswerSchema_I\" AnswerStat=\"NG\" KeyCoder=\"E1\" WSNum=\"ws1\"/>"));
    ASSERT_EQ(msq->to(1).size(), 1u);
    EXPECT_EQ(AttrOf(msq->to(1).front().text, QStringLiteral("AnswerStat")), QStringLiteral("NG"));
    EXPECT_TRUE(msq->to(2).empty());
    EXPECT_EQ(text(QStringLiteral("SELECT ICRD_ANSWERSTAT V FROM ICRD")), QStringLiteral("SV"));
    EXPECT_TRUE(events.hasError(QStringLiteral("ParseSvrClass/KeyAnswer_I/")));
    events.errors.clear();
}

TEST_P(SvrKeyRequestsTest, AKeyRequestWithTheFeatureOffIsAnsweredUrAtOnce)
{
    qint32 result = 0;
    // The fixture has already brought the link up with keys switched on. The link is therefore
    // ended and started again with the new value, and the workstation logs in once more.
    ASSERT_TRUE(comm.Send(QStringLiteral("UPDATE ICFG SET ICFG_CMD_KEY = 0 WHERE ICFG_ID = 1"), result));
    fromDevice(LinkAlive, QStringLiteral("<LinkEnd Date=\"261219\" Time=\"101012\"/>"));
    goAlive();
    logIn(1, QStringLiteral("ws1"));
    events.up.clear();
    keyRequest();
    EXPECT_TRUE(events.toDevice().empty());
    ASSERT_EQ(msq->to(1).size(), 1u);
    EXPECT_EQ(RootOf(msq->to(1).front().text), QStringLiteral("KeyAnswer"));
    EXPECT_EQ(AttrOf(msq->to(1).front().text, QStringLiteral("AnswerStat")), QStringLiteral("UR"));
    EXPECT_TRUE(events.hasError(QStringLiteral("KeyRequest not supported (ICFG_CMD_KEY=\"0\")")));
    events.errors.clear();
}

TEST_P(SvrKeyRequestsTest, AKeyReadLooksTheCardUpByItsBoundTrack2)
{
    // A stored, confirmed card of the guest in house.
    keyRequest();
    fromDevice(QStringLiteral("<KeyAnswer xmlns=\"x-schema:KeyAnswerSchema_I\" AnswerStat=\"OK\" KeyCoder=\"E1\" WSNum=\"ws1\"/>"));
    msq->sent.clear();
    struct Case
    {
        const char *track2;
        const char *status;
    };
    // The stored card is found by its track (the demo hotel's reservation
    // view holds no guest for it: "NG"); a track with a quote is data, not
    // statement text, and finds no card ("DE").
    const Case cases[] = {{"1000010100005001", "NG"}, {"99'; DELETE FROM ICRD; --", "DE"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.track2);
        msq->sent.clear();
        // The workstation asks for the read first; the device's record with the track is the
        // answer to it, and the result goes back to ws1.
        request(1, Global(ActionOutPrefix + QStringLiteral("KeyRead"),
                          {{QStringLiteral("RequestType"), QStringLiteral("2")}, {QStringLiteral("WSNum"), QStringLiteral("ws1")}}));
        fromDevice(QStringLiteral("<KeyRead xmlns=\"x-schema:KeyReadSchema_I\" AnswerStat=\"OK\" KeyCoder=\"E1\" "
                                  "WSNum=\"ws1\" Track2=\"%1\"/>")
                       .arg(QLatin1String(c.track2)));
        ASSERT_EQ(msq->to(1).size(), 1u);
        EXPECT_EQ(AttrOf(msq->to(1).front().text, QStringLiteral("AnswerStat")), QLatin1String(c.status))
            << msq->to(1).front().text.toStdString();
        EXPECT_TRUE(msq->to(2).empty());
    }
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) V FROM ICRD")), QStringLiteral("1"));
}

// The primary guest's row is the one whose PRIMARY_GUEST is 1 as the
// reservation view's statements compare it ("= 1", ordered descending): a
// stored 1.4 sorts first but is no primary guest, and one near 1 is none
// either.
TEST_P(SvrKeyRequestsTest, AKeyRequestTakesThePrimaryGuestAsTheStatementsCompareIt)
{
    // The lambda returns void, which ASSERT_TRUE needs. A failed statement ends the lambda, not
    // the test.
    const auto exec = [this](const QString &sql) {
        qint32 result = 0;
        ASSERT_TRUE(comm.Send(sql, result)) << sql.toStdString();
    };
    // Two decimal places keep values such as 1.4 and 0.6 as they are; an integer column would not
    // keep them.
    exec(QStringLiteral("CREATE TABLE KEYRES (PRIMARY_GUEST NUMERIC(10,2), RESERVATIONNUMBER INTEGER, "
                        "GUESTFORMATTEDNAME VARCHAR(40), DEST_TYPE INTEGER, DEST_ID INTEGER)"));
    // This statement takes the place of the lookup's own guest query. The descending order puts
    // the larger value in front, so the first row is not necessarily the one that equals 1.
    lookups->reservations = QStringLiteral("SELECT PRIMARY_GUEST, RESERVATIONNUMBER, GUESTFORMATTEDNAME, DEST_TYPE, "
                                           "DEST_ID FROM KEYRES ORDER BY PRIMARY_GUEST DESC");
    // With 1.4 and 1 the first row would be taken if the value were rounded, but only the second
    // one equals 1. With 1.2 and 0 no row does, and the first row is used as it stands.
    const struct
    {
        const char *first, *second, *name;
    } cases[] = {
        {"1.4", "1", "Second"},  // the row that is 1
        {"1.2", "0", "First"},   // none is 1: the first row
        {"0.6", "0.4", "First"}, // none is 1: the first row
        {"1", "0.6", "First"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        exec(QStringLiteral("DELETE FROM KEYRES"));
        exec(QStringLiteral("INSERT INTO KEYRES VALUES (%1, 5001, 'First', 0, 1)").arg(QLatin1String(c.first)));
        exec(QStringLiteral("INSERT INTO KEYRES VALUES (%1, 5002, 'Second', 0, 1)").arg(QLatin1String(c.second)));
        events.up.clear();
        keyRequest();
        const std::vector<QString> out = events.toDevice();
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(AttrOf(out.front(), QStringLiteral("GuestFormattedname")), QLatin1String(c.name))
            << out.front().toStdString();
    }
}

TEST_P(SvrKeyRequestsTest, TheStandardTrack2IsSixteenCharacters)
{
    // Short numbers are filled with zeros on the left: 1, then 101 as 0000101, then 12345 as
    // 00012345, sixteen characters together.
    EXPECT_EQ(SvrKeyHandlers::StandardTrack2(QStringLiteral("1"), QStringLiteral("101"), QStringLiteral("12345")),
              QStringLiteral("1000010100012345"));
    // Long numbers keep their right end: 27 gives 7, the room its last seven characters 3456789,
    // and the guest its last eight digits 34567890. The length stays at sixteen.
    EXPECT_EQ(SvrKeyHandlers::StandardTrack2(QStringLiteral("27"), QStringLiteral("A123456789"), QStringLiteral("1234567890")),
              QStringLiteral("73456789") + QStringLiteral("34567890"));
}

TEST_P(SvrKeyRequestsTest, CardsAreNumberedPerRoomAndADeletionKeepsOnlyTheHighestActive)
{
    // Three cards in one request: the first of its key type, the others
    // duplicates, numbered on from the room's highest active card.
    request(1, Global(ActionOutPrefix + QStringLiteral("KeyRequest"),
                      {{QStringLiteral("RoomNum"), QStringLiteral("101")}, {QStringLiteral("GuestNum"), QStringLiteral("5001")},
                       {QStringLiteral("KeyType"), QStringLiteral("N")}, {QStringLiteral("KeyCount"), QStringLiteral("3")},
                       {QStringLiteral("WSNum"), QStringLiteral("ws1")}}));
    // Joins four columns into one text: "0NSV1" is sequence number 0, key type N, status SV,
    // active 1. The second and third card differ by their number and by type D.
    const QString cards = QStringLiteral("SELECT ICRD_SEQ_NUM || ICRD_KEYTYPE || ICRD_ANSWERSTAT || ICRD_ACTIVE V FROM ICRD "
                                         "WHERE ICRD_SEQ_NUM = %1");
    EXPECT_EQ(text(cards.arg(0)), QStringLiteral("0NSV1"));
    EXPECT_EQ(text(cards.arg(1)), QStringLiteral("1DSV1"));
    EXPECT_EQ(text(cards.arg(2)), QStringLiteral("2DSV1"));
    // A single answer of the lock confirms the three cards of the request together.
    fromDevice(QStringLiteral("<KeyAnswer xmlns=\"x-schema:KeyAnswerSchema_I\" AnswerStat=\"OK\" KeyCoder=\"E1\" WSNum=\"ws1\"/>"));
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) V FROM ICRD WHERE ICRD_ANSWERSTAT = 'OK' AND ICRD_ACTIVE = 1")),
              QStringLiteral("3"));

    msq->sent.clear();
    events.up.clear();
    request(1, Global(ActionOutPrefix + QStringLiteral("KeyDelete"),
                      {{QStringLiteral("RoomNum"), QStringLiteral("101")}, {QStringLiteral("WSNum"), QStringLiteral("ws1")},
                       {QStringLiteral("UserID"), QStringLiteral("bob")}}));
    ASSERT_EQ(events.toDevice().size(), 1u);
    EXPECT_EQ(RootOf(events.toDevice().front()), QStringLiteral("KeyDelete"));
    // The deletion marks the three cards DE and records the user who asked for it.
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) V FROM ICRD WHERE ICRD_ANSWERSTAT = 'DE' AND ICRD_USERID = 'bob'")),
              QStringLiteral("3"));
    // Card 2 stays active although it is deleted, because new cards are numbered on from the
    // highest active one. The next card of the room would get number 3.
    EXPECT_EQ(text(QStringLiteral("SELECT MAX(ICRD_SEQ_NUM) V FROM ICRD WHERE ICRD_ACTIVE = 1")), QStringLiteral("2"));
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) V FROM ICRD WHERE ICRD_ACTIVE = 1")), QStringLiteral("1"));

    // Nothing left to delete: answered "DE" at once, nothing to the lock.
    msq->sent.clear();
    events.up.clear();
    request(1, Global(ActionOutPrefix + QStringLiteral("KeyDelete"),
                      {{QStringLiteral("RoomNum"), QStringLiteral("101")}, {QStringLiteral("WSNum"), QStringLiteral("ws1")}}));
    EXPECT_TRUE(events.toDevice().empty());
    ASSERT_EQ(msq->to(1).size(), 1u);
    EXPECT_EQ(AttrOf(msq->to(1).front().text, QStringLiteral("AnswerStat")), QStringLiteral("DE"));
    EXPECT_TRUE(msq->to(2).empty());
}

// The number of cards comes with the request: up to the 1000 sequence
// numbers a destination's cards have they are made, one more is refused
// with the invalid-value error before any row is written, and the
// workstation gets its "UR" at once, however large the count.
TEST_P(SvrKeyRequestsTest, AKeyCountBeyondTheCardNumbersIsRefusedAndWritesNoRow)
{
    // 1000 cards use the numbers 0 to 999, so 1001 is one too many. 5000000000 and 1e18 do not fit
    // into 32 bits and must be refused as the numbers they are, not as what is left of them after
    // a conversion.
    const struct
    {
        const char *count;
        const char *rows;
    } cases[] = {{"1001", "0"}, {"2147483647", "0"}, {"5000000000", "0"}, {"1e18", "0"}, {"1000", "1000"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        qint32 result = 0;
        // Cards of an earlier case would shift the numbering and spoil the row count, so each case
        // starts with an empty table.
        ASSERT_TRUE(comm.Send(QStringLiteral("DELETE FROM ICRD"), result));
        events.up.clear();
        events.errors.clear();
        msq->sent.clear();
        request(1, Global(ActionOutPrefix + QStringLiteral("KeyRequest"),
                          {{QStringLiteral("RoomNum"), QStringLiteral("101")}, {QStringLiteral("GuestNum"), QStringLiteral("5001")},
                           {QStringLiteral("KeyType"), QStringLiteral("N")}, {QStringLiteral("KeyCount"), QLatin1String(c.count)},
                           {QStringLiteral("WSNum"), QStringLiteral("ws1")}}));
        // Fatal, so that where counts are made card by card the table stops
        // at its first case instead of running on into the huge ones.
        ASSERT_EQ(text(QStringLiteral("SELECT COUNT(*) V FROM ICRD")), QLatin1String(c.rows));
        if (QLatin1String(c.rows) != QLatin1String("0")) {
            EXPECT_EQ(events.toDevice().size(), 1u);
            EXPECT_TRUE(events.errors.empty());
            continue;
        }
        EXPECT_TRUE(events.toDevice().empty());
        ASSERT_EQ(events.errors.size(), 1u);
        EXPECT_EQ(events.errors.front().number, Parse_InvAttrValue);
        // The report quotes the count as it was sent, so 1e18 appears as 1e18 and not as a
        // converted number.
        EXPECT_TRUE(events.errors.front().descr.contains(QStringLiteral("KeyCount=\"%1\"").arg(QLatin1String(c.count))))
            << events.errors.front().descr.toStdString();
        ASSERT_EQ(msq->to(1).size(), 1u);
        EXPECT_EQ(AttrOf(msq->to(1).front().text, QStringLiteral("AnswerStat")), QStringLiteral("UR"));
    }
}

// A deletion keeps active only the card with the highest stored number,
// also when that number is no whole one.
TEST_P(SvrKeyRequestsTest, ADeletionKeepsTheHighestCardActiveWhateverItsNumber)
{
    // The pairs are close enough for rounding to mislead: 2.5 rounds to 2 and would tie with 2,
    // and -0.5 and -0.25 would both become 0. The comparison has to use the stored values.
    const struct
    {
        const char *lower, *highest;
    } cases[] = {{"1", "2.6"}, {"2", "2.5"}, {"1.4", "2"}, {"-0.5", "-0.25"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.highest);
        qint32 result = 0;
        ASSERT_TRUE(comm.Send(QStringLiteral("DELETE FROM ICRD"), result));
        request(1, Global(ActionOutPrefix + QStringLiteral("KeyRequest"),
                          {{QStringLiteral("RoomNum"), QStringLiteral("101")}, {QStringLiteral("GuestNum"), QStringLiteral("5001")},
                           {QStringLiteral("KeyType"), QStringLiteral("N")}, {QStringLiteral("KeyCount"), QStringLiteral("2")},
                           {QStringLiteral("WSNum"), QStringLiteral("ws1")}}));
        fromDevice(QStringLiteral("<KeyAnswer xmlns=\"x-schema:KeyAnswerSchema_I\" AnswerStat=\"OK\" KeyCoder=\"E1\" WSNum=\"ws1\"/>"));
        ASSERT_TRUE(comm.Send(QStringLiteral("UPDATE ICRD SET ICRD_SEQ_NUM = %1 WHERE ICRD_SEQ_NUM = 0").arg(QLatin1String(c.lower)), result));
        // The key type is needed in the condition: in the first case the other card has just been
        // given number 1 as well, and without the type both cards would be changed.
        ASSERT_TRUE(comm.Send(QStringLiteral("UPDATE ICRD SET ICRD_SEQ_NUM = %1 WHERE ICRD_SEQ_NUM = 1 AND ICRD_KEYTYPE = 'D'")
                                  .arg(QLatin1String(c.highest)),
                              result));
        // Both cards must be confirmed and active before the deletion, or a single active card
        // afterwards would prove nothing.
        ASSERT_EQ(text(QStringLiteral("SELECT COUNT(*) V FROM ICRD WHERE ICRD_ANSWERSTAT = 'OK' AND ICRD_ACTIVE = 1")),
                  QStringLiteral("2"));
        events.up.clear();
        msq->sent.clear();
        request(1, Global(ActionOutPrefix + QStringLiteral("KeyDelete"),
                          {{QStringLiteral("RoomNum"), QStringLiteral("101")}, {QStringLiteral("WSNum"), QStringLiteral("ws1")}}));
        EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) V FROM ICRD WHERE ICRD_ACTIVE = 1")), QStringLiteral("1"));
        // The duplicate was given the higher number, so the one card still active must be the one
        // of type D.
        EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) V FROM ICRD WHERE ICRD_ACTIVE = 1 AND ICRD_KEYTYPE = 'D'")),
                  QStringLiteral("1"));
        // The lock answers the deletion, so that the next case's answer is
        // its own request's and not this one's.
        fromDevice(QStringLiteral(
            "<KeyAnswer xmlns=\"x-schema:KeyAnswerSchema_I\" AnswerStat=\"OK\" KeyCoder=\"E1\" WSNum=\"ws1\"/>"));
    }
}

TEST_P(SvrKeyRequestsTest, AKeyDataChangeOnARoomMoveMovesTheCardsOnceTheLockConfirms)
{
    keyRequest();
    fromDevice(QStringLiteral("<KeyAnswer xmlns=\"x-schema:KeyAnswerSchema_I\" AnswerStat=\"OK\" KeyCoder=\"E1\" WSNum=\"ws1\"/>"));
    msq->sent.clear();
    events.up.clear();
    // The guest moves from room 101 to 102: RoomNum is the new room and RoomOldNum the one the
    // cards were made for.
    request(1, Global(ActionOutPrefix + QStringLiteral("KeydataChange"),
                      {{QStringLiteral("RoomNum"), QStringLiteral("102")}, {QStringLiteral("RoomOldNum"), QStringLiteral("101")},
                       {QStringLiteral("GuestNum"), QStringLiteral("5001")}, {QStringLiteral("WSNum"), QStringLiteral("ws1")}}));
    ASSERT_EQ(events.toDevice().size(), 1u);
    EXPECT_EQ(RootOf(events.toDevice().front()), QStringLiteral("KeydataChange"));
    // The track still holds room 101, since it is the one stored with the card, by which the lock
    // can recognise it. It is not built again for the new room.
    EXPECT_EQ(AttrOf(events.toDevice().front(), QStringLiteral("Track2")), QStringLiteral("1000010100005001"))
        << events.toDevice().front().toStdString();
    // The row read already names room 102 but waits with status SV. The lock's answer then sets it
    // to OK, and the room stays as it is.
    EXPECT_EQ(text(QStringLiteral("SELECT ICRD_ANSWERSTAT || '/' || ICRD_DEST_ID V FROM ICRD")), QStringLiteral("SV/102"));

    fromDevice(QStringLiteral("<KeyAnswer xmlns=\"x-schema:KeyAnswerSchema_I\" AnswerStat=\"OK\" KeyCoder=\"E1\" WSNum=\"ws1\"/>"));
    ASSERT_EQ(msq->to(1).size(), 1u);
    EXPECT_EQ(AttrOf(msq->to(1).front().text, QStringLiteral("AnswerStat")), QStringLiteral("OK"));
    EXPECT_TRUE(msq->to(2).empty());
    EXPECT_EQ(text(QStringLiteral("SELECT ICRD_ANSWERSTAT || '/' || ICRD_ACTIVE || '/' || ICRD_DEST_ID V FROM ICRD")),
              QStringLiteral("OK/1/102"));
}

// The object's window routing by workstation: the workstation it names
// must not have its requests carried out.
class RoutingHost : public FakeDriverHost
{
public:
    // The root element is selected before the name and WSNum are read, since both are taken from
    // the record's current element. The refused workstation gets NoProcess with the note as its
    // text; the others get a destination and an empty text.
    Variant GetRouteDest(XmlDocClass &poXmlRec, QString &psText) override
    {
        poXmlRec.SelectRootElement();
        asked.append(poXmlRec.GetElementName());
        if (poXmlRec.GetAttrNameVal(QStringLiteral("WSNum")).toString() != refused) {
            psText.clear();
            return Variant(QStringLiteral("QOR1"));
        }
        psText = note;
        return Variant(QStringLiteral("NoProcess"));
    }
    QString refused = QStringLiteral("ws1");
    QString note = QStringLiteral("\"NoProcess\" feature detected for WSNum=\"ws1\"");
    QStringList asked;
};

TEST_P(SvrKeyRequestsTest, AKeyRequestTheRoutingRefusesIsAnsweredDnWithoutReachingTheLock)
{
    // This host replaces the fixture's one in the collection, so it has to say itself that the
    // link is alive.
    RoutingHost routing;
    routing.linkState = LinkAlive;
    col.set(QStringLiteral("ObjForm"), Variant::object(&routing));
    const QList<QPair<QString, QString>> room{{QStringLiteral("RoomNum"), QStringLiteral("101")},
                                              {QStringLiteral("GuestNum"), QStringLiteral("5001")}};
    for (const QString &action : {QStringLiteral("KeyRequest"), QStringLiteral("KeydataChange"), QStringLiteral("KeyDelete")}) {
        for (const QString &note : {routing.note, QString()}) {
            SCOPED_TRACE((action + u' ' + note).toStdString());
            routing.note = note;
            msq->sent.clear();
            events.up.clear();
            events.mon.clear();
            auto attrs = room;
            attrs.append({QStringLiteral("WSNum"), QStringLiteral("ws1")});
            request(1, Global(ActionOutPrefix + action, attrs));
            EXPECT_TRUE(events.toDevice().empty());
            ASSERT_EQ(msq->to(1).size(), 1u);
            EXPECT_EQ(RootOf(msq->to(1).front().text), QStringLiteral("KeyAnswer"));
            EXPECT_EQ(AttrOf(msq->to(1).front().text, QStringLiteral("AnswerStat")), QStringLiteral("DN"));
            // A refusal with a text puts that text on the monitor exactly once; one without a text
            // must not add a single empty line.
            EXPECT_EQ(std::count(events.mon.begin(), events.mon.end(), routing.note) == 1, !note.isEmpty());
            ASSERT_FALSE(routing.asked.isEmpty());
            // The routing is asked with the bare action name, without the direction prefix the
            // request came with.
            EXPECT_EQ(routing.asked.last(), action);
        }
    }
    // A refused request ends before a card is stored, whichever of the three actions it was.
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) V FROM ICRD")), QStringLiteral("0"));

    // A request the routing lets through is carried out.
    routing.refused = QStringLiteral("ws9");
    msq->sent.clear();
    events.up.clear();
    request(1, Global(ActionOutPrefix + QStringLiteral("KeyRequest"),
                      {{QStringLiteral("RoomNum"), QStringLiteral("101")}, {QStringLiteral("GuestNum"), QStringLiteral("5001")},
                       {QStringLiteral("KeyType"), QStringLiteral("N")}, {QStringLiteral("KeyCount"), QStringLiteral("1")},
                       {QStringLiteral("WSNum"), QStringLiteral("ws1")}}));
    ASSERT_EQ(events.toDevice().size(), 1u);
    EXPECT_EQ(RootOf(events.toDevice().front()), QStringLiteral("KeyRequest"));
    // The collection belongs to the fixture and lives longer than the local host, so it is pointed
    // back to the fixture's host before the test ends.
    col.set(QStringLiteral("ObjForm"), Variant::object(&host));
}

// A derived fixture needs its own instantiation; the one for the base suite does not reach these
// tests.
INSTANTIATE_TEST_SUITE_P(Backends, SvrKeyRequestsTest, BothBackends(), BackendNamer());

} // namespace
