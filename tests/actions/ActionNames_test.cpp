/*
 * Checks the lookups that turn action names, flag masks, schema names and XML text into the names
 * and request kinds of the exchange. Two table-driven suites, FlagNamesTest and ReqTypeTest, feed
 * their rows to one test body each, so a further rule is covered by adding a row. The plain tests
 * call their functions directly with fixed input. No state is shared between tests. Counts, kinds
 * and spellings are written out as literals, so a change to the tables under test has to be
 * repeated here.
 */
#include "actions/ActionNames.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

// GetActionFlagNames adds to the list it is handed, so the helper works on a copy of start and
// returns that copy as text. With the default start the result holds just the names found for
// action and flags; a filled start shows what happens to names already present.
QString flagNames(const QString &action, qint32 flags, const Variant &start = Variant())
{
    Variant list = start;
    GetActionFlagNames(list, flags, Variant(action));
    return list.toString();
}

struct FlagCase
{
    const char16_t *action;
    qint32 flags;
    const char16_t *expected;
};

class FlagNamesTest : public ::testing::TestWithParam<FlagCase>
{
};

TEST_P(FlagNamesTest, ListsNamedBitsInTableOrder)
{
    const FlagCase &c = GetParam();
    EXPECT_EQ(flagNames(QString::fromUtf16(c.action), c.flags), QString::fromUtf16(c.expected));
}

// Order: 0x9 is 0x1 with 0x8 and gives two names, and the two further bits of 0xF put their names
// between them. Conflict: 0x10 names ExtNum, but 0x210, which adds 0x200, drops it and leaves
// DidNum for RoomEquipment and nothing for WakeupSet; likewise 0x1 turns CcAuthor's
// AccountsReceivable into CheckIn. GuestMessRequest has a name even for flags 0. An empty action
// gathers names across several actions, while KeyAnswer has none even with sixteen bits set.
INSTANTIATE_TEST_SUITE_P(
    Table, FlagNamesTest,
    ::testing::Values(FlagCase{u"LinkEnd", 0x9, u"LeShutDown+LeHard"},
                      FlagCase{u"LinkEnd", 0xF, u"LeShutDown+LeRestart+LeSoft+LeHard"},
                      FlagCase{u"LinkDescription", 0x84, u"LdDlsTimeOut+FoVers"},
                      FlagCase{u"WakeupSet", 0x10, u"ExtNum"},
                      FlagCase{u"WakeupSet", 0x210, u""},
                      FlagCase{u"RoomEquipment", 0x210, u"DidNum"},
                      FlagCase{u"RoomEquipment", 0x10, u"ExtNum"},
                      FlagCase{u"GuestMessRequest", 0, u"MessRequest"},
                      FlagCase{u"GuestMessRequest", 0x5, u"MessDelete"},
                      FlagCase{u"CcCourtesy", 0x100, u""},
                      FlagCase{u"CcAuthor", 0x100, u"AccountsReceivable"},
                      FlagCase{u"CcAuthor", 0x101, u"CheckIn"},
                      FlagCase{u"CpSettl", 0x1082, u"Deposit+CheckOut+CcTokenReq"},
                      FlagCase{u"", 0x8, u"ChGetPoints+GuestIn+GuestName+MessText+KdImmediate"},
                      // The link records are not listed for the empty name.
                      FlagCase{u"", 0x800, u""},
                      FlagCase{u"KeyAnswer", 0xFFFF, u""},
                      // Names are compared with their case.
                      FlagCase{u"linkEnd", 0x1, u""}));

TEST(AppendFlagNameTest, AddsOnlyNamesNotYetInTheList)
{
    // An empty Variant and an empty text both count as an empty list, so the first name gets no
    // leading plus sign.
    EXPECT_EQ(AppendFlagName(Variant(), QStringLiteral("ExtNum")), u"ExtNum");
    EXPECT_EQ(AppendFlagName(Variant(u""), QStringLiteral("ExtNum")), u"ExtNum");
    EXPECT_EQ(AppendFlagName(Variant(u"ExtNum"), QStringLiteral("DidNum")), u"ExtNum+DidNum");
    EXPECT_EQ(AppendFlagName(Variant(u"ExtNum+DidNum"), QStringLiteral("ExtNum")), u"ExtNum+DidNum");
    // A list handed in keeps its names in front.
    EXPECT_EQ(flagNames(QStringLiteral("LinkEnd"), 0x9, Variant(u"LeHard")), u"LeHard+LeShutDown");
}

