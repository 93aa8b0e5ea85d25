// A sweep of edge numbers through the interface server's table rows, on
// the embedded database and the virtual clock: each numeric column that a
// handler reads takes in turn the ends of 32 and 64 bits, numbers beyond
// them, an exponent text and the ends of the currency range, and the
// handler then runs as the link runs it (the wake timer by the clock turned
// past its minute, the guest and posting handlers by a workstation's or a
// device's action, the interface's switches by a link start). What a
// handler makes of a value is its own (an error reported, a row refused);
// the sweep holds that nothing it computes is undefined, which the
// sanitizer build turns into a failed entry, and it checks that the
// handlers were reached.
//
// Not reached here: the payment gateway and the VXA posting link read no
// table rows (their records and attributes go through the driver sweep and
// their own tests); the bill view and remote check-out read the PMS's bill
// views, whose amounts are the PMS's own columns and not the interface's;
// the post list's items (their balances, and the counter rise of the
// guests a list names) come only from a search the demo hotel's interface
// answers with no guest: the inquiry runs and is answered "NG", the items'
// numbers are left to the post inquiry's own tests;
// PostgreSQL keeps each column to its declared type, so the values beyond
// a column's width never reach a handler there.
#include "server/SvrGuestSyncRig.h"
#include "server/SvrLookupRig.h"

#include "server/SvrHandlerContext.h"
#include "server/SvrPostSplit.h"
#include "server/SvrRounding.h"
#include "server/SvrTariffs.h"

#include <cstdio>

using namespace qor;
using namespace qor::test;

namespace {

// The edge values as SQL literals: numbers, and a text that reads as one.
const QStringList &EdgeValues()
{
    static const QStringList values = {
        QStringLiteral("2147483647"),
        QStringLiteral("2147483648"),
        QStringLiteral("-2147483649"),
        QStringLiteral("9223372036854775807"),
        QStringLiteral("-9223372036854775808"),
        QStringLiteral("9e18"),
        QStringLiteral("1e19"),
        QStringLiteral("'4e7'"),
        QStringLiteral("922337203685477.5807"),
        QStringLiteral("-922337203685477.5808"),
    };
    return values;
}

// The entry and the value it runs, on the error stream before each run: a
// sanitizer that halts the program leaves them as the last lines.
void Announce(const char *entry, const QString &column, const QString &value)
{
    std::fprintf(stderr, "row sweep: %s %s = %s\n", entry, qPrintable(column), qPrintable(value));
    std::fflush(stderr);
}

// Runs one handler step; an error it raises is its own answer.
template <typename F> void Tolerant(F &&step)
{
    try {
        step();
    } catch (const RaisedError &) {
    }
}

class ServerRowSweep : public GuestSyncTest
{
protected:
    void SetUp() override
    {
        GuestSyncTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        devices.onRecord = [this](const QString &xml) {
            ++seen[xml.mid(1, xml.indexOf(QRegularExpression(QStringLiteral("[ />]")), 1) - 1)];
        };
    }

    // Whether the sweep reached the handlers that send these records up.
    void expectSent(const QStringList &actions)
    {
        for (const QString &action : actions)
            EXPECT_GT(seen.value(action), 0) << action.toStdString() << " never went to the devices" << reports();
    }

    void switchesRun();

    int cards = 0;

    QHash<QString, int> seen;
    std::string reports() const { return devices.dump(); }

