// The ATD driver on the rig: actions to packed digit records in both modes,
// the room and sequence encodings, the switch's maintenance and room-status
// records, and the commands it puts into the object's send queue.
#include "drivers/common/DriverRig.h"

#include "core/RecordFields.h"
#include "drivers/pbx/ParseATDClass.h"
#include "drivers/pbx/PbxDrivers.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// The element name is the text between "<" and the first space, so the XML given must carry at
// least one attribute. <GuestOut RoomNum="1234"/> gets xmlns="x-schema:GuestOutSchema_O" put in
// before RoomNum.
QString WithSchemaRef(const char *xml)
{
    QString text = QString::fromUtf8(xml);
    const qsizetype end = text.indexOf(u' ');
    const QString name = text.mid(1, end - 1);
    return text.insert(end, QStringLiteral(" xmlns=\"x-schema:") + name + QStringLiteral("Schema_O\""));
}

// Builds the 20-character name field of transparent mode: the name padded with spaces or cut to 15
// characters, then five characters of code 255. ActionsInTransparentMode finds the start of the
// name by the first 255, so the filling and the 15 must stay in step with that loop.
QString Name(const char *name)
{
    return QString::fromUtf8(name).leftJustified(15, u' ', true) + QString(5, QChar(255));
}

// Records are held as strings with one character per byte, so the codes go in as characters
// without any text decoding.
QString Bytes(std::initializer_list<int> codes)
{
    QString text;
    for (int c : codes)
        text.append(QChar(c));
    return text;
}

class AtdTest : public DriverRig
{
protected:
    void SetUp() override { start(QStringLiteral("ATD"), RegisterPbxDrivers); }
    // Init has to run after setOption for the driver to work in the new mode. The ASSERT leaves
    // this helper alone when Init fails; the calling test goes on.
    void transparent()
    {
        setOption(QStringLiteral("_TransparentMode"), QStringLiteral("Y"));
        ASSERT_TRUE(driver->Init(col));
    }
    QStringList records(const char *xml) { return send(WithSchemaRef(xml)); }
};

TEST_F(AtdTest, RoomDigitsBothWays)
{
    // The room goes out with its two-digit groups in reverse order: 12 34 becomes 34 12.
    EXPECT_EQ(ParseATDClass::PutRoomDigits(QStringLiteral("1234"), 4), QStringLiteral("3412"));
    // In a six-digit field the first place is "?" and five digits are left for the room: 1234 is
    // read as ?0 12 34 and sent as 34 12 ?0. In the next check 654321 loses its leading 6 to the
    // "?".
    EXPECT_EQ(ParseATDClass::PutRoomDigits(QStringLiteral("1234"), 6), QStringLiteral("3412?0"));
    EXPECT_EQ(ParseATDClass::PutRoomDigits(QStringLiteral("654321"), 6), QStringLiteral("2143?5"));
    // A room too long for the field loses its leading digits: 12345 in four places is 2345, sent
    // as 4523.
    EXPECT_EQ(ParseATDClass::PutRoomDigits(QStringLiteral("12345"), 4), QStringLiteral("4523"));
    // The start position counts from 1, so 5 skips the four digits 7000. 3412F0 turns back to
    // F01234, and the filling F and the leading zero are dropped.
    EXPECT_EQ(ParseATDClass::GetRoomDigits(QStringLiteral("70003412F0"), 5, 6), QStringLiteral("1234"));
    EXPECT_EQ(ParseATDClass::GetRoomDigits(QStringLiteral("70003412"), 5, 4), QStringLiteral("1234"));
    EXPECT_EQ(ParseATDClass::GetRoomDigits(QStringLiteral("70002143F5"), 5, 6), QStringLiteral("54321"));
}

TEST_F(AtdTest, NormalModePacksZeroAsTheNibbleA)
{
    EXPECT_EQ(send(WithSchemaRef(R"(<GuestOut RoomNum="1234"/>)")),
              QStringList({Bytes({0x16, 0xA2, 0x34, 0x12, 0xFF})}));
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Send record: \"16023412??\"")));
}

// The expected records are written as digit text before packing. An empty list means that the
// action is taken without sending anything.
struct SendCase
{
    const char *action;
    QStringList records;
};

