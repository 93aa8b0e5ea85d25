// The WSW framing on virtual time: records cut out at CR after ETX and the
// check, noise before STX, a CR that is data or the check itself, wrong
// checks (with the answer to a failed posting), a CR too early to end a
// record, the gap and length limits and the send.
#include "layers/FramingTestSupport.h"

#include "core/QorErrorModule.h"
#include "drivers/paytv/ProtWSWClass.h"
#include "monitor/MonLineTags.h"

using namespace qor;
using namespace qortest;

namespace {

// Baseline for the tests below: they change the first group with setProt and the second with set,
// in both cases before init.
FramingDefaults WswDefaults()
{
    return {"LLC_WSW",
            {{"CheckSum", "CKS_XOR"}, {"RecBuffTimeOut", "500"}, {"RecMaxLength", "64000"}, {"MaxStackCount", "32"}},
            {{"LLC_IgnoreChecksum", "N"}}};
}

QString Xor(const QString &s)
{
    // Folding starts at 0, so an empty string yields the character 0x00. For "02" and ETX: 0x30 ^
    // 0x32 ^ 0x03 = 0x01.
    ushort x = 0;
    for (QChar c : s)
        x ^= c.unicode();
    return QString(QChar(x));
}

// STX, text, ETX, the XOR check and CR; check replaces the check when given.
QString Framed(const QString &text, const QString &check = QString())
{
    // ETX is part of the checked text, STX is not.
    const QString s = text + QChar(0x03);
    // isNull, not isEmpty: a given but empty check would build a frame without any check
    // character.
    return QChar(0x02) + s + (check.isNull() ? Xor(s) : check) + QChar(0x0D);
}

const QString Posting
    = QStringLiteral("0120000029169001013310194233000010294005000010190000000010294000011010294002626");

class WswFramingTest : public LayerFixture<ProtWSWClass>
{
protected:
    void SetUp() override { useDefaults(WswDefaults()); }
    ProtWSWClass &wsw = layer;
};

TEST_F(WswFramingTest, RecordsGoUpWithoutTheirFrameInEverySplit)
{
    init();
    for (const auto &sizes : SplitTable()) {
        // Only the records are emptied per split. Errors and monitor lines add up, so the checks
        // after the loop cover all splits.
        rig.sink.received.clear();
        FeedInPieces(wsw, QStringLiteral("ab") + Framed(Posting) + Framed(QStringLiteral("02")), sizes, 5);
        EXPECT_EQ(rig.sink.records(), QStringList({Posting, QStringLiteral("02")}));
    }
    EXPECT_TRUE(rig.sink.errors.empty());
    int dropped = 0;
    for (const MonLine &m : rig.sink.mon)
        dropped += m.type == MonRecSendRepeat;
    EXPECT_GT(dropped, 0) << "the noise before STX is shown";
}

TEST_F(WswFramingTest, ACarriageReturnInsideTheRecordOrAsItsCheckDoesNotEndIt)
{
    init();
    // Text whose XOR with ETX is CR: "0" ^ 0x03 ^ ... chosen so the check is 0x0D.
    const QString text = QString(QChar(0x0E));
    // 0x0E ^ 0x03 = 0x0D, so the frame is 02 0E 03 0D 0D: the first CR is the check and only the
    // second ends the record.
    ASSERT_EQ(Xor(text + QChar(0x03)), QString(QChar(0x0D)));
    wsw.Received(Framed(text));
    EXPECT_EQ(rig.sink.records(), QStringList({text}));
    // This CR does not stand behind ETX and a check, so it stays in the text.
    wsw.Received(Framed(QStringLiteral("A\rB")));
    EXPECT_EQ(rig.sink.records().last(), QStringLiteral("A\rB"));
    EXPECT_TRUE(rig.sink.errors.empty());
}

TEST_F(WswFramingTest, ACarriageReturnRightAfterStxIsDroppedAsTooShort)
{
    init();
    wsw.Received(QStringLiteral("\x02\r"));
    EXPECT_TRUE(rig.sink.records().isEmpty());
    EXPECT_TRUE(rig.sink.errors.empty());
    bool shown = false;
    // The drop shows up as a monitor line only; the error list stays empty.
    for (const MonLine &m : rig.sink.mon)
        shown |= m.type == MonRecSendRepeat && m.value.toString().contains(QStringLiteral("too short"));
    EXPECT_TRUE(shown);
    // The line is free again: the next record is read whole.
    wsw.Received(Framed(QStringLiteral("02")));
    EXPECT_EQ(rig.sink.records(), QStringList({"02"}));
}

TEST_F(WswFramingTest, WrongChecksAreReportedAndAFailedPostingIsAnsweredNotTaken)
{
    init();
    struct Case
    {
        QString text;
        bool answered;
    };
    // Only the posting that starts with "01" expects an answer; the records starting with "41" and
    // "02" are just reported.
    for (const Case &c : {Case{Posting, true}, Case{QStringLiteral("4120000029169"), false},
                          Case{QStringLiteral("0200102"), false}}) {
        rig.sink.errors.clear();
        rig.transport.written.clear();
        // Flipping bit 0x40 guarantees a difference. The checks of these digit texts lie below
        // 0x40, so the wrong one lies above and cannot be mistaken for STX, ETX or CR.
        const QChar wrong(Xor(c.text + QChar(0x03)).at(0).unicode() ^ 0x40);
        wsw.Received(Framed(c.text, QString(wrong)));
        EXPECT_TRUE(rig.sink.records().isEmpty()) << c.text.toStdString();
        ASSERT_EQ(rig.sink.errors.size(), 1u);
        EXPECT_EQ(rig.sink.errors[0].number, Prot_CheckSum);
        EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("Invalid CheckSum Expected:\"%1\"/Received:\"%2\"")
                                                .arg(Xor(c.text + QChar(0x03)), QString(wrong)));
        // The answer is "52", the ten digits "0000029169" that follow "012" in the posting, and a
        // closing "0". A posting that is taken gets "1" there instead.
        if (c.answered)
            EXPECT_EQ(rig.transport.written, QStringList({Framed(QStringLiteral("5200000291690"))}));
        else
            EXPECT_TRUE(rig.transport.written.isEmpty()) << c.text.toStdString();
    }
}