TEST(ActionNamesTest, ThirtyTwoNamesInEntryOrder)
{
    const Variant names = GetActionNames();
    ASSERT_TRUE(names.isArray());
    EXPECT_EQ(names.lowerBound(), 0);
    // This has to stop the test on a wrong size, because first() and at(6) below need a list that
    // is long enough.
    ASSERT_EQ(names.elements().size(), 32);
    EXPECT_EQ(names.elements().first().toString(), u"LinkEnd");
    EXPECT_EQ(names.elements().at(6).toString(), u"GuestRemoteChko");
    EXPECT_EQ(names.elements().last().toString(), u"CancelRequest");
}

TEST(ActionNamesTest, SmallNameTables)
{
    EXPECT_EQ(GetActionLibExt(), u"Tlb");
    // Kinds -2 to 3 have a key field. The entries 4 and -3 lie just outside that range at either
    // end and must give UnDef.
    const std::pair<qint32, const char16_t *> keys[] = {{-2, u"LostPost"}, {-1, u"IRMS_ID"}, {0, u"YRMS_ID"},
                                                        {1, u"ZFAC_ID"},   {2, u"ZFAC_DESC"}, {3, u"AACC_ID"},
                                                        {4, u"UnDef"},     {-3, u"UnDef"}};
    for (const auto &[kind, key] : keys)
        EXPECT_EQ(GetDestKeyField(kind), QString::fromUtf16(key)) << kind;
}

TEST(ActionTypeOfTest, DocumentAndXmlText)
{
    // The ending of the schema name decides the direction: _O gives the Out prefix and _I the In
    // prefix, each followed by the element name. With an empty schema name the element name comes
    // back without a prefix.
    EXPECT_EQ(ActionTypeOfDocument(QStringLiteral("PostListSchema_O"), QStringLiteral("PostList")),
              u"Qor_Out_Action_PostList");
    EXPECT_EQ(ActionTypeOfDocument(QStringLiteral("PostSimpleSchema_I"), QStringLiteral("PostSimple")),
              u"Qor_In_Action_PostSimple");
    EXPECT_EQ(ActionTypeOfDocument(QString(), QStringLiteral("LinkEnd")), u"LinkEnd");

    EXPECT_EQ(ActionTypeOfXmlText(QStringLiteral(
                  "<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestNum=\"7\"/>")),
              u"Qor_Out_Action_GuestIn");
    EXPECT_EQ(ActionTypeOfXmlText(QStringLiteral("<KeyRead xmlns=\"x-schema:KeyReadSchema_I\"/>")),
              u"Qor_In_Action_KeyRead");
    // Text differs from a document here: without a namespace, or with a schema name that ends in
    // neither _O nor _I, the result is empty and not the bare element name.
    EXPECT_EQ(ActionTypeOfXmlText(QStringLiteral("<GuestIn RoomNum=\"101\"/>")), u"");
    EXPECT_EQ(ActionTypeOfXmlText(QStringLiteral("<X xmlns=\"x-schema:Other\"/>")), u"");
}

struct ReqTypeCase
{
    const char16_t *type;
    // Left empty in the rows whose kind does not depend on flags; the CcCourtesy rows give it as a
    // number or as text.
    Variant flags;
    qint32 kind;
    const char16_t *reply;    // expected; "-" when left unchanged
    const char16_t *request;
};

class ReqTypeTest : public ::testing::TestWithParam<ReqTypeCase>
{
};

TEST_P(ReqTypeTest, KindAndExchangeNames)
{
    const ReqTypeCase &c = GetParam();
    // Both outputs start with a marker that is no action name, so a row can tell "left unchanged"
    // from "set to an empty text".
    QString reply = QStringLiteral("-");
    QString request = QStringLiteral("-");
    // The reply name is the third-from-last argument and the request name follows it. Both are
    // QString references, so swapping them would still compile and show up only in the rows where
    // the names differ.
    EXPECT_EQ(GetActionReqType(Variant(QString::fromUtf16(c.type)), reply, request, c.flags), c.kind);
    EXPECT_EQ(reply, QString::fromUtf16(c.reply));
    EXPECT_EQ(request, QString::fromUtf16(c.request));
}

