// The ATV voicemail driver on the rig: packed check-in, move, check-out,
// lamp and standard records with their running sequence digit, the link
// start that waits for the system's answer, the ten-second status enquiry
// through the send queue on the virtual clock, and the system's swap
// requests, message-waiting reports and link end.
#include "drivers/voicemail/VoicemailRig.h"

#include "core/RecordFields.h"
#include "drivers/voicemail/ParseATVClass.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// A packed record as its digit string with the sequence digit shown as "s".
QString Shape(const QString &record)
{
    // The sequence digit is the third character of the unpacked record, so "6024F0" becomes
    // "60s4F0" and an expectation does not depend on how many records went out before it.
    return UnpackDigits(record, 1).replace(2, 1, u's');
}

QStringList Shapes(const QStringList &records)
{
    QStringList shapes;
    for (const QString &record : records)
        shapes.append(Shape(record));
    return shapes;
}

// A record of the system from its digit string.
QString Device(const char *digits)
{
    // Two digits share a byte, so the strings handed in here have an even length: "6020" gives a
    // record of two bytes.
    return PackDigits(QString::fromLatin1(digits), 1);
}

class AtvTest : public VoicemailRig
{
protected:
    // A test begins with a freshly started driver, whose first sequence digit is 2; startWith
    // replaces it by one with other swap options.
    void SetUp() override { startType(QStringLiteral("ATV")); }
    void startWith(const char *swapOptions)
    {
        startType(QStringLiteral("ATV"), QStringLiteral(R"(ATV_SwapOptions="%1")").arg(QLatin1String(swapOptions)));
    }
    // The host's queue keeps its entries until a test clears it, so this shows what has gathered
    // since the last clear.
    QStringList queuedShapes() const { return Shapes(queued()); }
};

TEST_F(AtvTest, CheckInIsPackedAroundItsTextSection)
{
    const QStringList sent = send(Out(R"(<GuestIn RoomNum="101" GuestFormattedname="A. Guest" GuestName="Other"/>)"));
    ASSERT_EQ(sent.size(), 1);
    const QString record = sent[0];
    // Five packed bytes, 21 characters of plain text (six for the room, 15 for the name) and ten
    // packed bytes make 36.
    ASSERT_EQ(record.size(), 36);
    // The code 50, the sequence digit 2 and a 1 come before the room. The room is right-aligned to
    // six places and its digit pairs go out last pair first: "   101" splits into "  ", " 1" and
    // "01" and leaves as 01 F1 FF, with F for a blank.
    EXPECT_EQ(UnpackDigits(record.left(5), 1), QStringLiteral("502101F1FF"));
    // The formatted name goes before GuestName when both are given.
    EXPECT_EQ(record.mid(5, 21), QStringLiteral("101   A. Guest       "));
    // The language of the object's default item "EN", then the fill.
    EXPECT_EQ(UnpackDigits(record.mid(26), 1), QStringLiteral("FFFFE7FFFFFFFFFFFFFF"));
    // The monitor shows the digits before packing, with ? for a blank. Packing keeps one hex digit
    // of a character, so ? reads F and EN reads E7 in the bytes above.
    EXPECT_TRUE(sink.hasMon(MonMessLvl3,
                            QStringLiteral("Send record: \"502101?1??101   A. Guest       ????EN??????????????\"")));

    // The share flag changes the code to 51, and the sequence digit moves on to 3. The packed room
    // is 234567 with its pairs reversed, 67 45 23.
    const QString shared = send(Out(R"(<GuestIn RoomNum="1234567" GuestShareflag="Y"/>)")).value(0);
    // The room field keeps the rightmost six characters, the text its first
    // six; no name gives a blank name.
    EXPECT_EQ(UnpackDigits(shared.left(5), 1), QStringLiteral("5131674523"));
    EXPECT_EQ(shared.mid(5, 21), QStringLiteral("123456") + QString(15, u' '));
}

