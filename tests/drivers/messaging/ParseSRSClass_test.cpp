// The SRS message-lamp driver on the rig: every lamp document to its
// five-character record, the documents kept when the framing could not
// deliver them, the link start, and silence towards the PMS.
#include "drivers/energy/EnergyRig.h"

#include "drivers/messaging/MessagingDrivers.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// The fixture starts from the energy rig because the tests need its OutDoc and linkStart helpers
// as well as the plain send and receive.
class SrsTest : public EnergyRig
{
protected:
    void SetUp() override
    {
        start(QStringLiteral("SRS"), RegisterMessagingDrivers);
    }
};

TEST_F(SrsTest, ALampDocumentBecomesRoomAndLampState)
{
    struct Case
    {
        const char *action;
        const char *record; // nullptr: nothing is sent
    };
    // The record is the room in four digits and one digit for the lamp. Short rooms are filled
    // with zeros from the left, and 10215 keeps its last four digits, 0215. The lamp is off for 0,
    // also with a star or blanks around it, and on for the other values listed, including an empty
    // or absent status. An empty room is sent as 0000 and not refused.
    const Case cases[] = {
        {R"(<RoomEquipment RoomNum="12" MessageLightstatus="1"/>)", "00121"},
        {R"(<RoomEquipment RoomNum="12" MessageLightstatus="0"/>)", "00120"},
        {R"(<RoomEquipment RoomNum="12" MessageLightstatus="*0"/>)", "00120"},
        {R"(<RoomEquipment RoomNum="12" MessageLightstatus=" 0 "/>)", "00120"},
        {R"(<RoomEquipment RoomNum="12" MessageLightstatus=""/>)", "00121"},
        {R"(<RoomEquipment RoomNum="12"/>)", "00121"},
        {R"(<RoomEquipment RoomNum="12" MessageLightstatus="2"/>)", "00121"},
        {R"(<RoomEquipment RoomNum="12" MessageLightstatus="Y"/>)", "00121"},
        {R"(<RoomEquipment RoomNum="10215" MessageLightstatus="1"/>)", "02151"},
        {R"(<RoomEquipment RoomNum=" 7 " MessageLightstatus="1"/>)", "00071"},
        {R"(<RoomEquipment RoomNum="" MessageLightstatus="0"/>)", "00000"},
        // Documents without a schema of the driver's: nothing of its own.
        {R"(<GuestIn RoomNum="12"/>)", nullptr},
        {R"(<GuestOut RoomNum="12"/>)", nullptr},
    };
    for (const Case &c : cases) {
        const QStringList expected = c.record ? QStringList{QString::fromUtf8(c.record)} : QStringList();
        const QString doc = QString::fromUtf8(c.action);
        EXPECT_EQ(send(doc.startsWith(QLatin1String("<RoomEquipment")) ? OutDoc(c.action) : doc), expected) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
    }
}

TEST_F(SrsTest, ADocumentTheFramingCouldNotDeliverIsKeptOnceButNotOneRefusedByNak)
{
    const QString lampOn = OutDoc(R"(<RoomEquipment RoomNum="12" MessageLightstatus="1"/>)");
    const QString lampOff = OutDoc(R"(<RoomEquipment RoomNum="14" MessageLightstatus="0"/>)");
    // The bits stand for how the transmission ended: 2 is the refusal by NAK, while 4 and 8 are
    // the results after which a document is kept for later.
    sink.sendResultBits = 2;
    send(lampOn);
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1"))) << "refused by NAK: not kept";
    for (const qint32 bits : {4, 8}) {
        // Without this the document kept in the round for 4 would still be there in the round for
        // 8, and that round would pass even if nothing was stored.
        ClearLinkProtRec(QStringLiteral("QOR1"));
        sink.sendResultBits = bits;
        send(lampOn);
        send(lampOff);
        QString kept;
        ASSERT_TRUE(GetLinkProtRec(QStringLiteral("QOR1"), kept)) << bits;
        // Two documents fail in a row and there is one place for them, so finding room 12 proves
        // that room 14 did not replace it.
        EXPECT_TRUE(kept.contains(QStringLiteral("RoomNum=\"12\""))) << "the first stays kept";
    }
}

TEST_F(SrsTest, TheKeptDocumentIsSentAgainAtTheLinkStartBeforeTheLinkIsAlive)
{
    sink.sendResultBits = 4;
    send(OutDoc(R"(<RoomEquipment RoomNum="12" MessageLightstatus="1"/>)"));
    ASSERT_TRUE(HasLinkProtRec(QStringLiteral("QOR1")));
    // The sink has to accept records again before the link start, otherwise the repeated document
    // would fail once more and stay kept.
    sink.sendResultBits = 0;
    // The returned record is the lamp document of room 12 from before the start; nothing else has
    // been sent in this test since then.
    EXPECT_EQ(linkStart(QStringLiteral("SRS"), QStringLiteral("1.0"), QStringLiteral("MS")),
              QStringList{QStringLiteral("00121")});
    EXPECT_EQ(raisedNames(), (QStringList{QStringLiteral("LinkDescription"), QStringLiteral("RoomEquipmentSchema_O"),
                                          QStringLiteral("DataResyncSchema_I"), QStringLiteral("LinkAlive")}));
    // Once delivered, the document must be gone, or each further link start would switch the same
    // lamp again.
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
}

TEST_F(SrsTest, ARoomNumberIsRequiredOnBothLinesOfTheLampSchema)
{
    linkStart(QStringLiteral("SRS"), QStringLiteral("1.0"), QStringLiteral("MS"));
    ASSERT_GE(sink.received.size(), 2);
    // The second document is RoomEquipmentSchema_O, after the description. The lamp status is not
    // required in it, which agrees with the driver taking a document without that attribute as
    // lamp on.
    const QString schema = sink.received[1];
    EXPECT_TRUE(schema.contains(QStringLiteral(R"(<AttributeType name="RoomNum" required="yes")")))
        << schema.toStdString();
    EXPECT_TRUE(schema.contains(QStringLiteral(R"(<attribute type="RoomNum" required="yes")"))) << schema.toStdString();
    EXPECT_FALSE(schema.contains(QStringLiteral(R"(<attribute type="MessageLightstatus" required="yes")")));
}

TEST_F(SrsTest, RecordsOfTheLampSystemLeaveNoTrace)
{
    // The first record has the form the driver itself sends, so even a well-formed lamp record
    // coming back is ignored, just like stray text and a control character.
    for (const char *record : {"00121", "x", "\x04"}) {
        EXPECT_TRUE(receive(QString::fromUtf8(record)).isEmpty()) << record;
        EXPECT_TRUE(sink.mon.empty());
        EXPECT_TRUE(sink.errors.empty());
        EXPECT_TRUE(sink.sent.isEmpty());
    }
}

TEST_F(SrsTest, ADocumentThatIsNoXmlIsReportedAndMarkedFailed)
{
    qint32 result = 0;
    send(QStringLiteral("not xml"), &result);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseSRSClass/Send/")));
    // The test masks a single bit, so other bits may be set in the result without breaking it.
    EXPECT_EQ(result & 0x40, 0x40);
    EXPECT_TRUE(sink.sent.isEmpty());
}

} // namespace
