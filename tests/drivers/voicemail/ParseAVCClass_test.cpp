// The AVC voicemail driver on the rig: room, language, name, swap, move and
// lamp records in both protocols, the message-waiting reports and swap
// requests of the voicemail system, and what it refuses.
#include "drivers/voicemail/VoicemailRig.h"

#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// A full Encore record has 13 characters: the code, six for the room and six for a second field.
// B6 is that field left blank, B4 its rest after a two-character value.
const QString B6(6, u' ');
const QString B4(4, u' ');

struct SendCase
{
    const char *action;
    // The records stand in the order they are sent; an empty list means that the action is passed
    // over without an error.
    QStringList records;
};

class AvcTest : public VoicemailRig
{
protected:
    void expectRecords(const std::vector<SendCase> &cases)
    {
        for (const SendCase &c : cases) {
            // Comparing the whole list also catches a surplus record or a wrong order, which
            // matters for a move with its three records.
            EXPECT_EQ(send(Out(c.action)), c.records) << c.action;
            EXPECT_TRUE(sink.errors.empty()) << c.action;
        }
    }
};

// A lamp status of 1 sends 01, another number such as 2 sends 00, and a starred or absent status
// sends no record.
TEST_F(AvcTest, EncoreProtocolRecords)
{
    startType(QStringLiteral("CTG"));
    // ClassofService 0 gives code 3, starred or not; other values or none give 2. A room of seven
    // characters keeps its first six. A capital Y in SwapFlag adds a 6 record, a small y does not.
    // A move from 101 to 102 sends 7 with both rooms, 3 for the old room and 6 for the new one;
    // with GuestShareflagOld set it is handled like a plain change of room 102.
    expectRecords({
        {R"(<GuestIn RoomNum="101" ClassofService="5"/>)", {"2101   " + B6}},
        {R"(<GuestIn RoomNum="101" ClassofService="0"/>)", {"3101   " + B6}},
        {R"(<GuestIn RoomNum="101" ClassofService="*0"/>)", {"3101   " + B6}},
        {R"(<GuestIn RoomNum="101"/>)", {"2101   " + B6}},
        {R"(<GuestIn RoomNum="1234567" ClassofService="1"/>)", {"2123456" + B6}},
        {R"(<GuestIn RoomNum="101" SwapFlag="Y"/>)", {"2101   " + B6, "6101   " + B6}},
        {R"(<GuestIn RoomNum="101" SwapFlag="y"/>)", {"2101   " + B6}},
        {R"(<GuestdataChange RoomNum="102" RoomOldNum="101"/>)", {"7101   102   ", "3101   " + B6, "6102   " + B6}},
        {R"(<GuestdataChange RoomNum="102" RoomOldNum="101" GuestShareflagOld="Y" ClassofService="0"/>)",
         {"3102   " + B6}},
        {R"(<GuestdataChange RoomNum="102" ClassofService="0"/>)", {"3102   " + B6}},
        {R"(<GuestOut RoomNum="101"/>)", {"3101   " + B6}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", {}},
        {R"(<RoomEquipment RoomNum="101" MessageLightstatus="1"/>)", {"9101   01" + B4}},
        {R"(<RoomEquipment RoomNum="101" MessageLightstatus="0"/>)", {"9101   00" + B4}},
        {R"(<RoomEquipment RoomNum="101" MessageLightstatus="2"/>)", {"9101   00" + B4}},
        {R"(<RoomEquipment RoomNum="101" MessageLightstatus="*1"/>)", {}},
        {R"(<RoomEquipment RoomNum="101"/>)", {}},
    });
}

TEST_F(AvcTest, HisProtocolLeavesBlanksAndMovesOut)
{
    startType(QStringLiteral("CTG"), QStringLiteral(R"(CTG_EncoreMode="N")"));
    // Without Encore mode these records stop after the room, at seven characters. The lamp record
    // is the exception and keeps four blanks behind its status.
    expectRecords({
        {R"(<GuestIn RoomNum="101" ClassofService="5"/>)", {"2101   "}},
        {R"(<GuestIn RoomNum="101" SwapFlag="Y"/>)", {"2101   ", "6101   "}},
        {R"(<GuestdataChange RoomNum="102" ClassofService="0"/>)", {"3102   "}},
        {R"(<GuestOut RoomNum="101"/>)", {"3101   "}},
        {R"(<RoomEquipment RoomNum="101" MessageLightstatus="1"/>)", {"9101   01" + B4}},
    });
    // The HIS schema has no room move: a move is refused, nothing is sent.
    EXPECT_TRUE(send(Out(R"(<GuestdataChange RoomNum="102" RoomOldNum="101"/>)")).isEmpty());
    // The error sets this refusal apart from the actions that are skipped silently.
    EXPECT_EQ(sink.errors.size(), 1u);
}

TEST_F(AvcTest, CriterianTypeAlwaysSpeaksEncore)
{
    // The option's name has the type as its prefix, so Encore mode is switched off for the very
    // type that is started; the 13 characters of the record show that the setting has no effect.
    startType(QStringLiteral("CTG_CTN"), QStringLiteral(R"(CTG_CTN_EncoreMode="N")"));
    EXPECT_EQ(send(Out(R"(<GuestIn RoomNum="101" ClassofService="5"/>)")), QStringList{"2101   " + B6});
}

TEST_F(AvcTest, LanguageAndNameRecords)
{
    // An empty formatted name gives way to GuestName, and a change without a name sends six
    // blanks. The cut counts characters, not bytes: Müllerin becomes Müller although the ü takes
    // two bytes in UTF-8.
    struct Case
    {
        const char *attrs;
        const char *action;
        QStringList records;
    };
    // The room record goes first, then 8 with the language or D with the name. The unknown
    // language XX falls back to EN. The option for trailing blanks matters with Encore mode off;
    // with it on, the four blanks are sent even for N.
    const std::vector<Case> cases = {
        {R"(CTG_SendLanguageRecord="Y")",
         R"(<GuestIn RoomNum="101" GuestLanguage="DE"/>)",
         {"2101   " + B6, "8101   DE" + B4}},
        {R"(CTG_SendLanguageRecord="Y")",
         R"(<GuestdataChange RoomNum="101" GuestLanguage="XX"/>)",
         {"2101   " + B6, "8101   EN" + B4}},
        {R"(CTG_SendLanguageRecord="Y" CTG_EncoreMode="N" CTG_LangRecSendTrailingBlanks="N")",
         R"(<GuestIn RoomNum="101" GuestLanguage="DE"/>)",
         {"2101   ", "8101   DE"}},
        {R"(CTG_SendLanguageRecord="Y" CTG_EncoreMode="N" CTG_LangRecSendTrailingBlanks="Y")",
         R"(<GuestIn RoomNum="101" GuestLanguage="DE"/>)",
         {"2101   ", "8101   DE" + B4}},
        {R"(CTG_SendLanguageRecord="Y" CTG_LangRecSendTrailingBlanks="N")",
         R"(<GuestIn RoomNum="101" GuestLanguage="DE"/>)",
         {"2101   " + B6, "8101   DE" + B4}},
        {R"(CTG_SendGuestnameRecord="Y")",
         R"(<GuestIn RoomNum="101" GuestName="Müllerin" GuestFormattedname=""/>)",
         {"2101   " + B6, "D101   Müller"}},
        {R"(CTG_SendGuestnameRecord="Y")",
         R"(<GuestIn RoomNum="101" GuestName="Smith" GuestFormattedname="Mr Jo"/>)",
         {"2101   " + B6, "D101   Mr Jo "}},
        {R"(CTG_SendGuestnameRecord="Y")", R"(<GuestdataChange RoomNum="101"/>)", {"2101   " + B6, "D101   " + B6}},
    };
    for (const Case &c : cases) {
        // The options are given with the start, so a case with other options has to start the type
        // again.
        startType(QStringLiteral("CTG"), QString::fromUtf8(c.attrs));
        EXPECT_EQ(send(Out(c.action)), c.records) << c.attrs << " " << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
}

TEST_F(AvcTest, VoicemailRecordsBecomeActions)
{
    startType(QStringLiteral("CTG"));
    struct Case
    {
        const char *record;
        std::vector<const char *> actions;
    };
    // The room is the six digits after the 4 without their leading zeros, 000101 being 101. The
    // results fit a number read from the rest: 0100, 0001 and 01 are not zero and give Y, 0000
    // gives N, and " 0xx" ends at its zero and gives N too.
    const std::vector<Case> cases = {
        {"40001010100", {R"(<RoomEquipment RoomNum="101" VoiceMail="Y"/>)"}},
        {"40001010000", {R"(<RoomEquipment RoomNum="101" VoiceMail="N"/>)"}},
        {"40001010001", {R"(<RoomEquipment RoomNum="101" VoiceMail="Y"/>)"}},
        {"400010101", {R"(<RoomEquipment RoomNum="101" VoiceMail="Y"/>)"}},
        {"4000101 0xx", {R"(<RoomEquipment RoomNum="101" VoiceMail="N"/>)"}},
        {"1", {R"(<DataResync Date="260105" RequestType="296" Time="120000"/>)"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(receive(QString::fromLatin1(c.record)), ActionTexts(c.actions)) << c.record;
        EXPECT_TRUE(sink.errors.empty()) << c.record;
    }
    // A report without a room has no action; the error is reported, the
    // link goes on.
    EXPECT_TRUE(receive(QStringLiteral("4")).isEmpty());
    EXPECT_EQ(sink.errors.size(), 1u);
    // The room loses its leading zeros here as well, so 000999 appears as 999 in the warning, and
    // no action is raised.
    EXPECT_TRUE(receive(QStringLiteral("5000999")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonRecSendRepeat, QStringLiteral("Warning: invalid room :999")));
    EXPECT_TRUE(receive(QStringLiteral("Z")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonRecSendRepeat, QStringLiteral("Warning: received unexpected record")));
    // An empty record has no code character to look at and has to end in the same warning as an
    // unknown code.
    EXPECT_TRUE(receive(QString()).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonRecSendRepeat, QStringLiteral("Warning: received unexpected record")));
}

TEST_F(AvcTest, SwapRequestIgnoredWhenSwapIsOnlyByHand)
{
    startType(QStringLiteral("CTG"), QStringLiteral(R"(CTG_DBSwap_Option="1")"));
    EXPECT_TRUE(receive(QStringLiteral("1")).isEmpty());
    // The request leaves no monitor line either; without this option the same record raises
    // DataResync.
    EXPECT_TRUE(sink.mon.empty());
}

TEST_F(AvcTest, LinkStartAnnouncesTheSchemasOfTheProtocol)
{
    startType(QStringLiteral("CTG"));
    // Nothing goes to the device at the link start, and LinkAlive follows the schemas without an
    // answer from the system.
    EXPECT_TRUE(linkStart(QStringLiteral("CTG"), QStringLiteral("1.8")).isEmpty());
    EXPECT_EQ(raisedNames(),
              (QStringList{"LinkDescription", "GuestInSchema_O", "GuestdataChangeSchema_O", "GuestOutSchema_O",
                           "RoomEquipmentSchema_O", "RoomEquipmentSchema_I", "DataResyncSchema_I", "LinkAlive"}));
    // Positions count from the link description at 0, so 2 is the GuestdataChange schema and 4 the
    // outgoing RoomEquipment schema.
    EXPECT_TRUE(sink.received.at(2).contains(QStringLiteral("RoomOldNum")));
    EXPECT_TRUE(sink.received.at(4).contains(QStringLiteral("<attribute type=\"RoomNum\" required=\"yes\"")));

    startType(QStringLiteral("CTG"), QStringLiteral(R"(CTG_EncoreMode="N")"));
    linkStart(QStringLiteral("CTG"), QStringLiteral("1.8"));
    // The list begins anew with the second start, so position 2 is the GuestdataChange schema
    // again, now without the attributes that describe a move.
    EXPECT_FALSE(sink.received.at(2).contains(QStringLiteral("RoomOldNum")));
    EXPECT_FALSE(sink.received.at(2).contains(QStringLiteral("GuestShareflagOld")));
}

TEST_F(AvcTest, UndeliveredActionIsKeptUnhandledOneIsNot)
{
    startType(QStringLiteral("CTG"));
    sink.sendResultBits = 8;
    // The unhandled action has to come first: once the check-out is kept, the check for an empty
    // store could no longer hold.
    send(Out(R"(<PostSimple RoomNum="101"/>)"));
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
    send(Out(R"(<GuestOut RoomNum="101"/>)"));
    EXPECT_TRUE(HasLinkProtRec(QStringLiteral("QOR1")));
}

TEST_F(AvcTest, Errors)
{
    startType(QStringLiteral("CTG"));
    qint32 result = 0;
    // A status that is no number is an error, unlike the number 2, which sends 00. It shows both
    // in an error whose source names Send and in bit 0x40 of the result.
    EXPECT_TRUE(send(Out(R"(<RoomEquipment RoomNum="101" MessageLightstatus="on"/>)"), &result).isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.contains(QStringLiteral("/Send/"))) << sink.errors[0].source.toStdString();
    EXPECT_NE(result & 0x40, 0);

    setOption(QStringLiteral("_DBSwap_Option"), QStringLiteral("x"));
    // Clearing drops the error of the first half, on which the last check would otherwise pass.
    sink.clear();
    EXPECT_FALSE(driver->Init(col));
    ASSERT_FALSE(sink.errors.empty());
}

} // namespace