    // Each column of `columns` (table.column) in turn holds each edge value
    // in the rows `where` picks; `run` then drives the handler. The row is
    // put back between the values.
    void sweep(const char *entry, const QStringList &columns, const QString &where, const std::function<void()> &run)
    {
        for (const QString &column : columns) {
            const QString table = column.section(u'.', 0, 0);
            const QString name = column.section(u'.', 1, 1);
            prepare();
            const QString was = value(QStringLiteral("SELECT %1 V FROM %2 WHERE %3").arg(name, table, where));
            const QString before = was.isEmpty() ? QStringLiteral("NULL") : u'\'' + was + u'\'';
            for (const QString &edge : EdgeValues()) {
                Announce(entry, column, edge);
                SCOPED_TRACE((column + QStringLiteral(" = ") + edge).toStdString());
                prepare();
                exec(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4").arg(table, name, edge, where));
                run();
            }
            prepare();
            exec(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4").arg(table, name, before, where));
        }
    }

    // The rows every entry starts from: one pending wake-up call of room
    // 101 and its guest.
    virtual void prepare()
    {
        exec(QStringLiteral("DELETE FROM IWKC"));
        exec(QStringLiteral("DELETE FROM IGST"));
        exec(
            QStringLiteral("INSERT INTO IGST (IGST_ID, IGST_ICFG_ID, IGST_IRMS_ID, IGST_YRES_ID, IGST_XCMS_ID, IGST_GN,"
                           " IGST_CHKIN, IGST_SWAP_NUM) VALUES (60, 1, 1, 5001, 77, 'Smith', 1, '0')"));
        // Due at the wake timer's next minute, whatever the clock shows.
        exec(
            QStringLiteral("INSERT INTO IWKC (IWKC_ID, IWKC_ICFG_ID, IWKC_IRMS_ID, IWKC_START, IWKC_RETRY, IWKC_GRP_ID)"
                           " VALUES (1, 1, 1, %1, 0, NULL)")
                .arg(SvrHandlerContext::dateTime(loop.now().addSecs(30))));
    }

    // The link starts anew (the interface's settings are read again) and
    // the wake timer's minute passes.
    void restartAndTick()
    {
        goAlive();
        loop.advance(61000);
    }

    void checkIn(const QString &swap)
    {
        fromWorkstation(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestNum=\"5001\" "
                                       "DefRef0=\"77\" GuestName=\"Smith\" GuestShareflag=\"Y\" SwapFlag=\"%1\"/>")
                            .arg(swap));
    }

    void guestChanges()
    {
        checkIn(QStringLiteral("Y"));
        fromWorkstation(QStringLiteral("<GuestdataChange xmlns=\"x-schema:GuestdataChangeSchema_O\" RoomNum=\"103\" "
                                       "RoomOldNum=\"101\" GuestNum=\"5001\" DefRef0=\"77\" GuestName=\"Smith\" "
                                       "GuestShareflag=\"Y\"/>"));
        fromWorkstation(
            QStringLiteral("<GuestOut xmlns=\"x-schema:GuestOutSchema_O\" RoomNum=\"103\" GuestNum=\"5001\" "
                           "GuestShareflag=\"Y\"/>"));
    }

    void deviceRequests()
    {
        fromDevice(
            QStringLiteral("<WakeupResult xmlns=\"x-schema:WakeupResultSchema_I\" RoomNum=\"101\" Date=\"261219\" "
                           "Time=\"060100\" AnswerStat=\"OK\"/>"));
        fromDevice(QStringLiteral("<PostInquiry xmlns=\"x-schema:PostInquirySchema_I\" WSNum=\"1\" "
                                  "PostInformation=\"101\" RequestType=\"64\" MaximumGuestsNum=\"3\"/>"));
        fromDevice(QStringLiteral("<PostSimple xmlns=\"x-schema:PostSimpleSchema_I\" WSNum=\"1\" RoomNum=\"101\" "
                                  "PostType=\"C\" TotalAmount=\"1234\"/>"));
        fromDevice(QStringLiteral("<DataResync xmlns=\"x-schema:DataResyncSchema_I\" Date=\"261219\" Time=\"060000\" "
                                  "RequestType=\"264\"/>"));
        loop.advance(100);
    }
};

// The wake timer's check of the stored calls, with the retry settings and
// the wake-up mode read at the link start, and the device's results.
TEST_P(ServerRowSweep, WakeupCheckAndResults)
{
    exec(QStringLiteral("UPDATE IDRV SET IDRV_FEATURES = 'WakFixTi;WakFixRy' WHERE IDRV_ICFG_ID = 1"));
    const auto run = [this] {
        restartAndTick();
        deviceRequests();
        loop.advance(60000);
    };
    sweep("wake-up", {QStringLiteral("IDRV.IDRV_WAK_RETNUM"), QStringLiteral("IDRV.IDRV_WAK_RETTIME")},
          QStringLiteral("IDRV_ICFG_ID = 1"), run);
    sweep("wake-up", {QStringLiteral("ICFG.ICFG_CMD_WAK")}, QStringLiteral("ICFG_ID = 1"), run);
    // The call's own numbers, with the largest retry settings beside them.
    exec(QStringLiteral("UPDATE IDRV SET IDRV_WAK_RETNUM = 2147483647, IDRV_WAK_RETTIME = 2147483647 WHERE "
                        "IDRV_ICFG_ID = 1"));
    exec(QStringLiteral("UPDATE ICFG SET ICFG_CMD_WAK = 1 WHERE ICFG_ID = 1"));
    goAlive();
    sweep("wake-up",
          {QStringLiteral("IWKC.IWKC_RETRY"), QStringLiteral("IWKC.IWKC_GRP_ID"), QStringLiteral("IWKC.IWKC_IRMS_ID"),
           QStringLiteral("IWKC.IWKC_START")},
          QStringLiteral("IWKC_ID = 1"), [this] {
              loop.advance(60000);
              deviceRequests();
          });
    expectSent({QStringLiteral("WakeupSet")});
}

// Check-in, room move and check-out with the guest table's and the room
// table's numbers at their edges.
TEST_P(ServerRowSweep, GuestChanges)
{
    goAlive();
    sweep("guest",
          {QStringLiteral("IGST.IGST_SWAP_NUM"), QStringLiteral("IGST.IGST_YRES_ID"),
           QStringLiteral("IGST.IGST_XCMS_ID"), QStringLiteral("IGST.IGST_IRMS_ID"), QStringLiteral("IGST.IGST_CHKIN")},
          QStringLiteral("IGST_ID = 60"), [this] { guestChanges(); });
    sweep("guest",
          {QStringLiteral("IRMS.IRMS_AL_TV"), QStringLiteral("IRMS.IRMS_AL_WAK"), QStringLiteral("IRMS.IRMS_AL_COS"),
           QStringLiteral("IRMS.IRMS_AL_MR"), QStringLiteral("IRMS.IRMS_AL_VR"), QStringLiteral("IRMS.IRMS_IO"),
           QStringLiteral("IRMS.IRMS_DEST_TYPE"), QStringLiteral("IRMS.IRMS_DEST_ID")},
          QStringLiteral("IRMS_ID = 1"), [this] { guestChanges(); });
    expectSent({QStringLiteral("GuestIn"), QStringLiteral("GuestdataChange"), QStringLiteral("GuestOut")});
}

// The device's requests (post inquiry, postings, resync and the wake-up
// results) on the guest table's numbers, with the guest of room 101 in the
// PMS's reservations.
TEST_P(ServerRowSweep, DeviceRequestsOnTheGuestTable)
{
    goAliveWithReservations();
    sweep("requests",
          {QStringLiteral("IGST.IGST_SWAP_NUM"), QStringLiteral("IGST.IGST_YRES_ID"),
           QStringLiteral("IGST.IGST_XCMS_ID"), QStringLiteral("IGST.IGST_CHKIN")},
          QStringLiteral("IGST_ID = 60"), [this] { deviceRequests(); });
    expectSent({QStringLiteral("DataresyncStart"), QStringLiteral("GuestIn"), QStringLiteral("PostAnswer")});
}

// A workstation's key request and the lock side's answer, on the stored
// cards' numbers: the new card's row counts on from them.
TEST_P(ServerRowSweep, KeyCards)
{
    exec(QStringLiteral("UPDATE IDRV SET IDRV_TR2_NUM = 1 WHERE IDRV_ICFG_ID = 1"));
    exec(QStringLiteral("UPDATE ICFG SET ICFG_CMD_KEY = 1 WHERE ICFG_ID = 1"));
    goAlive();
    fromWorkstation(QStringLiteral("<LinkPmsConf Date=\"261219\" Time=\"060000\" WSNum=\"1\" DefRef3=\"13.14.0\"/>"));
    // Workstation 1's encoder E1.
    exec(
        QStringLiteral("INSERT INTO IDMP (IDMP_ID, IDMP_ICFG_ID, IDMP_PMS_WS, IDMP_DLS_ID) VALUES (90, 1, '1', 'E1')"));
    exec(QStringLiteral("DELETE FROM ICRD"));
    exec(QStringLiteral(
        "INSERT INTO ICRD (ICRD_ID, ICRD_ICFG_ID, ICRD_ACTIVE, ICRD_YRES_ID, ICRD_XCMS_ID, ICRD_DEST_TYPE,"
        " ICRD_DEST_ID, ICRD_SEQ_NUM, ICRD_WSNUM) VALUES (40, 1, 1, 5001, 77, 0, 101, 1, '1')"));
    sweep("keys",
          {QStringLiteral("ICRD.ICRD_SEQ_NUM"), QStringLiteral("ICRD.ICRD_ACTIVE"), QStringLiteral("ICRD.ICRD_YRES_ID"),
           QStringLiteral("ICRD.ICRD_DEST_TYPE"), QStringLiteral("ICRD.ICRD_DEST_ID")},
          QStringLiteral("ICRD_ID = 40"), [this] {
              exec(QStringLiteral("DELETE FROM ICRD WHERE ICRD_ID <> 40"));
              ActionValue key = GlobalAction(QStringLiteral("Qor_Out_Action_KeyRequest"));
              for (const auto &[name, v] :
                   {std::pair{"RoomNum", "101"}, std::pair{"GuestNum", "5001"}, std::pair{"KeyType", "N"},
                    std::pair{"KeyCount", "1"}, std::pair{"WSNum", "1"}, std::pair{"UserID", "anna"}})
                  PutAttr(key, name, Variant(QString::fromLatin1(v)));
              qint32 at = 0;
              driver.MsqRead(key, at);
              fromDevice(QStringLiteral("<KeyAnswer xmlns=\"x-schema:KeyAnswerSchema_I\" AnswerStat=\"OK\" "
                                        "KeyCoder=\"E1\" WSNum=\"1\"/>"));
              cards += value(QStringLiteral("SELECT COUNT(*) V FROM ICRD WHERE ICRD_ID <> 40")).toInt();
          });
    expectSent({QStringLiteral("KeyRequest")});
    EXPECT_GT(cards, 0) << "no card was ever stored" << reports();
}

// The interface's switches and settings, read at each link start, then a
// minute of the wake timer, a check-in and the device's requests.
void ServerRowSweep::switchesRun()
{
    restartAndTick();
    checkIn(QStringLiteral("Y"));
    deviceRequests();
}

TEST_P(ServerRowSweep, InterfaceSwitchesOfIcfg)
{
    const auto run = [this] { switchesRun(); };
    sweep("switches",
          {QStringLiteral("ICFG.ICFG_CMD_CHK"), QStringLiteral("ICFG.ICFG_CMD_RM"), QStringLiteral("ICFG.ICFG_CMD_MSG"),
           QStringLiteral("ICFG.ICFG_CMD_VN"), QStringLiteral("ICFG.ICFG_CMD_CC"), QStringLiteral("ICFG.ICFG_CMD_KEY"),
           QStringLiteral("ICFG.ICFG_CMD_NA"), QStringLiteral("ICFG.ICFG_CMD_BIL"),
           QStringLiteral("ICFG.ICFG_ZERO_CRGE"), QStringLiteral("ICFG.ICFG_INT_SPLT"),
           QStringLiteral("ICFG.ICFG_ZDCO_ID")},
          QStringLiteral("ICFG_ID = 1"), run);
    expectSent({QStringLiteral("GuestIn"), QStringLiteral("WakeupSet")});
}

TEST_P(ServerRowSweep, InterfaceSwitchesOfIdrv)
{
    const auto run = [this] { switchesRun(); };
    sweep("switches",
          {QStringLiteral("IDRV.IDRV_ACCT_TYPE"), QStringLiteral("IDRV.IDRV_VM_NOTIFY"),
           QStringLiteral("IDRV.IDRV_NO_POST"), QStringLiteral("IDRV.IDRV_CREDLMT"), QStringLiteral("IDRV.IDRV_VIP_CT"),
           QStringLiteral("IDRV.IDRV_IHST"), QStringLiteral("IDRV.IDRV_CAS"), QStringLiteral("IDRV.IDRV_VCKO"),
           QStringLiteral("IDRV.IDRV_TR2_NUM"), QStringLiteral("IDRV.IDRV_DIAL_MSK"),
           QStringLiteral("IDRV.IDRV_IRND_TYPE")},
          QStringLiteral("IDRV_ICFG_ID = 1"), run);
    expectSent({QStringLiteral("GuestIn"), QStringLiteral("WakeupSet")});
}

INSTANTIATE_TEST_SUITE_P(Embedded, ServerRowSweep, testing::Values(SqlBackend::Sqlite), BackendNamer());

// The posting rules on their own tables: rounding by IRND and the tariffs
// of ICTS and ICTT, each on a posting of an ordinary amount.
class PostingRowSweep : public SvrLookupTest
{
protected:
    void sweep(const char *entry, const QString &table, const QStringList &columns, const QString &row,
               const std::function<void()> &run)
    {
        for (const QString &column : columns) {
            for (const QString &value : EdgeValues()) {
                Announce(entry, table + u'.' + column, value);
                SCOPED_TRACE((column + QStringLiteral(" = ") + value).toStdString());
                exec(QStringLiteral("DELETE FROM ") + table);
                exec(row);
                exec(QStringLiteral("UPDATE %1 SET %2 = %3").arg(table, column, value));
                run();
            }
        }
    }

