// The posting lookups on both backends: rounding rows by specificity, the
// room-table check, the posting type, supplements, tariff selection and
// call accounting, department-code selection, languages, the call history
// and its packing.
#include "SvrLookupRig.h"

#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/ValueTests.h"
#include "core/VirtualEventLoop.h"
#include "server/SvrDepartmentCodes.h"
#include "server/SvrHandlerLookups.h"
#include "server/SvrHistory.h"
#include "server/SvrPostType.h"
#include "server/SvrRounding.h"
#include "server/SvrSupplements.h"
#include "server/SvrTariffs.h"
#include "server/SvrViewSql.h"

using namespace qor;
using namespace qor::test;

namespace {

// Each test runs once per backend and starts from the rig's own set-up. A test builds a request
// with posting, hands it to a lookup together with an SvrPostSplit, and then checks the split, the
// request's attributes and the errors gathered in events.
class SvrPostingLookupsTest : public SvrLookupTest
{
protected:
    // Puts the pairs, in the order given, onto a fresh PostSimple action. Some lookups write
    // results back into the request, so a test that loops over cases builds a new one for each
    // case.
    ActionValue posting(const QList<std::pair<const char *, Variant>> &attrs)
    {
        ActionValue rec = GlobalAction(QStringLiteral("Qor_In_Action_PostSimple"));
        for (const auto &[name, value] : attrs)
            PutAttr(rec, name, value);
        return rec;
    }
    // The query must name its result column V. A failing query is recorded by EXPECT_TRUE but does
    // not stop the read, so the number returned after such a failure means nothing.
    qint64 value(const QString &sql)
    {
        EXPECT_TRUE(comm.Query(sql)) << sql.toStdString();
        return comm.ReadField(Variant(QStringLiteral("V"))).integerValue();
    }
};

TEST_P(SvrPostingLookupsTest, TheMostSpecificRoundingRowRounds)
{
    config.mlIrndType = 2;
    // The three rows differ in their digits, so the rounded amount tells which row was taken: 1234
    // goes up to 2000 with 3 digits, to 1300 with 2 and to 1240 with 1.
    exec(QStringLiteral("INSERT INTO IRND (IRND_ID, IRND_ICFG_ID, IRND_EXT_TYPE, IRND_POST_TYPE, IRND_DIGITS, "
                        "IRND_PRECISION) VALUES (1, 1, NULL, NULL, 3, 1)"));
    exec(QStringLiteral("INSERT INTO IRND (IRND_ID, IRND_ICFG_ID, IRND_EXT_TYPE, IRND_POST_TYPE, IRND_DIGITS, "
                        "IRND_PRECISION) VALUES (2, 1, NULL, 'C', 2, 1)"));
    exec(QStringLiteral("INSERT INTO IRND (IRND_ID, IRND_ICFG_ID, IRND_EXT_TYPE, IRND_POST_TYPE, IRND_DIGITS, "
                        "IRND_PRECISION) VALUES (3, 1, 'H', NULL, 1, 1)"));
    // H/C fits both the row for C and the row for H, and the extension type wins over the posting
    // type. R/C fits only the row for C among the specific ones, and the last two cases are left
    // with the general row 1.
    const struct
    {
        const char *extType;
        const char *postType;
        double rounded;
    } cases[] = {{"H", "C", 1240}, {"R", "C", 1300}, {"", "", 2000}, {"R", "T", 2000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.extType) + "/" + c.postType);
        SvrPostSplit split;
        // The rounded amount replaces the line's own amount, so each case needs a new split that
        // starts again at 1234.
        split.addLine(Variant(1234.0));
        split.ExtType = Variant(QString::fromLatin1(c.extType));
        ActionValue rec = posting({{"PostType", Variant(QString::fromLatin1(c.postType))}});
        SvrRounding::GetIrnd(ctx(), rec, split);
        EXPECT_DOUBLE_EQ(split.LineAmount[0].doubleValue(), c.rounded);
    }
    // Has to come before the rows are deleted, because the lookup below is meant to report an
    // error.
    EXPECT_TRUE(events.errors.empty());
    // With no rounding row at all the amount stays at 1234 and one error quotes the statement that
    // found nothing. Only the beginning of that text is compared.
    exec(QStringLiteral("DELETE FROM IRND"));
    SvrPostSplit split;
    split.addLine(Variant(1234.0));
    ActionValue rec = posting({});
    SvrRounding::GetIrnd(ctx(), rec, split);
    EXPECT_DOUBLE_EQ(split.LineAmount[0].doubleValue(), 1234);
    // An ASSERT, because the next line reads the first element, which does not exist in an empty
    // list.
    ASSERT_EQ(events.errors.size(), 1u);
    EXPECT_TRUE(events.errors[0].descr.startsWith(QStringLiteral("Invalid rounding definition in IRND for:\"SELECT")));
}