// In these rows kinds 2, 3, 6 and 7 fill in both exchange names, while 0, 1, 4, 5 and 8 leave them
// alone. Kind 8 stands for text that is no known action type, including a prefix in the wrong
// case. CcCourtesy takes its kind from the flags as well: outgoing, 0x10 gives 3 but 0x11 gives 2,
// so testing bit 0x10 alone would not do. Incoming, 0x20 gives 7, and empty flags give 6.
INSTANTIATE_TEST_SUITE_P(
    Table, ReqTypeTest,
    ::testing::Values(
        ReqTypeCase{u"Qor_Out_Action_PostList", Variant(), 2, u"PostList", u"PostInquiry"},
        ReqTypeCase{u"Qor_Out_Action_PostListItem", Variant(), 2, u"PostListItem", u"PostInquiry"},
        ReqTypeCase{u"Qor_In_Action_PostInquiry", Variant(), 7, u"PostList", u"PostInquiry"},
        ReqTypeCase{u"Qor_In_Action_PostSimple", Variant(), 7, u"PostAnswer", u"PostSimple"},
        ReqTypeCase{u"Qor_In_Action_CcBatchEntered", Variant(), 6, u"CcBatchEntered", u"CcBatchEnd"},
        ReqTypeCase{u"Qor_Out_Action_CcBatchEnd", Variant(), 3, u"CcBatchEntered", u"CcBatchEnd"},
        ReqTypeCase{u"Qor_Out_Action_KeydataChange", Variant(), 3, u"KeyAnswer", u"KeydataChange"},
        ReqTypeCase{u"Qor_Out_Action_KeyRequest", Variant(), 3, u"KeyAnswer", u"KeyRequest"},
        ReqTypeCase{u"Qor_In_Action_KeyAnswer", Variant(), 6, u"KeyAnswer", u"KeyRequest"},
        ReqTypeCase{u"Qor_In_Action_CancelReply", Variant(), 6, u"CancelReply", u"CancelRequest"},
        ReqTypeCase{u"Qor_In_Action_GuestRemoteChko", Variant(), 7, u"GuestRemoteChko", u"GuestRemoteChko"},
        ReqTypeCase{u"", Variant(), 8, u"-", u"-"},
        ReqTypeCase{u"Qor_In_Action_DataResync", Variant(), 7, u"DataresyncStart", u"DataResync"},
        ReqTypeCase{u"Qor_Out_Action_DataresyncEnd", Variant(), 4, u"-", u"-"},
        ReqTypeCase{u"Qor_In_Action_WakeupResult", Variant(), 5, u"-", u"-"},
        ReqTypeCase{u"Qor_Out_Action_WakeupSet", Variant(), 1, u"-", u"-"},
        ReqTypeCase{u"Qor_Out_Action_GuestIn", Variant(), 0, u"-", u"-"},
        ReqTypeCase{u"Qor_Out_Action_LinkEnd", Variant(), 8, u"-", u"-"},
        ReqTypeCase{u"qor_out_action_PostList", Variant(), 8, u"-", u"-"},
        ReqTypeCase{u"Qor_Out_Action_CcCourtesy", Variant(0x10), 3, u"CcCourtesy", u"CcCourtesy"},
        ReqTypeCase{u"Qor_Out_Action_CcCourtesy", Variant(u"16"), 3, u"CcCourtesy", u"CcCourtesy"},
        ReqTypeCase{u"Qor_Out_Action_CcCourtesy", Variant(0x11), 2, u"CcCourtesy", u"CcCourtesy"},
        ReqTypeCase{u"Qor_Out_Action_CcCourtesy", Variant(0), 2, u"CcCourtesy", u"CcCourtesy"},
        ReqTypeCase{u"Qor_Out_Action_CcCourtesy", Variant(), 2, u"CcCourtesy", u"CcCourtesy"},
        ReqTypeCase{u"Qor_In_Action_CcCourtesy", Variant(0x20), 7, u"CcCourtesy", u"CcCourtesy"},
        ReqTypeCase{u"Qor_In_Action_CcCourtesy", Variant(0x10), 6, u"CcCourtesy", u"CcCourtesy"},
        ReqTypeCase{u"Qor_In_Action_CcCourtesy", Variant(), 6, u"CcCourtesy", u"CcCourtesy"}));

} // namespace
