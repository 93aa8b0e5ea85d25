// The MCR room-equipment driver on the rig: check-ins, check-outs and the
// lamp and class-of-service states to their eight-character records, the
// system's room-status and do-not-disturb records to RoomEquipment, the
// records it refuses, and the kept document at the link start.
#include "drivers/energy/EnergyRig.h"

#include "core/QorErrorModule.h"
#include "drivers/messaging/MessagingDrivers.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

class McrTest : public EnergyRig
{
protected:
    void SetUp() override
    {
        start(QStringLiteral("MCR"), RegisterMessagingDrivers);
    }
};

TEST_F(McrTest, DocumentsOfThePmsBecomeCodeAndRoomRecords)
{
    struct Case
    {
        const char *action;
        std::vector<const char *> records;
    };
    // A record is a two-letter code and the room in six places, cut to its last six or filled with
    // zeros: 1234567 becomes 234567 and an empty room 000000. "Y" in GuestShareflag alone holds
    // back a check-out. One RoomEquipment can give two records, class of service first and then
    // the lamp; starred or empty values give none. Class 0 becomes LA and 2 LN, lamp 1 or Y
    // becomes MA and 0 MN.
    const Case cases[] = {
        {R"(<GuestIn RoomNum="101"/>)", {"CI000101"}},
        {R"(<GuestIn RoomNum="1234567"/>)", {"CI234567"}},
        {R"(<GuestIn RoomNum=""/>)", {"CI000000"}},
        {R"(<GuestIn RoomNum="101" GuestShareflag="Y" SwapFlag="Y"/>)", {"CI000101"}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", {}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="N"/>)", {"CO000101"}},
        {R"(<GuestOut RoomNum="101" GuestShareflag=""/>)", {"CO000101"}},
        {R"(<GuestOut RoomNum="101" SwapFlag="Y"/>)", {"CO000101"}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="0" MessageLightstatus="1"/>)", {"LA000101", "MA000101"}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="2" MessageLightstatus="0"/>)", {"LN000101", "MN000101"}},
        {R"(<RoomEquipment RoomNum="101" ClassofService=" 0 " MessageLightstatus=" 0 "/>)", {"LA000101", "MN000101"}},
        {R"(<RoomEquipment RoomNum="101" MessageLightstatus="*1"/>)", {}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="" MessageLightstatus="1"/>)", {"MA000101"}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="*0" MessageLightstatus="Y"/>)", {"MA000101"}},
        {R"(<RoomEquipment RoomNum="101"/>)", {}},
    };
    for (const Case &c : cases) {
        QStringList expected;
        for (const char *record : c.records)
            expected.append(QString::fromUtf8(record));
        EXPECT_EQ(send(OutDoc(c.action)), expected) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
    // DataResync has its schema announced at the link start, yet the document sends nothing to the
    // system.
    EXPECT_TRUE(send(QStringLiteral(R"(<DataResync RequestType="1"/>)")).isEmpty());
}

TEST_F(McrTest, RecordsOfTheSystemBecomeRoomEquipment)
{
    struct Case
    {
        const char *record;
        const char *action;
    };
    // A 0x04 at either end is dropped, the first two characters give the code and the next six the
    // room, which loses leading zeros and blanks; text beyond that is ignored. The literal with
    // 0x04 in front is split in two because C++ would otherwise read the D and A behind it as
    // further hex digits of the escape.
    const Case cases[] = {
        {"DA000101", R"(<RoomEquipment RoomNum="101" DoNotdisturb="1"/>)"},
        {"DN000101", R"(<RoomEquipment RoomNum="101" DoNotdisturb="0"/>)"},
        {"VD000215", R"(<RoomEquipment RoomNum="215" RoomStatus="1"/>)"},
        {"OD000215", R"(<RoomEquipment RoomNum="215" RoomStatus="2"/>)"},
        {"VC000215", R"(<RoomEquipment RoomNum="215" RoomStatus="3"/>)"},
        {"OC000215", R"(<RoomEquipment RoomNum="215" RoomStatus="4"/>)"},
        {"DA000101\x04", R"(<RoomEquipment RoomNum="101" DoNotdisturb="1"/>)"},
        {"\x04" "DA000101", R"(<RoomEquipment RoomNum="101" DoNotdisturb="1"/>)"},
        {"DA000101 and more", R"(<RoomEquipment RoomNum="101" DoNotdisturb="1"/>)"},
        {"DA 1234", R"(<RoomEquipment RoomNum="1234" DoNotdisturb="1"/>)"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(receive(QString::fromUtf8(c.record)), QStringList{ActionText(QString::fromUtf8(c.action))})
            << c.record;
        EXPECT_TRUE(sink.errors.empty()) << c.record;
    }
}

TEST_F(McrTest, ARoomOfZerosOnlyIsRaisedWithoutItsRoomAndRefused)
{
    // The in schema requires the room: the record cannot become a document.
    EXPECT_TRUE(receive(QStringLiteral("DA000000")).isEmpty());
    // Taking the leading zeros off 000000 leaves no room. The other direction does write 000000
    // for an empty room, so the two conversions do not mirror each other here.
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, 0x80040064);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseMCRClass/Received/")));
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Error converting ActionType"));
}