TEST_P(SvrPostingLookupsTest, TheRoomTableCheckReportsDuplicatesAndLostRooms)
{
    // The switch is set through the class and not through this test's config, so it is turned off
    // again as soon as the views are built.
    SvrInterfaceConfig::SetBuildViews(true);
    SvrViewSql::BuildLinkStartViews(comm, driver, false);
    SvrInterfaceConfig::SetBuildViews(false);
    // Drops whatever building the views reported, so that the list holds only what the check
    // itself finds.
    events.errors.clear();
    SvrRounding::CheckIRMS(ctx());
    EXPECT_TRUE(events.errors.empty()) << "every demo extension rings a room of the PMS";
    // Extension 999 rings a room the PMS does not have.
    exec(QStringLiteral("INSERT INTO IRMS (IRMS_ID, IRMS_ICFG_ID, IRMS_EXT_NUM, IRMS_IO, IRMS_DEST_ID, IRMS_DEST_TYPE) "
                        "VALUES (49, 1, '999', 0, 999, 0)"));
    events.errors.clear();
    SvrRounding::CheckIRMS(ctx());
    ASSERT_EQ(events.errors.size(), 1u);
    EXPECT_EQ(events.errors[0].descr,
              QStringLiteral(
                  "Found invalid IRMS definition: IRMS_DEST_TYPE=\"0\"/IRMS_DEST_ID=\"999\"/IRMS_EXT_NUM=\"999\". "));
    // The two new rows share extension 4711 and the existing room 101 and differ only in IRMS_IO,
    // 1 against 2. The single error expected after them is still the one for extension 999, whose
    // row stays in the table.
    exec(QStringLiteral("INSERT INTO IRMS (IRMS_ID, IRMS_ICFG_ID, IRMS_EXT_NUM, IRMS_IO, IRMS_DEST_ID, IRMS_DEST_TYPE) "
                        "VALUES (50, 1, '4711', 1, 101, 0)"));
    exec(QStringLiteral("INSERT INTO IRMS (IRMS_ID, IRMS_ICFG_ID, IRMS_EXT_NUM, IRMS_IO, IRMS_DEST_ID, IRMS_DEST_TYPE) "
                        "VALUES (51, 1, '4711', 2, 101, 0)"));
    events.errors.clear();
    SvrRounding::CheckIRMS(ctx());
    EXPECT_EQ(events.errors.size(), 1u) << "one direction each is no duplicate";
    // Giving both rows the same IRMS_IO makes them duplicates. The check goes on after finding
    // them: the duplicate error comes first, and the lost room of extension 999 makes the second.
    exec(QStringLiteral("UPDATE IRMS SET IRMS_IO = 0 WHERE IRMS_ID IN (50, 51)"));
    events.errors.clear();
    SvrRounding::CheckIRMS(ctx());
    ASSERT_EQ(events.errors.size(), 2u);
    EXPECT_EQ(events.errors[0].descr, QStringLiteral("Found duplicates in IRMS"));
    EXPECT_EQ(events.errors[0].number, DataBase_NotFoundFatal);
}

