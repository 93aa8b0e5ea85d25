// Postings and actions through the PMS components, with their version
// gates, on both backends.
#include "CommDbsRig.h"

#include "actions/ActionRecord.h"
#include "server/DbPostingRecord.h"
#include "server/PmsPostings.h"
#include "server/PmsQorAction.h"
#include "core/ValueTests.h"

using namespace qor;
using namespace qor::test;

namespace {

// Drives the PMS postings and actions of a CommDbsClass and checks which component member was
// called, the answer left in the record and, in places, the stored row or the monitor text. A test
// builds a record, where needed installs a component version, and calls comm.PostSimple or
// comm.MorAction. The answers come back in the record itself, and the calls in the lists of
// comm.postings() and comm.qorAction(). The fixture lives for one test, so loops within a test
// share comm, sink and those lists, and clear whatever an earlier round could spoil. SetUp must
// have brought the connection up before any of this works.
class CommDbsPostActionTest : public CommDbsTest
{
protected:
    // A return or a failed ASSERT in the base SetUp leaves only that function, so skip and failure
    // are asked for again here. Without this, up() would run on a connection that was not made.
    void SetUp() override
    {
        CommDbsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(up());
    }

    static ActionRecord gbl(const QString &actionName)
    {
        ActionRecord rec = ActionRecord::create(QStringLiteral("Qor_Gbl_Action")).value();
        rec.setMember(QStringLiteral("ActionName"), Variant(actionName));
        return rec;
    }

    // A member that can't be read gives the text of an empty Variant, so a missing answer shows up
    // as a failed comparison and not as an abort.
    static QString attrText(const ActionRecord &rec, const char *name)
    {
        return rec.member(QString::fromLatin1(name)).value_or(Variant()).toString();
    }

    static Variant defRef(const ActionRecord &rec, int i)
    {
        return rec.member(QStringLiteral("DefRef")).value().elements().value(i);
    }

    // The list is taken out, changed and set back, because the change is made on a local Variant.
    // Index i must already exist in DefRef: an entry is replaced, none is added.
    static void setDefRef(ActionRecord &rec, int i, const Variant &value)
    {
        Variant list = rec.member(QStringLiteral("DefRef")).value();
        list.elementsRef()[i] = value;
        rec.setMember(QStringLiteral("DefRef"), list);
    }