    static ActionValue posting(const char *amount)
    {
        ActionValue rec = GlobalAction(QStringLiteral("Qor_In_Action_PostSimple"));
        PutAttr(rec, "PostType", Variant(QStringLiteral("C")));
        PutAttr(rec, "TotalAmount", Variant(QString::fromLatin1(amount)));
        PutAttr(rec, "MeterPulse", Variant(qint32(10)));
        PutAttr(rec, "DialedDigits", Variant(QStringLiteral("00493012")));
        PutAttr(rec, "Duration", Variant(QStringLiteral("000071")));
        return rec;
    }
};

TEST_P(PostingRowSweep, Rounding)
{
    for (qint32 type = 1; type <= 5; ++type) {
        config.mlIrndType = type;
        sweep("rounding", QStringLiteral("IRND"), {QStringLiteral("IRND_DIGITS"), QStringLiteral("IRND_PRECISION")},
              QStringLiteral(
                  "INSERT INTO IRND (IRND_ID, IRND_ICFG_ID, IRND_DIGITS, IRND_PRECISION) VALUES (1, 1, 0, 4e14)"),
              [this] {
                  for (const char *amount : {"1234", "9e14", "-9e14", "922337203685477"}) {
                      SvrPostSplit split;
                      split.addLine(Variant(QString::fromLatin1(amount)), Variant());
                      ActionValue rec = posting(amount);
                      Tolerant([&] { SvrRounding::GetIrnd(ctx(), rec, split); });
                  }
              });
    }
}

TEST_P(PostingRowSweep, Tariffs)
{
    config.miCasType = 2;
    const auto run = [this] {
        SvrPostSplit split;
        split.ExtType = Variant(QStringLiteral("R"));
        split.IcttId = Variant(qint32(7));
        split.addLine(Variant(qint32(0)), Variant());
        ActionValue rec = posting("1234");
        Tolerant([&] { SvrTariffs::GetIcts(ctx(), rec, split); });
        Tolerant([&] { SvrTariffs::GetIctsCas(ctx(), rec, split); });
        split.IcttId = Variant(qint32(7));
        Tolerant([&] { SvrTariffs::GetIctt(ctx(), rec, split); });
    };
    exec(QStringLiteral("INSERT INTO ICTT (ICTT_ID, ICTT_ICFG_ID, ICTT_UNIT_0, ICTT_PRICE_0) VALUES (7, 1, -1, 100)"));
    sweep("tariffs", QStringLiteral("ICTS"),
          {QStringLiteral("ICTS_CAS_TIME"), QStringLiteral("ICTS_CAS_GRACE"), QStringLiteral("ICTS_CAS_TYPE"),
           QStringLiteral("ICTS_VIP"), QStringLiteral("ICTS_PCAS_PRICE"), QStringLiteral("ICTS_ICTT_ID")},
          QStringLiteral("INSERT INTO ICTS (ICTS_ID, ICTS_ICFG_ID, ICTS_ICTT_ID, ICTS_CAS_TYPE, ICTS_CAS_TIME, "
                         "ICTS_CAS_GRACE) VALUES (1, 1, 7, 4, 60, 10)"),
          run);
    sweep("tariffs", QStringLiteral("ICTT"),
          {QStringLiteral("ICTT_UNIT_0"), QStringLiteral("ICTT_PRICE_0"), QStringLiteral("ICTT_UNIT_1")},
          QStringLiteral("INSERT INTO ICTT (ICTT_ID, ICTT_ICFG_ID, ICTT_UNIT_0, ICTT_PRICE_0, ICTT_UNIT_1) VALUES "
                         "(7, 1, 3, 100, -1)"),
          run);
}

INSTANTIATE_TEST_SUITE_P(Embedded, PostingRowSweep, testing::Values(SqlBackend::Sqlite), BackendNamer());

} // namespace
