// The MNS framing: the 24-byte header both ways, frames cut out of the
// stream however it is split, noise before a marker, the read-char
// time-out on the virtual clock, overlong frames, and the record quoted by
// the error of a send that a stop request ends, masked where the link masks.
#include "monitor/MonLineTags.h"
#include "support/LayerTestKit.h"
#include "support/VirtualTime.h"

#include "core/CodePage.h"
#include "core/QorErrorModule.h"
#include "drivers/payment/ProtMNSClass.h"
#include "monitor/MonHooks.h"

#include "core/RaisedError.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace qor;
using namespace qortest;

namespace {

QString Line(const QByteArray &bytes)
{
    return BytesToDeviceString(bytes);
}

QByteArray Header(quint32 length, quint32 id = 23555)
{
    QByteArray h("\xF1\xF1\xF1\x08", 4);
    for (quint32 v : {16 + length, id, 0u, 1u, length})
        for (int shift : {24, 16, 8, 0})
            h.append(char((v >> shift) & 0xFF));
    return h;
}

class ProtMNSTest : public VirtualTimeTest
{
protected:
    void init(int recMax = 64000)
    {
        rig.setProt(QStringLiteral("Layer2"), QStringLiteral("LLC_MNS"));
        rig.setProt(QStringLiteral("RecBuffTimeOut"), QStringLiteral("500"));
        rig.setProt(QStringLiteral("RecMaxLength"), QString::number(recMax));
        rig.setProt(QStringLiteral("MaxStackCount"), QStringLiteral("32"));
        rig.setFraming(QStringLiteral("LLC_MNS"), QStringLiteral("MNS_POS_Interface_ID"), QStringLiteral("23555"));
        rig.attach(&prot);
        ASSERT_TRUE(prot.Init(rig.col));
    }

    FramingRig rig;
    ProtMNSClass prot;
};

} // namespace

TEST_F(ProtMNSTest, HeadersOfSentRecords)
{
    init();
    qint32 result = 0;
    const QString record(100, u'x');
    ASSERT_TRUE(prot.Send(record, result));
    ASSERT_EQ(rig.sink.sent.size(), 1u);
    EXPECT_EQ(DeviceStringToBytes(rig.sink.sent[0].bytes), Header(100) + QByteArray(100, 'x'));
    EXPECT_EQ(DeviceStringToBytes(ProtMNSClass::Header(70000, 23555)).mid(4, 4), QByteArray("\x00\x01\x11\x80", 4));
    EXPECT_EQ(DeviceStringToBytes(ProtMNSClass::Header(70000, 23555)).mid(20, 4), QByteArray("\x00\x01\x11\x70", 4));
    EXPECT_EQ(DeviceStringToBytes(ProtMNSClass::Number(-1)), QByteArray("\xFF\xFF\xFF\xFF", 4));
    EXPECT_EQ(ProtMNSClass::ReadNumber(Line(QByteArray("\x80\x00\x00\x05", 4))), 0);
    EXPECT_TRUE(prot.Send(QString(), result));
    EXPECT_EQ(rig.sink.sent.size(), 1u);
}

// Every setting of this framing is 32-bit: one beyond fails Init with the
// overflow error naming it, where a plain narrowing would give another
// number (an interface id of 2^32 + 23555 going out as 23555).
TEST_F(ProtMNSTest, ASettingBeyondThirtyTwoBitsFailsInit)
{
    const struct
    {
        bool prot;
        const char *key;
        const char *value;
        bool fits;
    } cases[] = {
        {false, "MNS_POS_Interface_ID", "2147483647", true}, {false, "MNS_POS_Interface_ID", "4294990851", false},
        {true, "RecBuffTimeOut", "2147483647", true},        {true, "RecBuffTimeOut", "4294967796", false},
        {true, "RecMaxLength", "-2147483649", false},        {true, "MaxStackCount", "2147483648", false},
    };
    init();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        const QString key = QString::fromLatin1(c.key);
        const QString value = QString::fromLatin1(c.value);
        c.prot ? rig.setProt(key, value) : rig.setFraming(QStringLiteral("LLC_MNS"), key, value);
        ProtMNSClass fresh;
        rig.attach(&fresh);
        std::optional<RaisedError> failure;
        try {
            fresh.Init(rig.col);
        } catch (const RaisedError &e) {
            failure = e;
        }
        init();
        if (c.fits) {
            EXPECT_FALSE(failure);
            continue;
        }
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->number(), System_Overflow);
        EXPECT_EQ(failure->description(), QStringLiteral("Overflow: %1 is beyond the 32-bit range").arg(key));
    }
}