    // Re-reads the versions after a change of the installed components.
    void install(const char *progId, const char *version)
    {
        // The version is set in two places: for the component itself and, below, in col, the
        // collection that up() gave to comm.Init. Both must agree, or a gate could see another
        // version than the one under test.
        SetComDllVersion(QString::fromLatin1(progId), QString::fromLatin1(version));
        // The property follows from the component's name: MorvanePostings.MorPostings contains
        // "Postings" and goes to MorPostingsInfo, anything else to MorQorActionInfo.
        const QString info = QString::fromLatin1(progId).contains(QStringLiteral("Postings"))
                                 ? QStringLiteral("MorPostingsInfo")
                                 : QStringLiteral("MorQorActionInfo");
        col.set(info, Variant(QString::fromLatin1(version)));
    }
};

// One posting and its outcome: the fields up to voucher are the input, those from call on are what
// the test expects.
struct PostCase
{
    const char *version;
    const char *postType;
    int destType;
    const char *destId;
    bool voucher;
    const char *call;      // the posting member called, "" for none
    const char *answer;
    bool postIdSet;        // a posting id other than -1
    const char *monitor;   // a line that must be shown, or ""
};

const PostCase PostCases[] = {
    {"8.9.5.0", "C", 3, "AR1", false, "", "UR", false, "A/R-Posting not supported in MorvanePostings.Dll V8.9.5.0"},
    {"8.7.0.0", "C", 3, "AR1", false, "", "UR", false, "A/R-Posting not supported in MorvanePostings.Dll V8.7.0.0"},
    {"8.14.9.0", "C", 3, "AR1", false, "PostGlobal:PostSimple/26", "OK", true, ""},
    {"8.6.1.1", "E", 0, "101", false, "", "UR", false, "Posting via AreaAcces data not supported in MorvanePostings.Dll V8.6.1.1"},
    {"8.6.1.2", "E", 0, "101", false, "PostGlobal:PostSimple/26", "OK", true, ""},
    {"8.9.0.3", "CheckVoucher", 0, "101", true, "", "UR", false, "Voucher validity check not supported in MorvanePostings.Dll V8.9.0.3"},
    {"8.9.0.4", "CheckVoucher", 0, "101", true, "PostGlobal:CheckVoucher/5", "NF", false, "MorPosting.CheckVoucher=\"NF\""},
    {"8.9.0.3", "C", 0, "101", true, "", "UR", false, "Voucher posting not supported in MorvanePostings.Dll V8.9.0.3"},
    {"8.9.0.4", "C", 0, "101", true, "PostGlobal:PostVoucher/27", "OK", true, ""},
    {"8.7.1.9", "C", 0, "101", false, "PostingSimple", "OK", true, "MorPosting.PostingSimple=\"OK\""},
    {"", "C", 0, "101", false, "PostingSimple", "OK", true, ""},
    {"8.14.9.0", "C", 0, "999", false, "PostGlobal:PostSimple/26", "NF", false, "Unsuccessful MorvanePosting.Dll call for "},
};

TEST_P(CommDbsPostActionTest, PostSimpleChoosesTheMemberByKindAndVersion)
{
    for (const PostCase &c : PostCases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.postType + " " + std::to_string(c.destType));
        // Cleared so that a monitor line of an earlier row can't satisfy this one.
        sink.mon.clear();
        install("MorvanePostings.MorPostings", c.version);
        DbPostingRecord post;
        // The amounts, ids and covers are parallel arrays with one entry each; the 0 passed to
        // PostSimple picks that entry.
        post.TotalAmount = Variant::array({Variant(12.5)});
        post.ZdcoId = Variant::array({Variant(100)});
        post.PsacId = Variant::array({Variant()});
        post.CoversLine = Variant::array({Variant(2)});
        post.DestId = Variant(QString::fromLatin1(c.destId));
        post.DestType = Variant(c.destType);
        post.PostType = Variant(QString::fromLatin1(c.postType));
        ActionRecord qor = gbl(QStringLiteral("Qor_In_Action_PostSimple"));
        qor.setMember(QStringLiteral("GuestNum"), Variant(5001));
        qor.setMember(QStringLiteral("RequestType"), Variant(c.voucher ? 1024 : 0));
        comm.postings()->calls.clear();

        // True is expected for refused and unsuccessful postings too: the return value tells of
        // errors, the outcome stands in AnswerStat.
        EXPECT_TRUE(comm.PostSimple(post, 0, qor)) << (sink.errors.empty() ? "" : sink.errors.back().descr.toStdString());
        const QString call = comm.postings()->calls.isEmpty() ? QString() : comm.postings()->calls.last();
        EXPECT_EQ(call, QString::fromLatin1(c.call));
        EXPECT_EQ(post.AnswerStat.toString(), QString::fromLatin1(c.answer));
        // A PostId of -1 means that nothing was posted, so the comparison must agree with
        // postIdSet in both directions.
        EXPECT_EQ(post.PostId.toString() != QStringLiteral("-1"), c.postIdSet) << post.PostId.toString().toStdString();
        if (*c.monitor) {
            EXPECT_TRUE(sink.monText().contains(QString::fromLatin1(c.monitor))) << sink.monText().toStdString();
        }
    }
}

