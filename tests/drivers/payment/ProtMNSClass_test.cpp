// The MNS framing: the 24-byte header both ways, frames cut out of the
// stream however it is split, noise before a marker, the read-char
// time-out on the virtual clock, and overlong frames.
#include "monitor/MonLineTags.h"
#include "support/LayerTestKit.h"
#include "support/VirtualTime.h"

#include "core/CodePage.h"
#include "core/QorErrorModule.h"
#include "drivers/payment/ProtMNSClass.h"

#include <gtest/gtest.h>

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