TEST_F(AtdTest, ActionsInNormalMode)
{
    const std::vector<SendCase> cases = {
        {R"(<GuestIn RoomNum="1234" GuestName="Alpha"/>)", {"16013412??"}},
        {R"(<GuestIn RoomNum="1234" SwapFlag="Y"/>)", {"17133412?1?000??????"}},
        {R"(<GuestdataChange RoomNum="1234" GuestName="Alpha"/>)", {}},
        {R"(<GuestOut RoomNum="1234" SwapFlag="Y"/>)", {"17233412?0?001??????"}},
        {R"(<GuestOut RoomNum="1234" GuestShareflag="Y"/>)", {}},
        {R"(<RoomEquipment RoomNum="1234" ClassofService="0" MessageLightstatus="1"/>)",
         {"15313412"
          "01????",
          "134"
          "13412"}},
        {R"(<RoomEquipment RoomNum="1234" ClassofService="*0" MessageLightstatus="0"/>)",
         {"135"
          "23412"}},
        {"<DataThrough Cryptogram=\"SendStopRecord\"/>", {"7066??"}},
        {"<DataThrough Cryptogram=\"SendDbSwapStart\"/>", {"7073??"}},
        {"<DataThrough Cryptogram=\"SendDbSwapEnd\"/>", {"7084??"}},
        {"<DataThrough Cryptogram=\"SendAliveRecord\"/>", {"709???"}},
        // An acknowledgement takes the driver's own sequence digit.
        {"<DataThrough Cryptogram=\"11753412FFFFFF\"/>", {"11053412FFFFFF"}},
        {"<DataThrough Cryptogram=\"\"/>", {}},
    };
    for (const SendCase &c : cases) {
        QStringList expected;
        // Mode 0 of PackDigits is the normal-mode packing, and transparent mode uses 1. Packing
        // the expectation with the wrong mode would fail on records that hold a zero.
        for (const QString &d : c.records)
            expected.append(PackDigits(d, 0));
        EXPECT_EQ(records(c.action), expected) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
}

TEST_F(AtdTest, ActionsInTransparentMode)
{
    transparent();
    // As in normal mode the cases share one driver, and the third character counts 2, 3, 4 and on,
    // with ":" and ";" following 9 as they do in ASCII. Rooms take six places here, 3412?0. The
    // name change, which normal mode drops, is sent as a 38 record. A swap check-out carries a
    // blank name field, while the plain 46 check-out has no name field at all.
    const std::vector<SendCase> cases = {
        {R"(<GuestIn RoomNum="1234" GuestName="Alpha"/>)", {"36213412?000?0" + Name("Alpha")}},
        {R"(<GuestIn RoomNum="1234" GuestFormattedname="Mr Alpha Beta Gamma" SwapFlag="Y"/>)",
         {"37333412?0?1?00000?0" + Name("Mr Alpha Beta G")}},
        {R"(<GuestdataChange RoomNum="1234" GuestName="Alpha"/>)", {"38413412?000?0" + Name("Alpha")}},
        {R"(<GuestOut RoomNum="1234" SwapFlag="Y"/>)", {"37533412?0?0?00100?0" + Name("")}},
        {R"(<GuestOut RoomNum="1234"/>)", {"46613412?0??"}},
        {R"(<RoomEquipment RoomNum="1234" ClassofService="3" MessageLightstatus="2"/>)",
         {"35713412?000", "33823412?0"}},
        // The sequence runs "2" to ";" and wraps to "2".
        {"<DataThrough Cryptogram=\"SendStopRecord\"/>", {"7096??"}},
        {"<DataThrough Cryptogram=\"SendStopRecord\"/>", {"70:6??"}},
        {"<DataThrough Cryptogram=\"SendStopRecord\"/>", {"70;6??"}},
        {"<DataThrough Cryptogram=\"SendStopRecord\"/>", {"7026??"}},
    };
    for (const SendCase &c : cases) {
        QStringList expected;
        for (const QString &d : c.records) {
            // The digits are packed but the name is sent as plain characters, so the expected text
            // is split where the name begins. For 36213412?000?0 plus the name, the first 255
            // stands at 29, and 29 - 15 = 14 is the length of the digit part. Without a 255 the
            // whole text is packed.
            const qsizetype nameAt = d.indexOf(QChar(255));
            const qsizetype packed = nameAt < 0 ? d.size() : nameAt - 15;
            expected.append(PackDigits(d.left(packed), 1) + d.mid(packed));
        }
        EXPECT_EQ(records(c.action), expected) << c.action;
    }
}

TEST_F(AtdTest, ACheckOutBeforeTheNameChangeTakesItsOwnSequence)
{
    // The option is set before transparent(), so that the Init in there comes after both options.
    setOption(QStringLiteral("_CheckoutBeforeNameChange"), QStringLiteral("Y"));
    transparent();
    const QStringList sent = records(R"(<GuestdataChange RoomNum="1234" GuestName="Alpha"/>)");
    ASSERT_EQ(sent.size(), 2);
    // The check-out takes sequence 2, the first of transparent mode, and the name change follows
    // with 3. Sharing one digit between the two records would fail here.
    EXPECT_EQ(sent[0], PackDigits(QStringLiteral("46213412?0"), 1));
    EXPECT_EQ(sent[1], PackDigits(QStringLiteral("38313412?000?0"), 1) + Name("Alpha"));
}

TEST_F(AtdTest, SwapSchemasOnlyWhenASwapIsAllowed)
{
    EXPECT_EQ(driver->XmlOut()->SchemaItemNum(), 5);
    setOption(QStringLiteral("_AllowDbSwap"), QStringLiteral("M"));
    ASSERT_TRUE(driver->Init(col));
    // Both caches are emptied before they are filled again, so that the counts below are those of
    // the setting "M" and not added to the five schemas from the start.
    driver->XmlOut()->ClearSchemaCache(QString());
    driver->XmlIn()->ClearSchemaCache(QString());
    driver->SetSchemaCache(driver->XmlOut(), driver->XmlIn());
    EXPECT_EQ(driver->XmlOut()->SchemaItemNum(), 7);
    EXPECT_EQ(driver->XmlIn()->SchemaItemNum(), 2);
    // With the swap allowed, DataresyncStart gives the same function digit 3 as the
    // SendDbSwapStart command, here with the first sequence digit 0.
    EXPECT_EQ(records(R"(<DataresyncStart Date="260105"/>)"), QStringList({PackDigits(QStringLiteral("7003??"), 0)}));
}

TEST_F(AtdTest, MaintenanceRecordsBringTheLinkUpAndDown)
{
    transparent();
    // The state is set by hand throughout this test. The LinkAlive raised below does not move it,
    // and the next step counts on it still being -3.
    host.linkState = -3;
    // Function 0: the link comes alive, nothing is queued.
    EXPECT_EQ(receive(PackDigits(QStringLiteral("70707A3FFF"), 1)).size(), 1);
    EXPECT_TRUE(sink.received[0].startsWith(QLatin1String("<LinkAlive")));
    EXPECT_TRUE(host.queued.empty());
    // Function 5 while starting: only the stop command.
    EXPECT_TRUE(receive(PackDigits(QStringLiteral("7015"), 1)).isEmpty());
    EXPECT_EQ(queued(), QStringList({"SendStopRecord"}));
    // Function 5 while alive: the stop command and LinkEnd.
    host.linkState = 0;
    // The queue is emptied between the steps, because the checks compare the whole list of queued
    // commands.
    host.queued.clear();
    EXPECT_EQ(receive(PackDigits(QStringLiteral("7015"), 1)).size(), 1);
    EXPECT_TRUE(sink.received[0].startsWith(QLatin1String("<LinkEnd")));
    EXPECT_EQ(queued(), QStringList({"SendStopRecord"}));
    // Function 1: swap start and end.
    host.queued.clear();
    receive(PackDigits(QStringLiteral("7011"), 1));
    EXPECT_EQ(queued(), QStringList({"SendDbSwapStart", "SendDbSwapEnd"}));
    EXPECT_EQ(host.queued[0].priority, 0);
}

TEST_F(AtdTest, ASwapRequestStartsAResyncOnlyWhenAllowed)
{
    host.linkState = 0;
    setOption(QStringLiteral("_AllowDbSwap"), QStringLiteral("M"));
    ASSERT_TRUE(driver->Init(col));
    // Function 2 is the switch's request for a swap. With "M" it is neither raised nor answered,
    // although the same setting registers the swap schemas in the test above.
    EXPECT_TRUE(receive(PackDigits(QStringLiteral("7012"), 0)).isEmpty());
    EXPECT_TRUE(host.queued.empty());
    setOption(QStringLiteral("_AllowDbSwap"), QStringLiteral("Y"));
    setOption(QStringLiteral("_SendSwapOnOff"), QStringLiteral("Y"));
    ASSERT_TRUE(driver->Init(col));
    // The incoming schemas are registered anew after the option change, before the request is
    // raised as a DataResync.
    driver->XmlIn()->ClearSchemaCache(QString());
    driver->SetSchemaCache(driver->XmlOut(), driver->XmlIn());
    // "Y" raises the resynchronisation, and _SendSwapOnOff adds the start and end commands to the
    // queue.
    EXPECT_EQ(receive(PackDigits(QStringLiteral("7012"), 0)),
              ActionTexts({R"(<DataResync Date="260105" Time="120000" RequestType="296"/>)"}));
    EXPECT_EQ(queued(), QStringList({"SendDbSwapStart", "SendDbSwapEnd"}));
}

struct StatusCase
{
    bool transparentMode;
    const char *digits;
    const char *action;
    const char *ack;
};

TEST_F(AtdTest, RoomStatusIsTakenAndAcknowledged)
{
    // In 11353412F0214365 the 3 is the switch's sequence, 5 the status, 3412F0 the room 1234 and
    // 214365 the user. The user's digits are swapped within their pairs, 21 43 65 to 123456, and F
    // is filling. The acknowledgement is the record with its fourth digit set to 9. In normal mode
    // it has 14 digits, so the code 31 record loses its last two. It still holds the switch's
    // sequence digit, which the driver replaces when the record is sent, as the pass-through case
    // of ActionsInNormalMode shows.
    const StatusCase cases[] = {
        {true, "11353412F0214365", R"(<RoomEquipment RoomNum="1234" RoomStatus="5" UserID="123456"/>)",
         "11393412F0214365"},
        {true, "12213412F021F3FF", R"(<RoomEquipment RoomNum="1234" RoomStatus="1" UserID="123"/>)",
         "12293412F021F3FF"},
        {false, "11243412214365", R"(<RoomEquipment RoomNum="1234" RoomStatus="4" UserID="123456"/>)",
         "11293412214365"},
        // Code 31 reads a six-digit room also in normal mode.
        {false, "3125341201214365", R"(<RoomEquipment RoomNum="11234" RoomStatus="5" UserID="123456"/>)",
         "31293412012143"},
    };
    for (const StatusCase &c : cases) {
        // The option is set to "N" as well as "Y", since the cases share one driver and the mode
        // of the case before would stay.
        setOption(QStringLiteral("_TransparentMode"), c.transparentMode ? QStringLiteral("Y") : QStringLiteral("N"));
        ASSERT_TRUE(driver->Init(col));
        host.queued.clear();
        const QString digitsText = QString::fromLatin1(c.digits);
        const QString record = PackDigits(digitsText, c.transparentMode ? 1 : 0);
        EXPECT_EQ(receive(record), ActionTexts({c.action})) << c.digits;
        EXPECT_EQ(queued(), QStringList({QString::fromLatin1(c.ack)})) << c.digits;
    }
}

TEST_F(AtdTest, OtherRecordsAreShownOrIgnored)
{
    EXPECT_TRUE(receive(PackDigits(QStringLiteral("9612"), 0)).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Received error recordtype: \"96\"")));
    EXPECT_TRUE(receive(PackDigits(QStringLiteral("4512"), 0)).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Recordtype not supported: \"45\"")));
    EXPECT_TRUE(receive(PackDigits(QStringLiteral("3612"), 0)).isEmpty());
    // The 36 record is dropped without a message. The count of one also relies on receive starting
    // with an empty monitor list.
    EXPECT_EQ(sink.mon.size(), 1u); // the received line alone
    EXPECT_TRUE(receive(QString()).isEmpty());
    EXPECT_TRUE(sink.mon.empty());
    EXPECT_TRUE(host.queued.empty());
}

TEST_F(AtdTest, TheAliveTimerQueuesAnAliveRecordEveryTenSeconds)
{
    host.linkState = -3;
    send(QStringLiteral("<LinkStart/>"));
    // Starting the link does not report it alive; that waits for the switch's function 0 record,
    // as in the maintenance test.
    EXPECT_FALSE(sink.received.last().startsWith(QLatin1String("<LinkAlive")));
    EXPECT_TRUE(static_cast<ParseATDClass &>(*driver).aliveTimerRunning());
    loop.advance(1000);
    EXPECT_EQ(queued(), QStringList({"SendAliveRecord"}));
    EXPECT_EQ(host.queued[0].priority, 4);
    // The first record comes after one second and the next ten seconds later, so none is due at 10
    // s and the second comes at 11 s.
    loop.advance(9000);
    EXPECT_EQ(queued().size(), 1);
    loop.advance(1000);
    EXPECT_EQ(queued().size(), 2);
    // The next record would fall due at 21 s, but in this link state nothing more is queued.
    host.linkState = -8;
    loop.advance(10000);
    EXPECT_EQ(queued().size(), 2);
}

} // namespace