TEST_P(CommDbsPostActionTest, PostingSimpleArgumentsFollowTheVersion)
{
    PmsDatabase &db = global.DbsServer_()->database();
    // The two versions lie on both sides of the gate at which guest and check number take a second
    // value with them.
    for (const char *version : {"8.7.2.0", "8.7.1.9"}) {
        install("MorvanePostings.MorPostings", version);
        DbPostingRecord post;
        post.TotalAmount = Variant::array({Variant(1)});
        post.ZdcoId = Variant::array({Variant(100)});
        post.PsacId = Variant::array({Variant()});
        // A covers value that is no number must not stop the posting.
        post.CoversLine = Variant::array({Variant(QStringLiteral("x"))});
        post.DestId = Variant(QStringLiteral("101"));
        post.DestType = Variant(0);
        // 75 characters go in and 60 must be left in the record after the call, with either
        // version.
        post.SupplementDef = Variant(QString(75, u'd'));
        ActionRecord qor = gbl(QStringLiteral("Qor_In_Action_PostSimple"));
        qor.setMember(QStringLiteral("GuestNum"), Variant(5001));
        qor.setMember(QStringLiteral("CheckNum"), Variant(77));
        qor.setMember(QStringLiteral("SalesOutlet"), Variant(5));
        setDefRef(qor, 0, Variant(123));
        ASSERT_TRUE(comm.PostSimple(post, 0, qor));
        EXPECT_EQ(post.SupplementDef.toString().size(), 60);
        SqlResult row;
        // The row is read back from the database by the PostId that PostSimple left in the record,
        // so this checks what was stored and not only what was passed on.
        ASSERT_TRUE(db.run(QStringLiteral("SELECT YPST_GUEST, YPST_CHECK FROM YPST WHERE YPST_ID = :Id"),
                           {{QStringLiteral("Id"), post.PostId}}, row));
        ASSERT_EQ(row.rows.size(), 1);
        const bool joined = QString::fromLatin1(version) == QStringLiteral("8.7.2.0");
        EXPECT_EQ(row.rows[0].value(0).toString(), joined ? QStringLiteral("5001|123") : QStringLiteral("5001"));
        EXPECT_EQ(row.rows[0].value(1).toString(), joined ? QStringLiteral("77|5") : QStringLiteral("77"));
    }
    // A line outside the caller's bounds is an error, reported with the
    // destination.
    DbPostingRecord empty;
    ActionRecord qor = gbl(QStringLiteral("Qor_In_Action_PostSimple"));
    empty.DestType = Variant(0);
    empty.DestId = Variant(QStringLiteral("101"));
    // The record has no lines at all, so index 3 is out of bounds. DestType and DestId are set
    // only because the error text ends with them.
    EXPECT_FALSE(comm.PostSimple(empty, 3, qor));
    EXPECT_TRUE(sink.errors.back().descr.endsWith(QStringLiteral(". By Posting DEST_TYPE|DEST_ID:\"0|101\"")));
}

// One action and its outcome. The test puts XX into AnswerStat beforehand, so an expected XX means
// that the action left the answer alone.
struct ActionCase
{
    const char *version;
    const char *action;
    int requestType;
    const char *call;       // the last action-component member called, "" for none
    const char *answer;     // AnswerStat afterwards
};

TEST_P(CommDbsPostActionTest, MorActionChoosesByActionAndVersion)
{
    const ActionCase cases[] = {
        {"8.4.9.9", "Qor_In_Action_RoomAssignment", 0, "", "NF"},
        {"8.8.3.9", "Qor_Out_Action_GuestRemoteChko", 0, "", "NF"},
        {"8.8.4.0", "Qor_Out_Action_GuestRemoteChko", 0, "MorPmsAction:GuestRemoteChko/6", "OK"},
        {"8.999.999.999", "Qor_Out_Action_GuestRemoteChko", 0, "MorPmsAction:GuestRemoteChko/3", "NF"},
        {"8.3.7.9", "Qor_Out_Action_CcCourtesy", 1, "", "NF"},
        {"8.3.8.0", "Qor_Out_Action_CcCourtesy", 1, "AddMembershipCard", "OK"},
        {"8.3.8.0", "Qor_Out_Action_CcCourtesy", 0, "", "XX"},
        {"8.6.9.9", "Qor_In_Action_LocatorOn", 0, "", "NF"},
        {"8.7.0.0", "Qor_In_Action_LocatorOn", 0, "MorPmsAction:LocatorOn/8", "OK"},
        {"8.7.0.0", "Qor_Something_Else", 0, "", "XX"},
    };
    for (const ActionCase &c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.action);
        install("MorvaneQorAction.MorQorAction", c.version);
        ActionRecord rec = gbl(QString::fromLatin1(c.action));
        rec.setMember(QStringLiteral("AnswerStat"), Variant(QStringLiteral("XX")));
        rec.setMember(QStringLiteral("RequestType"), Variant(c.requestType));
        // The members for the different actions are all set for each case, so one record serves
        // the whole table and the outcome depends on version, action and request type.
        rec.setMember(QStringLiteral("GuestNum"), Variant(5001));
        rec.setMember(QStringLiteral("Track2"), Variant(QStringLiteral("4000123412341234=2512")));
        rec.setMember(QStringLiteral("LocatorExpiry"), Variant(QStringLiteral("120000")));
        setDefRef(rec, 0, Variant(QStringLiteral("M77")));
        comm.qorAction()->calls.clear();
        Variant text, id, icfg;
        // MorAction returns true and sets icfg to 1 even for an action that is refused or unknown;
        // only AnswerStat and the call list tell these cases apart.
        EXPECT_TRUE(comm.MorAction(rec, 3, 0, text, id, icfg));
        EXPECT_EQ(icfg.toString(), QStringLiteral("1"));
        const QString call = comm.qorAction()->calls.isEmpty() ? QString() : comm.qorAction()->calls.last();
        EXPECT_EQ(call, QString::fromLatin1(c.call));
        EXPECT_EQ(attrText(rec, "AnswerStat"), QString::fromLatin1(c.answer));
    }
}