TEST_F(McrTest, UnknownCodesAreShownAndRaiseNothing)
{
    // Codes are compared with their case, so da fails where DA is known. D is too short for a
    // code, and the two 0x04 leave nothing once they are dropped.
    for (const char *record : {"da000101", "XX000101", "D", "\x04\x04"}) {
        EXPECT_TRUE(receive(QString::fromUtf8(record)).isEmpty()) << record;
        EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Recordtype not supported."))) << record;
        EXPECT_TRUE(sink.errors.empty()) << record;
        EXPECT_TRUE(sink.sent.isEmpty()) << record;
    }
}

TEST_F(McrTest, AnUndeliveredDocumentIsKeptAndSentWholeAtTheNextLinkStart)
{
    // With 2 as the result the document is let go, with 4 it is stored. The case with 2 comes
    // first, since a record stored earlier would spoil its check.
    sink.sendResultBits = 2;
    send(OutDoc(R"(<GuestIn RoomNum="101"/>)"));
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
    sink.sendResultBits = 4;
    send(OutDoc(R"(<RoomEquipment RoomNum="101" ClassofService="0" MessageLightstatus="1"/>)"));
    ASSERT_TRUE(HasLinkProtRec(QStringLiteral("QOR1")));
    // Back to 0 so that the sending during the link start succeeds, after which the stored
    // document is gone. Two records come out of it because the document is converted anew.
    sink.sendResultBits = 0;
    EXPECT_EQ(linkStart(QStringLiteral("MCR"), QStringLiteral("1.2"), QStringLiteral("MS")),
              (QStringList{QStringLiteral("LA000101"), QStringLiteral("MA000101")}));
    // The order matters beyond this test: the next one picks the schemas by their place in it.
    EXPECT_EQ(raisedNames(),
              (QStringList{QStringLiteral("LinkDescription"), QStringLiteral("GuestInSchema_O"),
                           QStringLiteral("GuestOutSchema_O"), QStringLiteral("RoomEquipmentSchema_O"),
                           QStringLiteral("RoomEquipmentSchema_I"), QStringLiteral("DataResyncSchema_I"),
                           QStringLiteral("LinkAlive")}));
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
}

TEST_F(McrTest, TheRoomIsRequiredOnBothLinesOnlyInTheOutgoingLampSchema)
{
    linkStart(QStringLiteral("MCR"), QStringLiteral("1.2"), QStringLiteral("MS"));
    // Place 5 is read below, so a shorter list has to stop the test here.
    ASSERT_GE(sink.received.size(), 6);
    const QString onBoth = QStringLiteral(R"(<attribute type="RoomNum" required="yes")");
    const QString onType = QStringLiteral(R"(<AttributeType name="RoomNum" required="yes")");
    // Places 1 to 4 are GuestIn, GuestOut and RoomEquipment outgoing, then RoomEquipment incoming.
    // All four require the room on the AttributeType line, and place 3 repeats it on the attribute
    // line.
    for (int i = 1; i <= 4; ++i) {
        EXPECT_TRUE(sink.received[i].contains(onType)) << i;
        EXPECT_EQ(sink.received[i].contains(onBoth), i == 3) << sink.received[i].toStdString();
    }
    // Place 5 is the DataResync schema, in which no attribute is required.
    EXPECT_FALSE(sink.received[5].contains(QStringLiteral("required=\"yes\"")));
}

} // namespace
