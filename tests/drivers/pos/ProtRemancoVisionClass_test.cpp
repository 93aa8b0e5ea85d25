// The Remanco Vision framing against a scripted point of sale on virtual
// time: the block with its length field and check, the line bid and its
// retries, the alternating acknowledgements, and broken blocks.
#include "layers/FramingTestSupport.h"

#include "core/QorErrorModule.h"
#include "drivers/pos/ProtRemancoVisionClass.h"
#include "monitor/MonLineTags.h"

using namespace qor;
using namespace qortest;

namespace {

// The settings every test starts from. Later figures rest on them: four ENQ tries, a partial block
// dropped after 500 ms, and acknowledgements that alternate.
FramingDefaults Rc2Defaults()
{
    return {"LLC_RC2",
            {{"CheckSum", "CKS_XOR"}, {"RecBuffTimeOut", "500"}, {"RecMaxLength", "64000"}, {"MaxStackCount", "32"}},
            {{"LLC_EOTENQTimeOut", "8000"}, {"LLC_AlternatingACK", "Y"}, {"LLC_ENQRetries", "4"}}};
}

const QString Bid = Bytes({0x04, 0x05});
const QString Ack0 = Bytes({0x06}), Ack1 = Bytes({0x07});

// The block of a record: STX, length characters, record, ETB, XOR check.
QString Block(const QString &record)
{
    // The block is built here without LengthField(), so the tests compare the layer with a second
    // reckoning of the length and check.
    QString body;
    const int n = int(record.size());
    // Highest nibble first, each as its own character from 0x70 to 0x7F. A record of 35 characters
    // is 0x0023 and gives 70 70 72 73. Four nibbles hold lengths up to 65535.
    for (int shift : {12, 8, 4, 0})
        body += QChar(char16_t(0x70 | ((n >> shift) & 0xF)));
    body += record + QChar(0x17);
    char16_t check = 0;
    // The check takes in the length characters, the record and the ETB, but not the STX, which is
    // put in front afterwards. For "AB" the length leaves 02, then 41, 42 and 17 turn it into 43,
    // 01 and 16.
    for (const QChar c : body)
        check ^= c.unicode();
    return QChar(0x02) + body + QChar(check);
}

class Rc2Test : public LayerFixture<ProtRemancoVisionClass>
{
protected:
    // Only the defaults are laid down here. Each test calls init() itself, so that it can change a
    // setting first.
    void SetUp() override { useDefaults(Rc2Defaults()); }
    ProtRemancoVisionClass &rc2 = layer;
};

TEST_F(Rc2Test, TheLengthFieldCarriesTheNibblesAbove0x70)
{
    EXPECT_EQ(HexOf(ProtRemancoVisionClass::LengthField(QStringLiteral("AB"))), QStringLiteral("70 70 70 72"));
    EXPECT_EQ(HexOf(ProtRemancoVisionClass::LengthField(QString(35, u'x'))), QStringLiteral("70 70 72 73"));
    // 291 is 0x0123, so three places carry different digits and a wrong nibble order would show.
    EXPECT_EQ(HexOf(ProtRemancoVisionClass::LengthField(QString(291, u'x'))), QStringLiteral("70 71 72 73"));
}

TEST_F(Rc2Test, ASendBidsThenSendsTheBlockAndEndsOnItsAcknowledgement)
{
    init();
    EXPECT_EQ(rc2.ReplyTimeOut(), 3);
    rig.peer.answer(Bid, Ack0);
    rig.peer.answer(Block(QStringLiteral("AB")), Ack1);
    qint32 result = 0;
    EXPECT_TRUE(rc2.Send(QStringLiteral("AB"), result));
    EXPECT_EQ(writtenHex(), QStringList({"04 05", HexOf(Block(QStringLiteral("AB")))}));
    // The line before compares the layer with the Block() helper, so the bytes are spelled out
    // once to pin the helper itself.
    EXPECT_EQ(HexOf(Block(QStringLiteral("AB"))), QStringLiteral("02 70 70 70 72 41 42 17 16"));
    EXPECT_EQ(result, 0);
    // An empty record sends nothing.
    rig.transport.written.clear();
    EXPECT_TRUE(rc2.Send(QString(), result));
    EXPECT_TRUE(rig.transport.written.isEmpty());
}

TEST_F(Rc2Test, ASilentLineCostsFourTriesThenTheSendFails)
{
    init();
    qint32 result = 0;
    EXPECT_FALSE(rc2.Send(QStringLiteral("AB"), result));
    // Only the first try carries the EOT; the repeats are a bare ENQ.
    EXPECT_EQ(writtenHex(), QStringList({"04 05", "05", "05", "05"}));
    // Four tries of 3 s each, the reply time-out, pass on virtual time before the send gives up.
    EXPECT_NEAR(double(now()), 12000.0, 300.0);
    EXPECT_EQ(descriptions(), QStringList({"ENQ retries expired"}));
    EXPECT_EQ(result, SendEnqExpired);
}

TEST_F(Rc2Test, NakAnswersFailTheBidOrRepeatTheBlock)
{
    init();
    rig.peer.answer(Bid, Bytes({0x15}));
    // The retry after a refused bid is ENQ alone, so it needs its own scripted answer.
    rig.peer.answer(Bytes({0x05}), Bytes({0x15}));
    qint32 result = 0;
    EXPECT_FALSE(rc2.Send(QStringLiteral("AB"), result));
    EXPECT_EQ(descriptions(), QStringList({"NAK retries expired"}));
    EXPECT_EQ(result & SendNakExpired, SendNakExpired);

    // The second half needs a fresh start: the bid that was refused above is now accepted, and
    // only the block meets NAKs.
    useDefaults(Rc2Defaults());
    rig.peer.forget();
    rig.sink.errors.clear();
    rig.transport.written.clear();
    init();
    rig.peer.answer(Bid, Ack0);
    // Two NAKs and then the acknowledgement make three copies of the block on the line.
    rig.peer.answer(Block(QStringLiteral("AB")), Bytes({0x15}), 10, 2);
    rig.peer.answer(Block(QStringLiteral("AB")), Ack1);
    result = 0;
    EXPECT_TRUE(rc2.Send(QStringLiteral("AB"), result));
    EXPECT_EQ(rig.transport.written.count(Block(QStringLiteral("AB"))), 3);
}

TEST_F(Rc2Test, EndlessBiddingStartsAFreshRoundWithEotEnq)
{
    set("LLC_ENQRetries", QStringLiteral("-2"));
    init();
    // Empty answers script silence, so the bid is accepted only when EOT ENQ goes out for the
    // third time.
    rig.peer.answer(Bytes({0x05}), QString(), 10, 3);
    rig.peer.answer(Bid, QString(), 10, 2);
    rig.peer.answer(Bid, Ack0);
    // This block is acknowledged with 06, where the other tests use 07, and the send succeeds all
    // the same.
    rig.peer.answer(Block(QStringLiteral("AB")), Ack0);
    qint32 result = 0;
    EXPECT_TRUE(rc2.Send(QStringLiteral("AB"), result));
    EXPECT_GE(rig.transport.written.count(Bid), 3);
}

// The ENQ count is held to 32767 either way, the smallest setting included:
// it is compared before it is negated.
TEST_F(Rc2Test, TheSmallestEnqCountIsHeldLikeAnyOther)
{
    // The second value is the lowest a signed 64-bit integer holds and has no positive
    // counterpart, while its neighbour can still be negated.
    expectSettingEdges<ProtRemancoVisionClass>({{"LLC_ENQRetries", "-9223372036854775807", 0},
                                                {"LLC_ENQRetries", "-9223372036854775808", 0}},
                                               &rc2);
}

TEST_F(Rc2Test, ReceivedBlocksAreHandedUpAndAcknowledgedAlternately)
{
    init();
    // One bid and two blocks call for three answers: 06 to the bid, 07 to R1, 06 to R2. The next
    // pass begins with 06 again although the last answer was 06, as a bid restarts the
    // alternation.
    const QString line = Bid + Block(QStringLiteral("R1")) + Block(QStringLiteral("R2"));
    for (const auto &sizes : SplitTable()) {
        FeedInPieces(rc2, line, sizes, 5);
        EXPECT_EQ(rig.sink.records(), QStringList({"R1", "R2"}));
        EXPECT_EQ(writtenHex(), QStringList({"06", "07", "06"}));
    }
    // A lone ENQ repeats the last answer; ETX starts the alternation anew.
    rig.transport.written.clear();
    rc2.Received(Bytes({0x05}) + Bytes({0x03}) + Block(QStringLiteral("R3")));
    // The first 06 repeats the answer to R2, the second answers the ETX, and R3 then gets 07.
    EXPECT_EQ(writtenHex(), QStringList({"06", "06", "07"}));
    set("LLC_AlternatingACK", QStringLiteral("N"));
    init();
    FeedInPieces(rc2, line, {}, 0);
    EXPECT_EQ(writtenHex(), QStringList({"06", "06", "06"}));
    EXPECT_TRUE(rig.sink.errors.empty());
}

TEST_F(Rc2Test, BrokenBlocksAreRefusedAndDropped)
{
    init();
    QString bad = Block(QStringLiteral("R1"));
    // Flipping the lowest bit of the last character spoils the check alone; length and record stay
    // intact.
    bad[bad.size() - 1] = QChar(bad.back().unicode() ^ 1);
    rc2.Received(bad);
    EXPECT_EQ(writtenHex(), QStringList({"15"}));
    EXPECT_EQ(rig.sink.errorNumbers(), QList<qint32>({Prot_CheckSum}));
    EXPECT_TRUE(rig.sink.records().isEmpty());
    // An EOT followed by anything but ENQ is noise, and a block that stops
    // half-way is dropped after the read-char time-out.
    rig.sink.errors.clear();
    rc2.Received(Bytes({0x04, 0x02}) + QStringLiteral("xx"));
    // Five characters are the STX and the whole length field, so the layer is left waiting for the
    // record. The 600 ms that follow exceed the 500 ms of RecBuffTimeOut.
    rc2.Received(Block(QStringLiteral("R2")).left(5));
    loop.advance(600);
    // The time-out is the only error, so the noise before it raised none.
    EXPECT_EQ(rig.sink.errorNumbers(), QList<qint32>({Prot_TimeOut}));
    rc2.Received(Block(QStringLiteral("R3")));
    EXPECT_EQ(rig.sink.records(), QStringList({"R3"}));
    setProt("RecMaxLength", QStringLiteral("10"));
    init();
    rig.sink.errors.clear();
    // Twenty characters exceed the limit of 10 just set.
    rc2.Received(Block(QString(20, u'x')));
    EXPECT_EQ(rig.sink.errorNumbers().value(0), Prot_Frame);
}

TEST_F(Rc2Test, WhenBothBidTheOtherSidesBlockGoesFirst)
{
    init();
    // This answer serves the first bid only. After R1 has been taken in, the layer bids again and
    // gets its acknowledgement, hence two bids in the count below.
    rig.peer.answer(Bid, Bid + Block(QStringLiteral("R1")), 10, 1);
    rig.peer.answer(Bid, Ack0);
    rig.peer.answer(Block(QStringLiteral("AB")), Ack1);
    qint32 result = 0;
    EXPECT_TRUE(rc2.Send(QStringLiteral("AB"), result))
        << descriptions().join(u'|').toStdString() << " " << writtenHex().join(u'|').toStdString();
    EXPECT_EQ(rig.sink.records(), QStringList({"R1"}));
    EXPECT_EQ(rig.transport.written.count(Bid), 2);
}

TEST_F(Rc2Test, ASecondSendDuringTheWaitIsRefused)
{
    init();
    // The acknowledgement comes after 300 ms, so the second send at 100 ms falls into the wait for
    // it.
    rig.peer.answer(Bid, Ack0, 300);
    rig.peer.answer(Block(QStringLiteral("ABC")), Ack1);
    SendWithSecondSendAt(rc2, 100);
}

} // namespace