// A remote check-out looks the guest up by his number as it came: 5001.4
// or 5000.6 is no guest 5001, and a number beyond the 53 bits of a double
// (which the embedded database keeps) is its own guest, never the one a
// double would make of it.
TEST_P(CommDbsPostActionTest, ARemoteCheckOutFindsTheGuestOfTheNumberAsItStands)
{
    install("MorvaneQorAction.MorQorAction", "8.8.4.0");
    const bool embedded = GetParam() == SqlBackend::Sqlite;
    // 9007199254740993 is 2^53 + 1, which a double rounds to 9007199254740992. A lookup by way of
    // a double would miss this row and answer NF. The row exists only in the embedded database, so
    // the cases that need it are passed over elsewhere.
    if (embedded)
        sendSql(QStringLiteral("INSERT INTO YRES (YRES_ID, YRES_STATUS) VALUES (9007199254740993, 1)"));
    // Rounding would turn 5001.4 down and 5000.6 up to the existing guest 5001, so the two catch
    // it in both directions. Numbers and texts are both tried, as GuestNum may come as either.
    const struct
    {
        Variant guestNum;
        const char *answer;
        bool embeddedOnly;
    } cases[] = {{Variant(5001), "OK", false},
                 {Variant(QStringLiteral("5001")), "OK", false},
                 {Variant(5001.4), "NF", false},
                 {Variant(QStringLiteral("5000.6")), "NF", false},
                 {Variant(qint64(9007199254740993)), "OK", true},
                 {Variant(QStringLiteral("9007199254740993")), "OK", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.guestNum.toString().toStdString());
        if (c.embeddedOnly && !embedded)
            continue;
        ActionRecord rec = gbl(QStringLiteral("Qor_Out_Action_GuestRemoteChko"));
        rec.setMember(QStringLiteral("GuestNum"), c.guestNum);
        Variant text, id, icfg;
        EXPECT_TRUE(comm.MorAction(rec, 3, 0, text, id, icfg));
        EXPECT_EQ(attrText(rec, "AnswerStat"), QString::fromLatin1(c.answer));
    }
}