TEST_F(AtvTest, ActionsBecomeRecords)
{
    struct Case
    {
        const char *action;
        QStringList shapes;  // of records that are packed throughout
        // Zero marks a case that is compared by its full shape. Where a size is given, the size
        // and the first byte are checked instead, because the text section does not consist of
        // packed digits.
        qsizetype bytes = 0; // of a record with a text section
        const char *code = "";
    };
    // Class of service 0 turns a data change into the check-out record 52; with "*0" or none it
    // becomes a 51, with 3 a 50. A shared check-out and a starred lamp status send nothing.
    const std::vector<Case> cases = {
        {R"(<GuestdataChange RoomNum="102" RoomOldNum="101"/>)", {}, 14, "58"},
        {R"(<GuestdataChange RoomNum="101" ClassofService="0"/>)", {"52s101F1FF"}},
        {R"(<GuestdataChange RoomNum="101" ClassofService="*0"/>)", {}, 36, "51"},
        {R"(<GuestdataChange RoomNum="101"/>)", {}, 36, "51"},
        {R"(<GuestdataChange RoomNum="101" ClassofService="3"/>)", {}, 36, "50"},
        {R"(<GuestOut RoomNum="101"/>)", {"52s101F1FF"}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", {}},
        {R"(<RoomEquipment RoomNum="101" MessageLightstatus="1"/>)", {"5As101F1FF22"}},
        {R"(<RoomEquipment RoomNum="101" MessageLightstatus="0"/>)", {"5As101F1FF32"}},
        {R"(<RoomEquipment RoomNum="101" MessageLightstatus="*1"/>)", {}},
        {R"(<DataresyncStart/>)", {"60s3F0"}},
        {R"(<DataresyncEnd/>)", {"60s4F0"}},
        {R"(<DataThrough Cryptogram=""/>)", {}},
    };
    for (const Case &c : cases) {
        const QStringList sent = send(Out(c.action));
        if (c.bytes) {
            ASSERT_EQ(sent.size(), 1) << c.action;
            EXPECT_EQ(sent[0].size(), c.bytes) << c.action;
            // The code lies before the sequence digit, so it can be compared unmasked although one
            // driver runs through the whole table.
            EXPECT_EQ(UnpackDigits(sent[0].left(1), 1), QString::fromLatin1(c.code)) << c.action;
        } else {
            EXPECT_EQ(Shapes(sent), c.shapes) << c.action;
        }
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
    EXPECT_TRUE(send(QStringLiteral(R"(<PostSimple RoomNum="101"/>)")).isEmpty());
    // The new room stands in plain text after the first five bytes and the old room follows in
    // packed form: 5 + 6 + 3 gives the 14 bytes of the table.
    const QString move = send(Out(R"(<GuestdataChange RoomNum="102" RoomOldNum="101"/>)")).value(0);
    EXPECT_EQ(move.mid(5, 6), QStringLiteral("102   "));
    EXPECT_EQ(UnpackDigits(move.mid(11), 1), QStringLiteral("01F1FF"));
}

TEST_F(AtvTest, SequenceDigitRunsTwoToElevenAcrossAllRecords)
{
    QString nibbles;
    // The digit has ten values, 2 to 9 and then A and B, so the eleventh send is the first to show
    // the return to 2.
    for (int i = 0; i < 11; ++i)
        nibbles += UnpackDigits(send(Out(R"(<DataresyncEnd/>)")).value(0), 1).at(2);
    EXPECT_EQ(nibbles, QStringLiteral("23456789AB2"));
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Send record: \"6024?0\"")));
}

TEST_F(AtvTest, RoomDigitsRoundTrip)
{
    EXPECT_EQ(ParseATVClass::EncodeRoom(QStringLiteral("101")), QStringLiteral("01?1??"));
    // DecodeRoom gets the digits of a whole record: it passes over the first four, and neither the
    // fill nor the trailing 03 ends up in the room.
    EXPECT_EQ(ParseATVClass::DecodeRoom(QStringLiteral("5E2101F1FF03")), QStringLiteral("101"));
    // This room fills its six places and the record ends right behind it, so 563412 has to come
    // back as 123456.
    EXPECT_EQ(ParseATVClass::DecodeRoom(UnpackDigits(
                  PackDigits(QStringLiteral("5E21") + ParseATVClass::EncodeRoom(QStringLiteral("123456")), 1), 1)),
              QStringLiteral("123456"));
}

TEST_F(AtvTest, LinkStartWaitsForTheSystemAndTheEnquiryTicksEveryTenSeconds)
{
    // The start sends the enquiry and then the same two records that DataresyncStart and
    // DataresyncEnd give. LinkAlive is held back until the system's 6020 below.
    const QStringList records = linkStart(QStringLiteral("ATV"), QStringLiteral("1.3"));
    EXPECT_EQ(Shapes(records), (QStringList{"60sFF0", "60s3F0", "60s4F0"}));
    EXPECT_FALSE(raisedNames().contains(QStringLiteral("LinkAlive")));
    EXPECT_EQ(raisedNames().size(), 1 + 7 + 2);

    // The two calls stop at 9.9 and 10.1 seconds, on either side of the tick.
    loop.pump(9900);
    EXPECT_TRUE(host.queued.empty());
    loop.pump(200);
    EXPECT_EQ(queuedShapes(), QStringList{"60sFF0"});
    EXPECT_EQ(host.queued.at(0).priority, 0);

    // The queued enquiry comes back as DataThrough and restarts the ten
    // seconds.
    loop.pump(6000);
    // Sent at 16.1 seconds, the enquiry moves the next tick from 20 to 26.1: at 22.1 the queue
    // still holds the one old entry, at 26.2 there are two. Sending does not take the entry out of
    // the host's queue.
    const QString through = host.queued.at(0).record;
    EXPECT_EQ(Shapes(send(through)), QStringList{"60sFF0"});
    loop.pump(6000);
    EXPECT_EQ(host.queued.size(), 1u);
    loop.pump(4100);
    EXPECT_EQ(host.queued.size(), 2u);

    receive(Device("6020"));
    EXPECT_EQ(raisedNames(), QStringList{"LinkAlive"});
    // The state is set by hand here; with the link alive a repeated 6020 raises nothing more.
    host.linkState = LinkAlive;
    EXPECT_TRUE(receive(Device("6020")).isEmpty());
    EXPECT_TRUE(receive(Device("6120")).isEmpty());

    // With communication off the enquiry must stay silent, though thirty seconds would hold three
    // ticks.
    host.linkState = LinkCommOff;
    host.queued.clear();
    loop.pump(30000);
    EXPECT_TRUE(host.queued.empty());
}