TEST_F(ProtMNSTest, FramesAreCutOutOfTheStream)
{
    init();
    const QByteArray first = Header(5) + "<a/>x";
    const QByteArray empty = Header(0);
    const QByteArray stream = QByteArray("\n") + first + empty + Header(3) + "<b>";
    for (qsizetype cut = 0; cut <= stream.size(); cut += 7) {
        SCOPED_TRACE(cut);
        rig.sink.received.clear();
        prot.Received(Line(stream.left(cut)));
        prot.Received(Line(stream.mid(cut)));
        ASSERT_EQ(rig.sink.received.size(), 3u);
        EXPECT_EQ(rig.sink.received[0].data, QStringLiteral("<a/>x"));
        EXPECT_EQ(rig.sink.received[1].data, QString());
        EXPECT_EQ(rig.sink.received[2].data, QStringLiteral("<b>"));
        EXPECT_FALSE(rig.sink.received[0].lock);
    }
    // A length whose first byte is 128 or more counts as 0.
    rig.sink.received.clear();
    QByteArray odd = Header(3);
    odd[20] = char(0x80);
    prot.Received(Line(odd));
    ASSERT_EQ(rig.sink.received.size(), 1u);
    EXPECT_EQ(rig.sink.received[0].data, QString());
}

TEST_F(ProtMNSTest, NoiseTimeOutsAndOverlongFrames)
{
    init(100);
    // 241, 88, 241: dropped together; the marker after it is found.
    prot.Received(Line(QByteArray("\xF1X\xF1", 3) + Header(2) + "ok"));
    EXPECT_EQ(rig.sink.records(), QStringList{QStringLiteral("ok")});
    // A frame cut short: dropped after the read-char time-out.
    prot.Received(Line(Header(10).left(12)));
    loop.advance(600);
    EXPECT_EQ(rig.sink.errorNumbers(), QList<qint32>{qint32(Prot_TimeOut)});
    prot.Received(Line(Header(2) + "no"));
    EXPECT_EQ(rig.sink.records(), (QStringList{QStringLiteral("ok"), QStringLiteral("no")}));
    // Longer than RecMaxLength while receiving.
    prot.Received(Line(Header(200) + QByteArray(200, 'z')));
    EXPECT_TRUE(rig.sink.errorNumbers().contains(qint32(Prot_Frame)));
    EXPECT_EQ(rig.sink.records().size(), 2);
}

TEST_F(ProtMNSTest, StopDuringTheLineFreeWaitQuotesTheRecordMaskedWhereTheLinkMasks)
{
    const QString record = QStringLiteral(R"(<xLiteRq><PosData Track2Data="4925000000000004=2612"/></xLiteRq>)");
    const QString masked = QStringLiteral(R"(<xLiteRq><PosData Track2Data="XXXXXXXXXXXX0004=XXXX"/></xLiteRq>)");
    const QString lead = QStringLiteral("Error ShutDown while ReceivingData & sending: ");
    struct Case
    {
        int monMask;
        QString monBuffer;
        QString quoted;
    };
    // A device-side link masks what it sends with the outgoing bit (2).
    const Case cases[] = {
        {0, masked, record},
        {1, QString(), record},
        {2, masked, masked},
        {3, masked, masked},
        {3, QString(), QStringLiteral("MASKED-DATA")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.monMask);
        FramingRig local;
        ProtMNSClass framing;
        local.col.set(QStringLiteral("MonMask"), c.monMask);
        local.setProt(QStringLiteral("Layer2"), QStringLiteral("LLC_MNS"));
        // No read-char time-out: only the stop ends the wait.
        local.setProt(QStringLiteral("RecBuffTimeOut"), QStringLiteral("0"));
        local.setProt(QStringLiteral("RecMaxLength"), QStringLiteral("64000"));
        local.setProt(QStringLiteral("MaxStackCount"), QStringLiteral("32"));
        local.setFraming(QStringLiteral("LLC_MNS"), QStringLiteral("MNS_POS_Interface_ID"), QStringLiteral("23555"));
        local.attach(&framing);
        ASSERT_TRUE(framing.Init(local.col));
        // A frame under way holds the line.
        framing.Received(Line(Header(10).left(12)));
        SetStartStopReqHook([] { return 1; });
        qint32 result = 0;
        EXPECT_FALSE(framing.Send(record, result, c.monBuffer));
        SetStartStopReqHook({});
        EXPECT_TRUE(local.sink.sent.empty());
        ASSERT_EQ(local.sink.errors.size(), 1u);
        EXPECT_EQ(local.sink.errors[0].descr, lead + u'"' + c.quoted + u'"');
        if (c.quoted != record)
            EXPECT_FALSE(local.sink.errors[0].descr.contains(QLatin1String("4925000000000004")));
    }
}