TEST_P(SvrPostingLookupsTest, ThePostingTypeFitsWhatThePostingCarries)
{
    // In the first case the configured TC yields T although the posting calls itself C and has an
    // amount. M without an article and the unknown X both become C because there is an amount. A
    // MeterPulse of 0 still counts as present and keeps T. With nothing to charge, no type is
    // chosen.
    const struct
    {
        const char *configured;
        const char *own;
        QList<std::pair<const char *, Variant>> attrs;
        const char *chosen;
        bool ok;
    } cases[] = {
        {"TC", "C", {{"MeterPulse", Variant(qint32(12))}, {"TotalAmount", Variant(QStringLiteral("300"))}}, "T", true},
        {"", "M", {{"TotalAmount", Variant(QStringLiteral("300"))}}, "C", true},
        {"M", "M", {{"MinibarArticle", Variant(QStringLiteral("4711"))}}, "M", true},
        {"", "X", {{"TotalAmount", Variant(QStringLiteral("300"))}}, "C", true},
        {"", "T", {{"MeterPulse", Variant(qint32(0))}}, "T", true},
        {"", "C", {}, "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.configured) + "/" + c.own);
        events.errors.clear();
        // Written anew for every case, so the types configured for one case do not carry over into
        // the next.
        exec(QStringLiteral("UPDATE IDRV SET IDRV_POST_TYPE = '%1' WHERE IDRV_ICFG_ID = 1")
                 .arg(QLatin1String(c.configured)));
        ActionValue rec = posting(c.attrs);
        PutAttr(rec, "PostType", Variant(QString::fromLatin1(c.own)));
        SvrPostSplit split;
        EXPECT_EQ(SvrPostType::GetPostType(ctx(), rec, split), c.ok);
        EXPECT_EQ(split.SplitPostType.toString(), QString::fromLatin1(c.chosen));
        // A refusal shows in three places: the false result with an empty type, the answer status
        // UR in the split, and one error for an invalid attribute value.
        if (!c.ok) {
            EXPECT_EQ(split.SplitAnswerStat.toString(), QStringLiteral("UR"));
            ASSERT_EQ(events.errors.size(), 1u);
            EXPECT_EQ(events.errors[0].number, Parse_InvAttrValue);
        }
    }
}

TEST_P(SvrPostingLookupsTest, SupplementsAreComposedByTheirRows)
{
    ActionValue rec = posting({{"DialedDigits", Variant(QStringLiteral("0049301234"))},
                               {"Duration", Variant(QStringLiteral("000245"))},
                               {"ClearText", Variant(QStringLiteral("Dinner"))}});
    // Without an ISUP row the supplements come straight from the request: the dialled digits for
    // the telephone text and ClearText for the other.
    SvrPostSplit plain;
    plain.SplitPostType = Variant(QStringLiteral("C"));
    SvrSupplements::GetIsup(ctx(), rec, plain);
    EXPECT_EQ(plain.SupplementTel.toString(), QStringLiteral("0049301234"));
    EXPECT_EQ(plain.SupplementDef.toString(), QStringLiteral("Dinner"));
    // The row is read as attribute, prefix, attribute, prefix, which gives 0049301234, then a
    // slash, then 00:02:45, then " end". The request has no Formatted_Duration of its own; the
    // value is made from its Duration 000245.
    exec(
        QStringLiteral("INSERT INTO ISUP (ISUP_ID, ISUP_ICFG_ID, ISUP_TYPE, ISUP_FIELD, ISUP_ATTR_0, ISUP_PREF_1, "
                       "ISUP_ATTR_1, ISUP_PREF_2) VALUES (1, 1, 'C', 'TEL', 'DialedDigits', '/', 'Formatted_Duration', "
                       "' end')"));
    SvrPostSplit composed;
    composed.SplitPostType = Variant(QStringLiteral("C"));
    // Set beforehand to show that a supplement already present is not replaced by the ClearText
    // "Dinner" of the request.
    composed.SupplementDef = Variant(QStringLiteral("kept"));
    SvrSupplements::GetIsup(ctx(), rec, composed);
    EXPECT_EQ(composed.SupplementTel.toString(), QStringLiteral("0049301234/00:02:45 end"));
    EXPECT_EQ(composed.SupplementDef.toString(), QStringLiteral("kept"));
}

TEST_P(SvrPostingLookupsTest, TariffsAreChosenByExtensionPrefixAndVip)
{
    // Tariff rows already in the table would compete with the ones below and change which is
    // chosen.
    exec(QStringLiteral("DELETE FROM ICTS"));
    // The id goes into both ICTS_ID and ICTS_ICTT_ID, so the tariff a lookup returns names the row
    // it took. The text arguments bring their own SQL quotes, which lets the word NULL arrive as a
    // real NULL.
    const auto icts = [this](int id, const char *ext, int casType, const char *dial, const char *vip) {
        exec(
            QStringLiteral("INSERT INTO ICTS (ICTS_ID, ICTS_ICFG_ID, ICTS_ICTT_ID, ICTS_EXT_TYPE, ICTS_CAS_TYPE, "
                           "ICTS_CAS_DIAL, ICTS_VIP, ICTS_CAS_TIME, ICTS_CAS_GRACE) VALUES (%1, 1, %1, %2, %3, %4, %5, "
                           "60, 10)")
                .arg(id)
                .arg(QLatin1String(ext))
                .arg(casType)
                .arg(QLatin1String(dial), QLatin1String(vip)));
    };
    // Rows 1 to 3 have type 0 and are for the meter-pulse lookup; rows 10 to 12 have type 4 and
    // are for call accounting. Each lookup has to pass over the other group.
    icts(1, "NULL", 0, "NULL", "NULL");
    icts(2, "'H'", 0, "NULL", "NULL");
    icts(3, "NULL", 0, "NULL", "5");
    icts(10, "NULL", 4, "'00'", "NULL");
    icts(11, "NULL", 4, "'0049'", "NULL");
    icts(12, "'H'", 4, "NULL", "NULL");
    config.mbVipCt = true;
    // Extension type H takes row 2, VIP 5 takes row 3, and anything else falls back to row 1. The
    // last VIP text contains a quote and an OR; it is compared as a plain value, matches no row
    // and ends at row 1 just as VIP 0 does.
    const struct
    {
        const char *ext;
        const char *vip;
        const char *ictt;
    } meter[] = {{"H", "0", "2"}, {"R", "5", "3"}, {"R", "0", "1"}, {"R", "' OR 1=1 --", "1"}};
    for (const auto &c : meter) {
        SvrPostSplit split;
        split.ExtType = Variant(QString::fromLatin1(c.ext));
        split.GuestVip = Variant(QString::fromLatin1(c.vip));
        ActionValue rec = posting({});
        EXPECT_TRUE(SvrTariffs::GetIcts(ctx(), rec, split)) << c.ext << c.vip;
        EXPECT_EQ(split.IcttId.toString(), QString::fromLatin1(c.ictt)) << c.ext << c.vip;
    }
    config.mbVipCt = false;
    config.miCasType = 2;
    // The info text holds the row's id and its prefix. 00493012 fits both 00 and 0049 and the
    // longer prefix wins, while for H the row of that extension type wins although it has no
    // prefix. Units are started minutes: 71 seconds make 2. A call of 9 seconds is below the grace
    // of 10 and costs 0, and one of exactly 10 costs 1.
    const struct
    {
        const char *ext;
        const char *digits;
        const char *duration;
        const char *info;
        qint32 units;
    } calls[] = {
        {"R", "00493012", "000071", "FCA:11/0049", 2},
        {"R", "0033123", "000009", "FCA:10/00", 0},
        {"H", "0049301", "000010", "FCA:12/", 1},
    };
    for (const auto &c : calls) {
        SCOPED_TRACE(c.digits);
        SvrPostSplit split;
        split.ExtType = Variant(QString::fromLatin1(c.ext));
        ActionValue rec = posting({{"DialedDigits", Variant(QString::fromLatin1(c.digits))},
                                   {"Duration", Variant(QString::fromLatin1(c.duration))}});
        EXPECT_TRUE(SvrTariffs::GetIctsCas(ctx(), rec, split));
        EXPECT_EQ(split.CasInfo.toString(), QString::fromLatin1(c.info));
        // The units are returned in the request, as its MeterPulse attribute, and not in the
        // split.
        EXPECT_EQ(AttrText(rec, "MeterPulse").toInt(), c.units);
    }
}

// A row's call-accounting type chooses by its number as stored: a
// meter-pulse row is one whose type is empty or 0, and call accounting
// prices a call only for a whole type that says so (here 4, or 1 without
// an amount), so a type of 0.4 or 1.4 is neither. PostgreSQL's integer
// column holds only whole types.
TEST_P(SvrPostingLookupsTest, ACallAccountingTypeCountsAsStored)
{
    const struct
    {
        const char *casType;
        bool meter; // the row is the meter-pulse tariff
        bool cas;   // the call is priced by call accounting
        // False for the fractional types, which only the embedded database stores as given.
        bool anywhere;
    } cases[] = {
        {"NULL", true, false, true},  {"0", true, false, true},     {"1", false, true, true},
        {"4", false, true, true},     {"0.4", false, false, false}, {"-0.5", false, false, false},
        {"1.4", false, false, false}, {"3.9", false, false, false},
    };
    config.miCasType = 2;
    for (const auto &c : cases) {
        // PostgreSQL would round the fraction while inserting, 0.4 to 0 for example, and the case
        // would then test a different type.
        if (!c.anywhere && GetParam() != SqlBackend::Sqlite)
            continue;
        SCOPED_TRACE(c.casType);
        // Only one row exists at a time, so a lookup that finds nothing has rejected this row and
        // not preferred another.
        exec(QStringLiteral("DELETE FROM ICTS"));
        exec(QStringLiteral("INSERT INTO ICTS (ICTS_ID, ICTS_ICFG_ID, ICTS_ICTT_ID, ICTS_CAS_TYPE, ICTS_CAS_TIME, "
                            "ICTS_CAS_GRACE) VALUES (7, 1, 7, %1, 60, 0)")
                 .arg(QLatin1String(c.casType)));
        SvrPostSplit meter;
        meter.ExtType = Variant(QStringLiteral("R"));
        ActionValue plain = posting({});
        EXPECT_EQ(SvrTariffs::GetIcts(ctx(), plain, meter), c.meter);
        EXPECT_EQ(meter.IcttId.toString(), c.meter ? QStringLiteral("7") : QString());
        SvrPostSplit call;
        call.ExtType = Variant(QStringLiteral("R"));
        // 000130 is 90 seconds, which at 60 seconds a unit and no grace makes 2 units. A call that
        // is not priced leaves the request without a MeterPulse.
        ActionValue rec = posting(
            {{"DialedDigits", Variant(QStringLiteral("0049301"))}, {"Duration", Variant(QStringLiteral("000130"))}});
        EXPECT_EQ(SvrTariffs::GetIctsCas(ctx(), rec, call), c.cas);
        EXPECT_EQ(AttrText(rec, "MeterPulse"), c.cas ? QStringLiteral("2") : QString());
    }
}

// Discounts by date on the database's own windows: the call's clock picks
// the dates, so the cases hold on any day the test runs.
TEST_P(SvrPostingLookupsTest, ADiscountWindowByDateChargesItsShare)
{
    VirtualEventLoop loop;
    // Declared after the loop it installs, so it is destroyed first and the loop is never current
    // once it is gone.
    ScopedEventLoop scope(&loop);
    ASSERT_EQ(SvrViewSql::SendViews(comm, {SvrViewSql::GetDiscViewSql()}), 0);
    // Ten pulses at 100 make 1000 before any discount. ICTD_DISC is the share that is charged, not
    // the part taken off: 50 leaves 500 and 80 leaves 800.
    exec(QStringLiteral("INSERT INTO ICTT (ICTT_ID, ICTT_ICFG_ID, ICTT_UNIT_0, ICTT_PRICE_0) VALUES (7, 1, -1, 100)"));
    exec(QStringLiteral("INSERT INTO ICTD (ICTD_ID, ICTD_ICFG_ID, ICTD_ICTT_ID, ICTD_DISC, ICTD_DATE) VALUES "
                        "(1, 1, 7, 50, '0501-/0531')"));
    // This window begins later in the calendar than it ends, so it has to be read as running over
    // the new year: 24 December and 5 January are both inside.
    exec(QStringLiteral("INSERT INTO ICTD (ICTD_ID, ICTD_ICFG_ID, ICTD_ICTT_ID, ICTD_DISC, ICTD_DATE) VALUES "
                        "(2, 1, 7, 80, '1220-/0110')"));
    // The windows are given as month and day only, so they must hold in a year other than the one
    // the loop starts in.
    const int year = loop.now().date().year() + 3;
    const struct
    {
        QDate day;
        double total;
    } cases[] = {
        {QDate(year, 5, 6), 500},   // inside the May window
        {QDate(year, 6, 6), 1000},  // outside every window
        {QDate(year, 12, 24), 800}, // across the year end, before it
        {QDate(year, 1, 5), 800},   // across the year end, after it
        {QDate(year, 2, 5), 1000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        // Set before the split is filled, because the call's time is taken from this same clock a
        // few lines below.
        loop.setWallClock(QDateTime(c.day, QTime(14, 30)));
        SvrPostSplit split;
        split.IcttId = Variant(qint32(7));
        split.CallDateTime = Variant::fromDateTime(loop.now());
        ActionValue rec = posting({{"MeterPulse", Variant(qint32(10))}});
        ASSERT_TRUE(SvrTariffs::GetIctt(ctx(), rec, split));
        EXPECT_DOUBLE_EQ(GetActionAttr(rec, Variant(QStringLiteral("TotalAmount"))).doubleValue(), c.total);
    }
    EXPECT_TRUE(events.errors.empty());
}

// The tariff is the row of the id the tariff selection read, as it was
// read: a stored 7.5 names neither tariff 7 nor 8, and a whole id beyond the
// 53 bits of a double (which the embedded database keeps) names its own
// row, never the neighbour a double would make of it.
TEST_P(SvrPostingLookupsTest, TheTariffIsTheRowOfTheIdAsRead)
{
    exec(QStringLiteral("INSERT INTO ICTT (ICTT_ID, ICTT_ICFG_ID, ICTT_UNIT_0, ICTT_PRICE_0) VALUES (8, 1, -1, 100)"));
    const bool embedded = GetParam() == SqlBackend::Sqlite;
    if (embedded) {
        // 9007199254740992 is 2 to the power of 53, and the next whole number has no double of its
        // own and would round back to it. The prices differ, so a mix-up shows as 1000 where 3000
        // is expected.
        exec(QStringLiteral("INSERT INTO ICTT (ICTT_ID, ICTT_ICFG_ID, ICTT_UNIT_0, ICTT_PRICE_0) VALUES "
                            "(9007199254740992, 1, -1, 100)"));
        exec(QStringLiteral("INSERT INTO ICTT (ICTT_ID, ICTT_ICFG_ID, ICTT_UNIT_0, ICTT_PRICE_0) VALUES "
                            "(9007199254740993, 1, -1, 300)"));
    }
    // Rounding would turn both 7.5 and 8.4 into 8, a tariff that exists, so finding nothing proves
    // that the id was not rounded. The large id has to work as a number and as text.
    const struct
    {
        Variant id;
        bool found;
        double total;
    } cases[] = {{Variant(qint32(8)), true, 1000},
                 {Variant(7.5), false, 0},
                 {Variant(8.4), false, 0},
                 {Variant(qint64(9007199254740993)), true, 3000},
                 {Variant(QStringLiteral("9007199254740993")), true, 3000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id.toString().toStdString());
        // The total of 3000 marks the cases with the large id, whose rows were inserted only into
        // the embedded database.
        if (!embedded && c.total == 3000)
            continue;
        SvrPostSplit split;
        split.IcttId = c.id;
        ActionValue rec = posting({{"MeterPulse", Variant(qint32(10))}});
        EXPECT_EQ(SvrTariffs::GetIctt(ctx(), rec, split), c.found);
        if (c.found)
            EXPECT_DOUBLE_EQ(GetActionAttr(rec, Variant(QStringLiteral("TotalAmount"))).doubleValue(), c.total);
    }
}

// Trace lines on the program's clock: each shows the seconds since the
// handler's start, a continued one also those since the line before.
TEST_P(SvrPostingLookupsTest, TraceLinesShowTheTimeSinceThePreviousLine)
{
    VirtualEventLoop loop;
    ScopedEventLoop scope(&loop);
    // The steps add up to 3 seconds, so the clock runs from 9:30:10 to 9:30:13 and crosses no
    // minute. That matters because the start text is made from the seconds alone.
    loop.setWallClock(QDateTime(loop.now().date(), QTime(9, 30, 10)));
    // Carries the time of the last line from one call to the next. The context holds only a
    // pointer to it, so it has to outlive the context.
    float mark = 0;
    SvrLookupContext traced = ctx();
    traced.traceMark = &mark;
    const QString start = GetTimeStr(QStringLiteral("ss.00"));
    // The times add up to 1.5, 2.2, 2.5 and 3.0 seconds. The second line shows +0.7, counted from
    // the first, so a line that is not a continuation moves the mark as well.
    const struct
    {
        int afterMs;
        bool continued;
        const char *line;
    } steps[] = {{1500, false, "start (1.5sec)"},
                 {700, true, "step (2.2sec/+0.7)"},
                 {300, true, "step (2.5sec/+0.3)"},
                 {500, false, "done (3.0sec)"}};
    for (const auto &step : steps) {
        loop.advance(step.afterMs);
        // The first word of the expected line is also the text passed in, so each case is written
        // only once.
        const QString text = QString::fromLatin1(step.line).section(u' ', 0, 0);
        SvrHandlerLookups::TraceStep(traced, start, text, step.continued, 6);
        ASSERT_FALSE(events.mon.empty());
        EXPECT_EQ(events.mon.back().value.toString(), QString::fromLatin1(step.line));
    }
}

TEST_P(SvrPostingLookupsTest, DialledPrefixesChooseTheDepartmentCode)
{
    config.msIdcoSelect = QStringLiteral("D");
    config.mvZdcoId = Variant(qint32(100));
    // Rows 1 and 2 ask for a dialled prefix, row 3 asks for none and multiplies the amount by 2,
    // and row 4 is tied to the posting type A7.
    exec(QStringLiteral(
        "INSERT INTO IDCO (IDCO_ID, IDCO_ICFG_ID, IDCO_ZDCO_ID, IDCO_DIAL_NUM) VALUES (1, 1, 300, '00')"));
    exec(QStringLiteral(
        "INSERT INTO IDCO (IDCO_ID, IDCO_ICFG_ID, IDCO_ZDCO_ID, IDCO_DIAL_NUM) VALUES (2, 1, 400, '0049')"));
    exec(QStringLiteral(
        "INSERT INTO IDCO (IDCO_ID, IDCO_ICFG_ID, IDCO_ZDCO_ID, IDCO_DIAL_NUM, IDCO_MULTI) VALUES (3, 1, "
        "500, NULL, 2)"));
    exec(QStringLiteral(
        "INSERT INTO IDCO (IDCO_ID, IDCO_ICFG_ID, IDCO_ZDCO_ID, IDCO_POST_TYPE) VALUES (4, 1, 600, 'A7')"));
    // 00493012 fits both prefixes and takes the longer one, 0033 fits only 00, and 0301234 fits
    // neither and ends at row 3, where 100 times 2 gives 200.
    const struct
    {
        const char *digits;
        qint64 zdco;
        double amount;
    } cases[] = {{"00493012", 400, 100}, {"0033", 300, 100}, {"0301234", 500, 200}};
    for (const auto &c : cases) {
        SvrPostSplit split;
        // The line starts with the default code 100, so the test also shows that a matching row
        // replaces a code already set.
        split.addLine(Variant(100.0), config.mvZdcoId);
        ActionValue rec = posting({{"DialedDigits", Variant(QString::fromLatin1(c.digits))}});
        SvrDepartmentCodes::GetIdco(ctx(), rec, split, QString(), Variant(qint32(0)));
        EXPECT_EQ(split.ZdcoId[0].integerValue(), c.zdco) << c.digits;
        EXPECT_DOUBLE_EQ(split.LineAmount[0].doubleValue(), c.amount) << c.digits;
    }
    // The balancing rows are only for the balancing payment.
    SvrPostSplit balance;
    balance.addLine(Variant(100.0));
    ActionValue rec = posting({});
    // The letter A and the number 7 together make the A7 stored in row 4. Neither the digits cases
    // above nor their arguments reach that row.
    SvrDepartmentCodes::GetIdco(ctx(), rec, balance, QStringLiteral("A"), Variant(QStringLiteral("7")));
    EXPECT_EQ(balance.ZdcoId[0].integerValue(), 600);
    EXPECT_TRUE(events.errors.empty());
    // Without any row the default code is used, and that is reported.
    exec(QStringLiteral("DELETE FROM IDCO"));
    // This line starts without a code, so the 100 found afterwards can only come from the
    // configured default.
    SvrPostSplit none;
    none.addLine(Variant(100.0));
    SvrDepartmentCodes::GetIdco(ctx(), rec, none, QString(), Variant(qint32(0)));
    EXPECT_EQ(none.ZdcoId[0].integerValue(), 100);
    ASSERT_EQ(events.errors.size(), 1u);
    EXPECT_EQ(events.errors[0].number, DataBase_NotFound);
}

TEST_P(SvrPostingLookupsTest, ItemRowsAreConsumedByTheirItem)
{
    config.msIdcoSelect = QStringLiteral("I");
    // There are rows for the first and third subtotal but none for the second, which therefore has
    // to move on to the row of the third.
    exec(
        QStringLiteral("INSERT INTO IDCO (IDCO_ID, IDCO_ICFG_ID, IDCO_ZDCO_ID, IDCO_SUB_TTL) VALUES (1, 1, 10, 'S1')"));
    exec(
        QStringLiteral("INSERT INTO IDCO (IDCO_ID, IDCO_ICFG_ID, IDCO_ZDCO_ID, IDCO_SUB_TTL) VALUES (2, 1, 30, 'S3')"));
    ActionValue rec = posting({{"Subtotal1", Variant(QStringLiteral("100"))},
                               {"Subtotal2", Variant(QStringLiteral("200"))},
                               {"Subtotal3", Variant(QStringLiteral("300"))}});
    SvrPostSplit split;
    split.addLine(Variant(600.0), Variant(qint32(100)));
    SvrDepartmentCodes::GetIdco(ctx(), rec, split, QStringLiteral("S"), Variant(qint32(0)));
    // Items 2 and 3 both take the S3 row and share its code: one line.
    ASSERT_EQ(split.lineCount(), 3);
    EXPECT_EQ(split.ZdcoId[1].integerValue(), 10);
    EXPECT_DOUBLE_EQ(split.LineAmount[1].doubleValue(), 100);
    EXPECT_EQ(split.ZdcoId[2].integerValue(), 30);
    // Subtotals 2 and 3 added together, 200 plus 300, because both ended at code 30.
    EXPECT_DOUBLE_EQ(split.LineAmount[2].doubleValue(), 500);
    // Taxes are no lines of their own without TaxEx.
    ActionValue taxed = posting({{"Tax1", Variant(QStringLiteral("19"))}});
    SvrPostSplit taxSplit;
    taxSplit.addLine(Variant(119.0), Variant(qint32(100)));
    SvrDepartmentCodes::GetIdco(ctx(), taxed, taxSplit, QStringLiteral("T"), Variant(qint32(0)));
    for (qsizetype l = 1; l < taxSplit.lineCount(); ++l)
        EXPECT_FALSE(HasNumber(taxSplit.LineAmount[l], true));
}

TEST_P(SvrPostingLookupsTest, LanguagesFallBackToTheDefault)
{
    // The demo hotel maps nothing to " EN " and D to DE.
    const struct
    {
        Variant pms;
        const char *qor;
    } cases[] = {{Variant(), "EN"}, {Variant(QStringLiteral("D")), "DE"}, {Variant(QStringLiteral("F")), "xx"}};
    // A posting without a language gets the mapped " EN " with its blanks trimmed, D gets DE, and
    // F has no mapping and returns the fallback given by the caller.
    for (const auto &c : cases)
        EXPECT_EQ(SvrHistory::GetQorLanguage(ctx(), c.pms, QStringLiteral("xx")), QString::fromLatin1(c.qor));
    // A mapping made only of blanks counts as no mapping, so the caller's fallback is returned
    // here too.
    exec(QStringLiteral("UPDATE ILAN SET ILAN_QOR = '   ' WHERE ILAN_PMS = 'D'"));
    EXPECT_EQ(SvrHistory::GetQorLanguage(ctx(), Variant(QStringLiteral("D")), QStringLiteral("xx")),
              QStringLiteral("xx"));
}

TEST_P(SvrPostingLookupsTest, TheHistoryRowAndItsPacking)
{
    config.mbFillIhst = true;
    // The row is made from both arguments: the length 01:30:05 from this Duration,
    // "Article:4711*2" from the split's article and this MinibarArtNum, and "T->M" from this
    // posting type and the one finally chosen in the split.
    ActionValue rec = posting({{"Duration", Variant(QStringLiteral("013005"))},
                               {"MinibarArtNum", Variant(qint32(2))},
                               {"PostType", Variant(QStringLiteral("T"))},
                               {"RoomNum", Variant(QStringLiteral("101"))}});
    SvrPostSplit split;
    // A line with neither amount nor code, to show what is stored in their place: a charge of 0
    // and a code of -1.
    split.addLine(Variant());
    split.SplitPostType = Variant(QStringLiteral("M"));
    split.Article = Variant(qint32(4711));
    // A destination of 0 stands for no room here and is stored as NULL.
    split.DestId = Variant(qint32(0));
    split.DestType = Variant(qint32(0));
    // Longer than the history keeps: of the 80 characters 60 are stored.
    split.SupplementDef = Variant(QString(80, u'x'));
    split.CallDateTime
        = Variant::fromDateTime(QDateTime(EventLoop::current().now().date().addDays(-100), QTime(10, 0)));
    ASSERT_TRUE(SvrHistory::WriteIhst(ctx(), rec, split, 0));
    // The -1 for the missing code and the missing posting id is also written back into the split,
    // not only into the row.
    EXPECT_EQ(split.ZdcoId[0].integerValue(), -1);
    EXPECT_EQ(split.PostId.integerValue(), -1);
    EXPECT_EQ(
        value(QStringLiteral("SELECT COUNT(*) V FROM IHST WHERE IHST_LENGTH = '01:30:05' AND IHST_DIAL_NUM = "
                             "'Article:4711*2' AND IHST_ZDCO_ID = -1 AND IHST_POST_ID = -1 AND IHST_CHARGE = 0 AND "
                             "IHST_DEST_ID IS NULL AND IHST_TYPE_INFO = 'T->M'")),
        1);
    EXPECT_EQ(value(QStringLiteral("SELECT LENGTH(IHST_SUPPL_DEF) V FROM IHST")), 60);
    // History kept for 90 days: the row of 100 days ago goes.
    EXPECT_TRUE(SvrHistory::PackIHST(ctx(), 90));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) V FROM IHST")), 0);
    // Counting back from 31 March in a leap year, 31 days lead to 29 February, 29 more to 31
    // January, and the remaining 30 to 1 January.
    EXPECT_EQ(SvrHistory::CutOff(QDate(2024, 3, 31), 90), QStringLiteral("01.01.2024"));
    // Wake-up calls with retries to make stay.
    exec(QStringLiteral(
        "INSERT INTO IWKC (IWKC_ID, IWKC_ICFG_ID, IWKC_START, IWKC_RETRY) VALUES (1, 1, SYSDATE - 9, 0)"));
    exec(QStringLiteral(
        "INSERT INTO IWKC (IWKC_ID, IWKC_ICFG_ID, IWKC_START, IWKC_RETRY) VALUES (2, 1, SYSDATE - 9, 1)"));
    // Both calls are 9 days old and only 2 days are kept, so age alone would remove both. The one
    // left is the call with IWKC_RETRY 1.
    EXPECT_TRUE(SvrHistory::PackIWKC(ctx(), 2));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) V FROM IWKC WHERE IWKC_ICFG_ID = 1")), 1);
    EXPECT_TRUE(SvrHistory::PackICRD(ctx(), 0));
    // History off: nothing written, nothing changed.
    config.mbFillIhst = false;
    SvrPostSplit untouched;
    untouched.addLine(Variant());
    // Switched off history still counts as success. The code of the line stays empty, where the
    // call further up filled in -1.
    EXPECT_TRUE(SvrHistory::WriteIhst(ctx(), rec, untouched, 0));
    EXPECT_FALSE(HasValue(untouched.ZdcoId[0]));
}

// The TEST_P bodies run only through this line, once for each backend; GetParam returns the
// backend of the current run.
INSTANTIATE_TEST_SUITE_P(Backends, SvrPostingLookupsTest, BothBackends(), BackendNamer());

} // namespace