TEST_P(CommDbsPostActionTest, RoomAssignmentCarriesTheSwapMarkOnce)
{
    for (const char *swap : {"N", "Y"}) {
        ActionRecord rec = gbl(QStringLiteral("Qor_In_Action_RoomAssignment"));
        rec.setMember(QStringLiteral("EquipmentNumber"), Variant(QStringLiteral("E1")));
        rec.setMember(QStringLiteral("AnswerStat"), Variant(QStringLiteral("OK")));
        // The mark is already in WSNum when the record comes in. SwapFlag N must strip it, giving
        // 12, and Y must leave one mark and not add a second.
        rec.setMember(QStringLiteral("WSNum"), Variant(QStringLiteral("12|SWAP")));
        rec.setMember(QStringLiteral("SwapFlag"), Variant(QString::fromLatin1(swap)));
        Variant text, id, icfg;
        ASSERT_TRUE(comm.MorAction(rec, 3, 0, text, id, icfg));
        EXPECT_EQ(comm.qorAction()->calls.last(),
                  *swap == 'Y' ? QStringLiteral("AddRoomAssignment:12|SWAP") : QStringLiteral("AddRoomAssignment:12"));
    }
    // Without WSNum and AnswerStat the assignment is answered with UR, yet MorAction still returns
    // true.
    ActionRecord bare = gbl(QStringLiteral("Qor_In_Action_RoomAssignment"));
    bare.setMember(QStringLiteral("EquipmentNumber"), Variant(QStringLiteral("E1")));
    Variant text, id, icfg;
    ASSERT_TRUE(comm.MorAction(bare, 3, 0, text, id, icfg));
    EXPECT_EQ(attrText(bare, "AnswerStat"), QStringLiteral("UR"));
}

TEST_P(CommDbsPostActionTest, LinkPmsConfGivesTheTimeOutsAsAsked)
{
    struct Case
    {
        const char *version;
        int request;
        const char *timeOuts;
    };
    for (const Case &c : {Case{"8.14.9.0", 2, "120"}, Case{"8.14.9.0", 128, "45"}, Case{"8.14.9.0", 130, "120|45"},
                          Case{"8.2.0.37", 130, "90|90"}}) {
        SCOPED_TRACE(c.request);
        install("MorvaneQorAction.MorQorAction", c.version);
        ActionRecord rec = gbl(QStringLiteral("LinkPmsConf"));
        rec.setMember(QStringLiteral("RequestType"), Variant(c.request));
        Variant text, id, icfg;
        ASSERT_TRUE(comm.MorAction(rec, 3, 0, text, id, icfg));
        EXPECT_EQ(defRef(rec, 1).toString(), QString::fromLatin1(c.timeOuts));
        EXPECT_EQ(defRef(rec, 2).toString(), QString::fromLatin1(c.version));
    }
    for (const char *version : {"8.14.5.0", "8.13.11.0", "8.14.9.0"}) {
        install("MorvaneQorAction.MorQorAction", version);
        // The check below searches the whole list, so a call left from an earlier version would
        // count for this one.
        comm.qorAction()->calls.clear();
        ActionRecord rec = gbl(QStringLiteral("LinkPmsConf"));
        rec.setMember(QStringLiteral("RequestType"), Variant(1024));
        Variant text, id, icfg;
        ASSERT_TRUE(comm.MorAction(rec, 3, 0, text, id, icfg));
        EXPECT_EQ(comm.qorAction()->calls.contains(QStringLiteral("GetEftPsd2")),
                  QString::fromLatin1(version) != QStringLiteral("8.14.5.0"));
    }
}

TEST_P(CommDbsPostActionTest, ACheckDetailWithoutCheckNumberIsAnError)
{
    ActionRecord rec = gbl(QStringLiteral("Qor_In_Action_GuestCheckdetail"));
    Variant text, id, icfg;
    // This is an error and not a mere refusal: MorAction returns false and the sink gets number
    // and source. The cast is needed because 0x80040068 is negative as a qint32.
    EXPECT_FALSE(comm.MorAction(rec, 3, 0, text, id, icfg));
    EXPECT_EQ(sink.errors.back().number, qint32(0x80040068u));
    EXPECT_EQ(sink.errors.back().source, QStringLiteral("CommDbs/MorAction/PmsPostings"));
    // The same record passes once it has a check number, which shows that the missing number was
    // the only cause.
    rec.setMember(QStringLiteral("CheckNum"), Variant(42));
    EXPECT_TRUE(comm.MorAction(rec, 3, 0, text, id, icfg));
}