TEST_F(WswFramingTest, IgnoredChecksDeliverTheRecord)
{
    set("LLC_IgnoreChecksum", QStringLiteral("Y"));
    init();
    // The right check would be 0x01, so "x" is certainly wrong.
    wsw.Received(Framed(QStringLiteral("02"), QStringLiteral("x")));
    EXPECT_EQ(rig.sink.records(), QStringList({"02"}));
}

TEST_F(WswFramingTest, WithoutCheckKindRecordsAreStxTextEtxCr)
{
    setProt("CheckSum", QStringLiteral("CKS_NONE"));
    init();
    // The literal is split because the hex escape would otherwise swallow the digits that follow
    // it.
    wsw.Received(QStringLiteral("\x02" "02\x03\r"));
    EXPECT_EQ(rig.sink.records(), QStringList({"02"}));
    qint32 result = 0;
    EXPECT_TRUE(wsw.Send(QStringLiteral("99"), result));
    EXPECT_EQ(writtenHex(), QStringList({"02 39 39 03 0D"}));
}

TEST_F(WswFramingTest, GapAndLengthLimits)
{
    setProt("RecMaxLength", QStringLiteral("4"));
    init();
    // On the line this is 02 39 03 3A 0D, five characters against a limit of 4: the check does not
    // count towards the length.
    wsw.Received(Framed(QStringLiteral("9")));
    EXPECT_EQ(rig.sink.records(), QStringList({"9"})) << "STX, text, ETX and CR: the maximum";
    // STX and five digits without an ETX exceed the limit before any end is seen.
    wsw.Received(QStringLiteral("\x02" "99999"));
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_Frame);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("Record not terminated or too long"));
    rig.sink.errors.clear();
    wsw.Received(QStringLiteral("\x02" "0"));
    // 600 passes the RecBuffTimeOut of 500 from the defaults while the record is still open.
    loop.advance(600);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_TimeOut);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("RecBuffTimeOut[500ms] in Data-$"));
    // Reception starts afresh after the timeout; the abandoned "0" does not leak into this record.
    wsw.Received(Framed(QStringLiteral("7")));
    EXPECT_EQ(rig.sink.records().last(), QStringLiteral("7"));
}

TEST_F(WswFramingTest, SendFramesAfterTheRecordBeingReceived)
{
    init();
    EXPECT_EQ(wsw.ReplyTimeOut(), 3);
    wsw.Received(QStringLiteral("\x02" "02"));
    // The rest arrives after 100, well inside the gap limit of 500, so the open record completes
    // instead of timing out.
    at(100, [this] { wsw.Received(QStringLiteral("\x03") + Xor(QStringLiteral("02\x03")) + QStringLiteral("\r")); });
    qint32 result = 0;
    EXPECT_TRUE(wsw.Send(QStringLiteral("99"), result));
    // Send was called at the start with a record half received, so a time of at least 100 shows
    // that it held its frame back until the rest was in.
    EXPECT_GE(now(), 100);
    // "99" ETX: 0x39 ^ 0x39 ^ 0x03 = 0x03.
    EXPECT_EQ(writtenHex(), QStringList({"02 39 39 03 03 0D"}));
    // An empty text counts as sent but puts nothing on the line, so the number of writes stays at
    // one.
    EXPECT_TRUE(wsw.Send(QString(), result));
    EXPECT_EQ(writtenHex().size(), 1);
}

} // namespace
