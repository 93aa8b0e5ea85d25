// The IPX voicemail driver on the rig: CIN, COUT and RMOV records by name,
// sharing and room move, the MWI, DBS and DBO records of the voicemail
// system, and what it refuses.
#include "drivers/voicemail/VoicemailRig.h"

#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Ends every field of a record, the last one included, so a record built here closes with it too.
const QChar FS(0x1C);

// Builds the expected check-in record at fixed widths: room 6, name 30, 7 blanks, language 2, 10
// blanks. The name and language are cut when too long, but the room is only padded, so a caller
// passes it already cut to six characters.
QString Cin(const char *room, const QString &name, const char *lang = "EN")
{
    return QStringLiteral("CIN") + FS + QString::fromLatin1(room).leftJustified(6) + FS
           + name.leftJustified(30, u' ', true) + FS + QString(7, u' ') + FS
           + QString::fromLatin1(lang).leftJustified(2, u' ', true) + FS + QString(10, u' ') + FS;
}

QString Cout(const char *room)
{
    return QStringLiteral("COUT") + FS + QString::fromLatin1(room).leftJustified(6) + FS;
}

// Each test gets a fresh fixture, so the IPX type is started anew and no kept action carries over
// from one test to the next.
class IpxTest : public VoicemailRig
{
protected:
    void SetUp() override { startType(QStringLiteral("IPX")); }
};

TEST_F(IpxTest, ActionsBecomeCinCoutAndRmov)
{
    struct Case
    {
        const char *action;
        QStringList records;
    };
    // The title wins over the first name, and without a surname the name field stays blank. The
    // long name shows the cut: 2 blanks, 26 letters and ", Dr" make 32 characters, so the 30 kept
    // end after the comma and blank. In a move, a shared old room leaves only a CIN for the new
    // one, a shared new room only a COUT for the old one, and both shared send nothing.
    const std::vector<Case> cases = {
        {R"(<GuestIn RoomNum="101" GuestName="Smith" GuestTitle="Mr" GuestFirstname="John"/>)",
         {Cin("101", "Smith, Mr")}},
        {R"(<GuestIn RoomNum="101" GuestName="Smith" GuestFirstname="John" GuestLanguage="DE"/>)",
         {Cin("101", "Smith, John", "DE")}},
        {R"(<GuestIn RoomNum="101" GuestName="Smith" SwapFlag="Y"/>)", {Cin("101", "Smith, ")}},
        {R"(<GuestIn RoomNum="101" GuestFirstname="John"/>)", {Cin("101", "")}},
        {R"(<GuestIn RoomNum=" 1234567" GuestName="  Abcdefghijklmnopqrstuvwxyz" GuestTitle="Dr"/>)",
         {Cin("123456", "  Abcdefghijklmnopqrstuvwxyz, Dr")}},
        {R"(<GuestdataChange RoomNum="102" GuestName="Smith"/>)", {Cin("102", "Smith, ")}},
        {R"(<GuestdataChange RoomNum="102" RoomOldNum="101"/>)",
         {QStringLiteral("RMOV") + FS + "101   " + FS + "102   " + FS}},
        {R"(<GuestdataChange RoomNum="102" RoomOldNum="101" GuestShareflagOld="Y" GuestName="Smith"/>)",
         {Cin("102", "Smith, ")}},
        {R"(<GuestdataChange RoomNum="102" RoomOldNum="101" GuestShareflag="Y"/>)", {Cout("101")}},
        {R"(<GuestdataChange RoomNum="102" RoomOldNum="101" GuestShareflag="Y" GuestShareflagOld="Y"/>)", {}},
        {R"(<GuestOut RoomNum="101"/>)", {Cout("101")}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", {}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y" SwapFlag="Y"/>)", {Cout("101")}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(send(Out(c.action)), c.records) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
    // 58 characters of content and 6 separators make 64. With no record sent, value(0) gives an
    // empty string, so the check fails instead of reading past the list.
    EXPECT_EQ(send(Out(R"(<GuestIn RoomNum="1"/>)")).value(0).size(), 64);
    EXPECT_EQ(Cout("1").size(), 12);
}

TEST_F(IpxTest, VoicemailRecordsBecomeActions)
{
    struct Case
    {
        const char *record;
        std::vector<const char *> actions;
    };
    // The status stands at index 11, after the room padded to seven places. The padding is dropped
    // from the room but leading zeros stay, so 00101 is not 101. DBSWAP acts as DBS because the
    // first three characters decide the type.
    const std::vector<Case> cases = {
        {"MWI 101    1", {R"(<RoomEquipment RoomNum="101" VoiceMail="Y"/>)"}},
        {"MWI 101    0", {R"(<RoomEquipment RoomNum="101" VoiceMail="N"/>)"}},
        {"MWI 00101  1", {R"(<RoomEquipment RoomNum="00101" VoiceMail="Y"/>)"}},
        {"DBSWAP", {R"(<DataResync Date="260105" RequestType="264" Time="120000"/>)"}},
        {"DBS", {R"(<DataResync Date="260105" RequestType="264" Time="120000"/>)"}},
        {"DBO", {}},
        {"", {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(receive(QString::fromLatin1(c.record)), ActionTexts(c.actions)) << c.record;
        EXPECT_TRUE(sink.errors.empty()) << c.record;
        EXPECT_TRUE(sink.mon.empty()) << c.record;
    }
    // Refused records stand outside the table because its loop demands an empty monitor. A record
    // that ends before the status is reported with an empty status.
    EXPECT_TRUE(receive(QStringLiteral("MWI 101    2")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Unsupported voice mail status: 2")));
    EXPECT_TRUE(receive(QStringLiteral("MWI 101")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Unsupported voice mail status: ")));
    EXPECT_TRUE(receive(QStringLiteral("XYZ123")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Recordtype not supported: XYZ")));
}

TEST_F(IpxTest, LinkStartAndKeptActions)
{
    EXPECT_TRUE(linkStart(QStringLiteral("IPX"), QStringLiteral("1.0")).isEmpty());
    EXPECT_EQ(raisedNames(),
              (QStringList{"LinkDescription", "GuestInSchema_O", "GuestdataChangeSchema_O", "GuestOutSchema_O",
                           "RoomEquipmentSchema_I", "DataResyncSchema_I", "LinkAlive"}));
    // Undelivered, the action is kept for the next link start, which sends
    // it again before LinkAlive.
    sink.sendResultBits = 8;
    send(Out(R"(<GuestOut RoomNum="101"/>)"));
    EXPECT_TRUE(HasLinkProtRec(QStringLiteral("QOR1")));
    sink.sendResultBits = 0;
    EXPECT_EQ(linkStart(QStringLiteral("IPX"), QStringLiteral("1.0")), QStringList{Cout("101")});
    EXPECT_EQ(raisedNames().last(), QStringLiteral("LinkAlive"));
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
}

TEST_F(IpxTest, InvalidDocumentIsAnError)
{
    qint32 result = 0;
    // Sent without Out, so the broken text reaches the driver as it stands.
    EXPECT_TRUE(send(QStringLiteral("<GuestIn"), &result).isEmpty());
    EXPECT_EQ(sink.errors.size(), 1u);
    // Tests this one bit, leaving the others free.
    EXPECT_NE(result & 0x40, 0);
}

} // namespace