TEST_F(AtvTest, SwapRequestsBySwapOption)
{
    struct Case
    {
        const char *option;
        const char *record;
        bool resync;
        QStringList queued;
    };
    const QStringList swapRecords = {"60s3F0", "60s4F0"};
    // Option and last digit decide together. Digit 1 raises the resync with option 0, queues the
    // swap records with 2 and does both with 1; digit 7 does both with 3 and queues the records
    // alone with 4.
    const std::vector<Case> cases = {
        {"0", "6021", true, {}},          {"1", "6021", true, swapRecords},  {"2", "6021", false, swapRecords},
        {"3", "6027", true, swapRecords}, {"4", "6027", false, swapRecords}, {"0", "6022", true, {}},
        {"2", "6022", false, {}},         {"4", "6022", true, {}},           {"3", "6022", false, {}},
    };
    for (const Case &c : cases) {
        // Each case needs a new driver, because the first status 2 is treated differently from a
        // later one.
        startWith(c.option);
        host.linkState = LinkStartReq;
        host.queued.clear();
        receive(Device(c.record));
        EXPECT_EQ(raisedNames().contains(QStringLiteral("DataResync")), c.resync) << c.option << " " << c.record;
        EXPECT_EQ(queuedShapes(), c.queued) << c.option << " " << c.record;
        // QByteArray compares the text, where two plain pointers would be compared by address.
        if (QByteArray(c.record) == "6022") {
            EXPECT_TRUE(raisedNames().contains(QStringLiteral("LinkAlive"))) << c.option;
        }
    }
    // After the first status "2" a later one brings only the swap records.
    startWith("0");
    receive(Device("6022"));
    host.queued.clear();
    EXPECT_TRUE(receive(Device("6022")).isEmpty());
    EXPECT_EQ(queuedShapes(), swapRecords);
    EXPECT_EQ(receive(Device("6021")), ActionTexts({R"(<DataResync Date="260105" RequestType="296" Time="120000"/>)"}));
}

TEST_F(AtvTest, ReportsAnswersAndLinkEnd)
{
    EXPECT_EQ(receive(Device("5E2101F1FF03")), ActionTexts({R"(<RoomEquipment RoomNum="101" VoiceMail="Y"/>)"}));
    // The answer repeats the report with a 2 in place of the 1 before the room, and it takes its
    // sequence digit from the driver's own count.
    EXPECT_EQ(queuedShapes(), QStringList{"5Es201F1FF03"});
    host.queued.clear();
    EXPECT_EQ(receive(Device("5E2101F1FF02")), ActionTexts({R"(<RoomEquipment RoomNum="101" VoiceMail="N"/>)"}));
    host.queued.clear();
    // A state of 04 and a record that already has the 2 of an answer draw neither action nor
    // reply; replying to the latter would mean answering an answer.
    EXPECT_TRUE(receive(Device("5E2101F1FF04")).isEmpty());
    EXPECT_TRUE(receive(Device("5E2201F1FF03")).isEmpty());
    EXPECT_TRUE(host.queued.empty());

    EXPECT_TRUE(receive(Device("5023")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("C/I returns '3'")));
    EXPECT_TRUE(receive(Device("5224")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("C/O returns '4'")));
    // An E in the fourth place makes the driver queue a check-out for the room in the record,
    // whereas the return digits above just reach the monitor.
    EXPECT_TRUE(receive(Device("522E01F1FF")).isEmpty());
    EXPECT_EQ(queuedShapes(), QStringList{"52s101F1FF"});
    host.queued.clear();
    EXPECT_TRUE(receive(Device("5121")).isEmpty());
    EXPECT_TRUE(receive(Device("7021")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Record not supported")));
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Received record: \"7021\"")));
    EXPECT_TRUE(host.queued.empty());

    receive(Device("6025"));
    EXPECT_EQ(raisedNames(), QStringList{"LinkEnd"});
    EXPECT_EQ(queuedShapes(), QStringList{"60s6F0"});
}

TEST_F(AtvTest, SwapOptionThatIsNoNumberFailsInit)
{
    // SetUp has already run Init with valid options, so the changed value is met by the second
    // Init, which refuses it.
    setOption(QStringLiteral("_SwapOptions"), QStringLiteral("x"));
    EXPECT_FALSE(driver->Init(col));
    EXPECT_FALSE(sink.errors.empty());
}

} // namespace