// The steps build on each other in the database: the message stored first is the one read next and
// then deleted, so their order must stay.
TEST_P(CommDbsPostActionTest, GuestMessagesDriveTheLamp)
{
    ActionRecord mess = gbl(QStringLiteral("Qor_In_Action_GuestMess"));
    mess.setMember(QStringLiteral("GuestNum"), Variant(QStringLiteral("5001")));
    mess.setMember(QStringLiteral("MessageText"), Variant(QStringLiteral("Call home")));
    Variant text, id, icfg;
    ASSERT_TRUE(comm.MorAction(mess, 3, 0, text, id, icfg));
    EXPECT_EQ(attrText(mess, "MessageLightstatus"), QStringLiteral("1"));
    // MorAction hands the id of the new message back through its out parameter.
    EXPECT_TRUE(HasValue(id));

    // The text of the waiting message, marked read (3) without bit 1.
    ActionRecord request = gbl(QStringLiteral("Qor_Out_Action_GuestMessText"));
    request.setMember(QStringLiteral("GuestNum"), Variant(5001));
    request.setMember(QStringLiteral("RequestType"), Variant(8));
    ASSERT_TRUE(comm.MorAction(request, 3, 0, text, id, icfg));
    const QList<ActionRecord> items = request.itemList(QStringLiteral("GuestMessTextItem")).value();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(attrText(items[0], "MessageText"), QStringLiteral("Call home"));
    EXPECT_TRUE(comm.qorAction()->calls.contains(QStringLiteral("SetMessageState:") + attrText(items[0], "MessageId") +
                                                 QStringLiteral("=3")));
    // Reading the text does not put the lamp out: it stays 1 until the deletion below.
    EXPECT_EQ(attrText(request, "MessageLightstatus"), QStringLiteral("1"));

    // Both kinds deleted without an id: the lamp goes off without asking.
    ActionRecord del = gbl(QStringLiteral("Qor_In_Action_GuestMessDelete"));
    del.setMember(QStringLiteral("GuestNum"), Variant(5001));
    // 12 = 4 + 8 selects both kinds of message in one request.
    del.setMember(QStringLiteral("RequestType"), Variant(12));
    ASSERT_TRUE(comm.MorAction(del, 3, 0, text, id, icfg));
    EXPECT_EQ(attrText(del, "MessageLightstatus"), QStringLiteral("0"));

    // Voice mail "Y" on an older component reaches the PMS as 1.
    install("MorvaneQorAction.MorQorAction", "8.14.9.0");
    ActionRecord equip = gbl(QStringLiteral("Qor_In_Action_RoomEquipment"));
    equip.setMember(QStringLiteral("RoomNum"), Variant(QStringLiteral("101")));
    equip.setMember(QStringLiteral("GuestNum"), Variant(QStringLiteral("5002")));
    equip.setMember(QStringLiteral("VoiceMail"), Variant(QStringLiteral("Y")));
    equip.setMember(QStringLiteral("UserID"), Variant(QStringLiteral("U")));
    // The whole list is compared next, so it must start empty. The order counts too: the waiting
    // messages are asked for before the voice mail is set.
    comm.qorAction()->calls.clear();
    ASSERT_TRUE(comm.MorAction(equip, 3, 0, text, id, icfg));
    EXPECT_EQ(comm.qorAction()->calls, QStringList({QStringLiteral("GetGuestMessages:"), QStringLiteral("SetVoiceMail:1")}));
    EXPECT_EQ(attrText(equip, "MessageLightstatus"), QStringLiteral("1"));
    // The waiting voice mail is handed back the next time.
    ASSERT_TRUE(comm.MorAction(equip, 3, 0, text, id, icfg));
    EXPECT_EQ(attrText(equip, "MessageLightstatus"), QStringLiteral("*1"));
    // With a room state from 8.6.0.0 the state joins the second value.
    ActionRecord state = gbl(QStringLiteral("Qor_In_Action_RoomEquipment"));
    state.setMember(QStringLiteral("RoomNum"), Variant(QStringLiteral("102")));
    state.setMember(QStringLiteral("RoomStatus"), Variant(QStringLiteral("3")));
    ASSERT_TRUE(comm.MorAction(state, 3, 0, text, id, icfg));
    EXPECT_EQ(comm.qorAction()->calls.last(), QStringLiteral("SetRoomEquipment:102/3|/1"));
}

// Each test above runs once for each backend that BothBackends() yields; GetParam() tells a test
// which one it has.
INSTANTIATE_TEST_SUITE_P(Backends, CommDbsPostActionTest, BothBackends(), BackendNamer());

} // namespace
