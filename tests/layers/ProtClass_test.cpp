// The default character framing on a scripted line, on virtual time.
#include "monitor/MonLineTags.h"
#include "support/LayerTestKit.h"
#include "support/VirtualTime.h"

#include "xml/XmlConfigModule.h"
#include "layers/LayerSettings.h"
#include "layers/ProtClass.h"
#include "layers/SendResult.h"
#include "monitor/MonHooks.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <QPointer>
#include <optional>

using namespace qor;
using namespace qortest;

namespace {

const QString STX = Bytes({0x02}), ETX = Bytes({0x03}), EOT = Bytes({0x04}), ENQ = Bytes({0x05}),
              ACK = Bytes({0x06}), NAK = Bytes({0x15}), DLE = Bytes({0x10}), SOH = Bytes({0x01});

// The required settings of a framing of this class on a rig.
void ConfigureRig(FramingRig &rig, const QString &layer2, const QString &checkSum, int recBuffMs = 500,
                  int recMax = 1000, int maxStack = 32)
{
    rig.setProt(QStringLiteral("Layer2"), layer2);
    rig.setProt(QStringLiteral("CheckSum"), checkSum);
    rig.setProt(QStringLiteral("RecBuffTimeOut"), QString::number(recBuffMs));
    rig.setProt(QStringLiteral("RecMaxLength"), QString::number(recMax));
    rig.setProt(QStringLiteral("MaxStackCount"), QString::number(maxStack));
}

class ProtClassTest : public VirtualTimeTest
{
protected:
    // A framing with the required settings; extra framing-node settings
    // are given before init().
    void configure(const QString &layer2, const QString &checkSum, int recBuffMs = 500, int recMax = 1000,
                   int maxStack = 32)
    {
        m_layer2 = layer2;
        ConfigureRig(rig, layer2, checkSum, recBuffMs, recMax, maxStack);
    }
    void setFraming(const QString &key, const QString &value) { rig.setFraming(m_layer2, key, value); }
    void init()
    {
        rig.attach(&prot);
        ASSERT_TRUE(prot.Init(rig.col));
        rig.sink.sent.clear();
        rig.sink.mon.clear();
    }
    // Feeds bytes as the transport would and lets the loop run.
    void feed(const QString &bytes)
    {
        prot.Received(bytes);
        loop.advance(1);
    }
    QStringList sentBytes() const
    {
        QStringList out;
        for (const auto &s : rig.sink.sent)
            out << s.bytes;
        return out;
    }

    FramingRig rig;
    ProtClass prot;
    QString m_layer2;
};

// What a fresh framing of these settings makes of a line read at once or
// character by character: records, errors, monitor lines and what it wrote.
struct LineSettings
{
    const char *layer2;
    const char *checkSum;
    int recMax;
    // Settings of the framing's own node.
    std::vector<std::pair<const char *, const char *>> own;
};

QStringList LineEvents(const LineSettings &settings, const QString &line, bool byCharacter)
{
    FramingRig lineRig;
    ProtClass framing;
    ConfigureRig(lineRig, QString::fromUtf8(settings.layer2), QString::fromUtf8(settings.checkSum), 500,
                 settings.recMax);
    for (const auto &[key, value] : settings.own)
        lineRig.setFraming(QString::fromUtf8(settings.layer2), QString::fromUtf8(key), QString::fromUtf8(value));
    lineRig.attach(&framing);
    EXPECT_TRUE(framing.Init(lineRig.col));
    lineRig.sink.mon.clear();
    if (byCharacter)
        for (const QChar c : line)
            framing.Received(QString(c));
    else
        framing.Received(line);
    QStringList events;
    for (const auto &r : lineRig.sink.received)
        events << QStringLiteral("R:%1:").arg(r.lock) + r.data;
    for (const auto &e : lineRig.sink.errors)
        events << QStringLiteral("E:") + e.descr;
    for (const auto &m : lineRig.sink.mon)
        events << QStringLiteral("M:%1:").arg(m.type) + m.value.toString();
    for (const auto &w : lineRig.sink.sent)
        events << QStringLiteral("S:") + w.bytes;
    return events;
}

} // namespace

TEST_F(ProtClassTest, StdXorSendWritesFrameAndSucceedsOnAck)
{
    configure(QStringLiteral("STD"), QStringLiteral("CKS_XOR"));
    init();
    rig.peer.answer(QString(), ACK, 30, 1);
    qint32 result = 0;
    EXPECT_TRUE(prot.Send(QStringLiteral("AB"), result));
    ASSERT_EQ(rig.transport.written.size(), 1);
    EXPECT_EQ(HexOf(rig.transport.written[0]), QStringLiteral("02 41 42 03 00"));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(rig.sink.errors.empty());
    EXPECT_EQ(prot.ReplyTimeOut(), 5);
}

TEST_F(ProtClassTest, SilentDeviceGetsThreeEnquiriesAndTheSendFails)
{
    configure(QStringLiteral("STD"), QStringLiteral("CKS_XOR"));
    init();
    qint32 result = 0;
    const qint64 start = loop.monotonicMs();
    EXPECT_FALSE(prot.Send(QStringLiteral("AB"), result));
    EXPECT_EQ(rig.transport.written, (QStringList{Bytes({2, 0x41, 0x42, 3, 0}), ENQ, ENQ, ENQ}));
    EXPECT_GE(loop.monotonicMs() - start, 20000);
    EXPECT_LT(loop.monotonicMs() - start, 20500);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, qint32(0x800400B7u));
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("ENQ retries expired"));
    EXPECT_EQ(rig.sink.errors[0].source, QStringLiteral("ProtClass/Send/"));
    EXPECT_EQ(result, SendEnqExpired);
}

TEST_F(ProtClassTest, RefusedRecordCountsAsFailedDelivery)
{
    configure(QStringLiteral("STD"), QStringLiteral("CKS_XOR"));
    init();
    rig.peer.answer(QString(), NAK, 20);
    qint32 result = 0;
    EXPECT_FALSE(prot.Send(QStringLiteral("AB"), result));
    // The frame and three repetitions, never an ENQ.
    EXPECT_EQ(rig.transport.written.size(), 4);
    EXPECT_FALSE(rig.transport.written.contains(ENQ));
    EXPECT_EQ(rig.sink.errorNumbers(), QList<qint32>{Prot_ExpNak});
    EXPECT_TRUE(result & SendNakExpired);
    EXPECT_TRUE(IsSendFailed(result));
}

TEST_F(ProtClassTest, NakThenAckDeliversTheRepeatedFrame)
{
    configure(QStringLiteral("STD"), QStringLiteral("CKS_XOR"));
    init();
    rig.peer.answer(QString(), NAK, 20, 1);
    rig.peer.answer(QString(), ACK, 20, 1);
    qint32 result = 0;
    EXPECT_TRUE(prot.Send(QStringLiteral("AB"), result));
    ASSERT_EQ(rig.transport.written.size(), 2);
    EXPECT_EQ(rig.transport.written[0], rig.transport.written[1]);
    EXPECT_EQ(result, 0);
}

TEST_F(ProtClassTest, TransportFailureEndsTheSendAtOnce)
{
    configure(QStringLiteral("STD"), QStringLiteral("CKS_XOR"));
    init();
    rig.transport.failSends = true;
    qint32 result = 0;
    const qint64 start = loop.monotonicMs();
    EXPECT_FALSE(prot.Send(QStringLiteral("AB"), result));
    EXPECT_EQ(loop.monotonicMs(), start);
    EXPECT_EQ(rig.sink.sent.size(), 1u);
    EXPECT_EQ(rig.sink.errorNumbers(), QList<qint32>{Prot_ExpEnq});
    EXPECT_EQ(result, SendCommFailed | SendEnqExpired);
}

TEST_F(ProtClassTest, LongReplyTimeOutWaitsItsFullTime)
{
    configure(QStringLiteral("STD"), QStringLiteral("CKS_XOR"));
    setFraming(QStringLiteral("ReplyTimeOut"), QStringLiteral("15000"));
    init();
    EXPECT_EQ(prot.ReplyTimeOut(), 15);
    rig.peer.answer(QString(), ACK, 12000, 1);
    qint32 result = 0;
    EXPECT_TRUE(prot.Send(QStringLiteral("AB"), result));
    EXPECT_EQ(rig.transport.written.size(), 1);
}

TEST_F(ProtClassTest, ReplyTimeOutSettings)
{
    configure(QStringLiteral("STD"), QStringLiteral("N"));
    setFraming(QStringLiteral("ReplyTimeOut"), QStringLiteral("500"));
    init();
    EXPECT_EQ(prot.ReplyTimeOut(), 5);
    rig.settings.set(GetCommPath(rig.col), QStringLiteral("Layer1"), QStringLiteral("WCFClient"));
    ASSERT_TRUE(prot.Init(rig.col));
    EXPECT_EQ(prot.ReplyTimeOut(), 7);
}

// The setting is numeric text in milliseconds, kept as whole seconds with
// the fraction dropped; only a value that gives 0 takes the default (5 s
// for STD), a negative one stays.
TEST_F(ProtClassTest, TheReplyTimeOutIsNumericTextCutToWholeSeconds)
{
    const std::pair<const char *, int> cases[] = {
        {"3000.5", 3}, {"-5000", -5}, {"2999", 2}, {"1e4", 10}, {" 8000 ", 8},
        {"-999", 5},   {"999.9", 5},  {"0", 5},    {"x", 5},    {"", 5},
    };
    for (const auto &[ms, seconds] : cases) {
        SCOPED_TRACE(ms);
        configure(QStringLiteral("STD"), QStringLiteral("N"));
        setFraming(QStringLiteral("ReplyTimeOut"), QString::fromLatin1(ms));
        init();
        EXPECT_EQ(prot.ReplyTimeOut(), seconds);
    }
}

// The reply time-out is answered in 16-bit whole seconds, the fraction
// dropped: a setting that gives more than 32767 s fails Init with the
// overflow error instead of being held at the largest value.
TEST_F(ProtClassTest, AReplyTimeOutBeyondSixteenBitsFailsInit)
{
    const struct
    {
        const char *ms;
        int seconds; // 0: Init fails
    } cases[] = {{"32767999", 32767}, {"32768000", 0}, {"99999999999", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ms);
        configure(QStringLiteral("STD"), QStringLiteral("N"));
        setFraming(QStringLiteral("ReplyTimeOut"), QString::fromLatin1(c.ms));
        rig.attach(&prot);
        std::optional<RaisedError> failure;
        try {
            prot.Init(rig.col);
        } catch (const RaisedError &e) {
            failure = e;
        }
        if (c.seconds) {
            ASSERT_FALSE(failure);
            EXPECT_EQ(prot.ReplyTimeOut(), c.seconds);
            continue;
        }
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->number(), System_Overflow);
        EXPECT_EQ(failure->description(),
                  QStringLiteral("Overflow: ReplyTimeOut gives a reply time-out beyond 32767 seconds"));
    }
}

TEST_F(ProtClassTest, MissingRequiredSettingFailsInit)
{
    configure(QStringLiteral("STD"), QStringLiteral("N"));
    rig.settings.remove(rig.protPath(), QStringLiteral("MaxStackCount"));
    rig.attach(&prot);
    try {
        prot.Init(rig.col);
        FAIL() << "Init passed";
    } catch (const RaisedError &e) {
        EXPECT_EQ(e.number(), qint32(0x8004008Du));
        EXPECT_TRUE(e.description().contains(QStringLiteral("MaxStackCount")));
    }
}

TEST_F(ProtClassTest, GoodRecordIsQueuedBeforeItsAckAndReleasedAfter)
{
    configure(QStringLiteral("STD"), QStringLiteral("CKS_XOR"));
    init();
    std::vector<QString> order;
    rig.sink.onRecord = [&](const QString &data, bool lock) {
        order.push_back(QStringLiteral("rec:") + data + (lock ? u'+' : u'-'));
    };
    rig.transport.onWritten = [&](const QString &bytes) { order.push_back(QStringLiteral("out:") + HexOf(bytes)); };
    feed(prot.BuildFrame(QStringLiteral("KA|1")));
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("rec:KA|1+"), QStringLiteral("out:06"),
                                           QStringLiteral("rec:-")}));
    EXPECT_EQ(rig.sink.sent[0].resultIn & SendAckInReceive, SendAckInReceive);
}

TEST_F(ProtClassTest, WrongCheckGetsNakAndIsNotHandedUp)
{
    configure(QStringLiteral("STD"), QStringLiteral("CKS_XOR"));
    init();
    QString frame = prot.BuildFrame(QStringLiteral("AB"));
    frame.back() = QChar(0x7F);
    feed(frame);
    EXPECT_TRUE(rig.sink.received.empty());
    EXPECT_EQ(rig.transport.written, QStringList{NAK});
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_CheckSum);
    EXPECT_EQ(rig.sink.errors[0].descr,
              QStringLiteral("Invalid CheckSum Expected:\"") + QChar(0) + QStringLiteral("\"/Received:\"")
                  + QChar(0x7F) + QStringLiteral("\""));
}

TEST_F(ProtClassTest, RecordsAreTheSameForEverySplitOfTheBytes)
{
    struct Case
    {
        const char *layer2;
        const char *checkSum;
    };
    const QStringList datas = {QStringLiteral("GI|RN101|G#17"), QStringLiteral("x") + DLE + QStringLiteral("y"),
                               DLE + ETX, QString(), QStringLiteral("LS|DA260101|")};
    for (const Case c : {Case{"STD", "CKS_XOR"}, Case{"ISO", "CKS_CRCT"}, Case{"ISOA", "LRC"},
                         Case{"VXCV24", "VXCCS"}, Case{"N", "CKS_AXOR"}, Case{"STD", "N"}}) {
        SCOPED_TRACE(c.layer2);
        FramingRig rig2;
        ProtClass framing;
        ConfigureRig(rig2, QString::fromUtf8(c.layer2), QString::fromUtf8(c.checkSum));
        rig2.attach(&framing);
        ASSERT_TRUE(framing.Init(rig2.col));
        const bool dleSafe = QString::fromUtf8(c.layer2).startsWith(QStringLiteral("ISO"));
        QStringList expected;
        QString stream;
        for (const QString &d : datas) {
            if (!dleSafe && (d.contains(DLE) || d.contains(ETX)))
                continue;
            expected << d;
            stream += framing.BuildFrame(d);
        }
        auto recordsOf = [&](const QList<qsizetype> &cuts) {
            rig2.sink.received.clear();
            qsizetype from = 0;
            for (qsizetype cut : cuts) {
                framing.Received(stream.mid(from, cut - from));
                from = cut;
            }
            framing.Received(stream.mid(from));
            loop.advance(1);
            QStringList out;
            for (const auto &r : rig2.sink.received)
                if (r.lock)
                    out << r.data;
            return out;
        };
        EXPECT_EQ(recordsOf({}), expected);
        for (qsizetype cut = 1; cut < stream.size(); ++cut)
            ASSERT_EQ(recordsOf({cut}), expected) << "cut at " << cut;
        QList<qsizetype> everyByte;
        for (qsizetype i = 1; i < stream.size(); ++i)
            everyByte << i;
        EXPECT_EQ(recordsOf(everyByte), expected);
        EXPECT_TRUE(rig2.sink.errors.empty());
    }
}

// A piece that is one whole record is read without the receive buffer; it
// must give exactly what the same bytes give character by character, also
// where they are not quite one record: an end inside the data or the check,
// a record at or past the longest length, a start that is also a control,
// a missing or an extra check character, noise in front.
TEST_F(ProtClassTest, OneRecordInOnePieceEqualsTheSameBytesByCharacter)
{
    const LineSettings std{"STD", "CKS_XOR", 6, {}};
    const LineSettings none{"N", "N", 6, {}};
    const LineSettings crc{"STD", "CKS_CRCT", 6, {}};
    const LineSettings vxc{"VXCV24", "VXCCS", 20, {}};
    const LineSettings ownChars{"N", "CKS_XOR", 20, {{"StxChar", "60,60"}, {"EtxChar", "62"}}};
    const LineSettings enqStart{"N", "N", 20, {{"EnqAckHandling", "Y"}, {"StxChar", "5"}}};
    struct Case
    {
        LineSettings settings;
        QString line;
    };
    const Case cases[] = {
        {std, STX + QStringLiteral("AB|1") + ETX + QStringLiteral("x")},
        {std, STX + QStringLiteral("ABCD") + ETX + QChar(u'A' ^ u'B' ^ u'C' ^ u'D' ^ 3)},
        {std, STX + QStringLiteral("ABCDEF") + ETX + QStringLiteral("x")},
        {std, STX + QStringLiteral("ABCDEFG") + ETX + QStringLiteral("x")},
        {std, STX + QStringLiteral("AB") + ETX + ETX},
        {std, STX + QStringLiteral("AB") + ETX + QStringLiteral("xy")},
        {std, STX + QStringLiteral("AB") + ETX},
        {std, STX + ETX + QStringLiteral("x")},
        {std, QStringLiteral("n") + STX + QStringLiteral("AB") + ETX + QStringLiteral("x")},
        {std, STX + STX + QStringLiteral("A") + ETX + QStringLiteral("x")},
        {none, STX + QStringLiteral("AB") + ETX},
        {none, STX + QStringLiteral("AB") + ETX + QStringLiteral("x")},
        {none, STX + ETX},
        {none, STX + QStringLiteral("ABCDEFG") + ETX},
        {crc, STX + QStringLiteral("AB") + ETX + QStringLiteral("x") + ETX},
        {crc, STX + QStringLiteral("AB") + ETX + ETX + QStringLiteral("x")},
        {vxc, SOH + QStringLiteral("PS|12") + ETX + QStringLiteral("0000") + EOT},
        {ownChars, QStringLiteral("<<AB>") + QChar(u'A' ^ u'B' ^ u'>')},
        {ownChars, QStringLiteral("<AB>x")},
        {enqStart, ENQ + QStringLiteral("AB") + ETX},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LineEvents(c.settings, c.line, false), LineEvents(c.settings, c.line, true))
            << c.settings.layer2 << " " << c.line.toStdString();
    // The one record read at once is handed up held and released.
    EXPECT_EQ(LineEvents(std, cases[1].line, false).mid(0, 2),
              QStringList({QStringLiteral("R:1:ABCD"), QStringLiteral("R:0:")}));
}

// Records go into the buffer in runs where nothing can end them; whatever
// the line carries (end characters among the check characters, records past
// the longest length, noise, controls), a line read at once must give what
// the same line read character by character gives.
TEST_F(ProtClassTest, LineReadAtOnceEqualsLineReadByCharacter)
{
    const QString alphabet = STX + ETX + ENQ + QStringLiteral("AB|1");
    std::uint32_t seed = 20261219;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    for (const char *checkSum : {"CKS_XOR", "N", "CKS_CRCT"}) {
        SCOPED_TRACE(checkSum);
        for (int round = 0; round < 40; ++round) {
            QString line;
            const int pieces = 1 + int(next() % 8);
            for (int k = 0; k < pieces; ++k) {
                QString data;
                const int length = int(next() % 16);
                for (int i = 0; i < length; ++i)
                    data += alphabet.at(qsizetype(next() % (alphabet.size() - 1)) + 1);
                line += (next() % 3) ? STX + data + ETX + alphabet.at(qsizetype(next() % alphabet.size())) : data;
            }
            const LineSettings settings{"STD", checkSum, 12, {}};
            const auto eventsOf = [&](bool byCharacter) { return LineEvents(settings, line, byCharacter); };
            EXPECT_EQ(eventsOf(false), eventsOf(true)) << line.toStdString();
        }
    }
}

TEST_F(ProtClassTest, IsoDoublesDleAndAnEscapedEndDoesNotEndTheRecord)
{
    configure(QStringLiteral("ISO"), QStringLiteral("LRC"));
    init();
    const QString data = QStringLiteral("A") + DLE + ETX + QStringLiteral("B");
    const QString frame = prot.BuildFrame(data);
    EXPECT_EQ(frame.left(6), DLE + STX + QStringLiteral("A") + DLE + DLE + ETX);
    EXPECT_TRUE(frame.endsWith(QStringLiteral("B") + DLE + ETX + prot.CheckChars(data)));
    feed(frame.left(6));
    EXPECT_TRUE(rig.sink.received.empty());
    feed(frame.mid(6));
    EXPECT_EQ(rig.sink.records(), QStringList{data});
}

TEST_F(ProtClassTest, NoiseBeforeARecordIsShownAndDropped)
{
    configure(QStringLiteral("ISO"), QStringLiteral("LRC"));
    init();
    // An odd count of noise characters must not take the record's DLE along.
    feed(QStringLiteral("xyz") + prot.BuildFrame(QStringLiteral("R1")));
    EXPECT_EQ(rig.sink.records(), QStringList{QStringLiteral("R1")});
    QStringList dropped;
    for (const auto &m : rig.sink.mon)
        if (m.type == MonRecSendRepeat)
            dropped << m.value.toString();
    EXPECT_EQ(dropped, QStringList{QStringLiteral("xyz (3 characters dropped)")});
}

// Line noise on every framing of this class is one monitor line per run
// with its count, however many pieces it came in; the record behind it is
// read. A DLE in the noise opens nothing on the DLE framings either.
TEST_F(ProtClassTest, LineNoiseIsOneMonitorLinePerRunWithItsCount)
{
    struct Case
    {
        const char *layer2;
        const char *checkSum;
    };
    QString noise;
    for (int i = 0; i < 1000; ++i)
        noise += QStringLiteral("line noise ") + DLE + QStringLiteral("!");
    for (const Case c : {Case{"STD", "CKS_XOR"}, Case{"N", "N"}, Case{"ISO", "LRC"}, Case{"ISOA", "LRC"},
                         Case{"VXCV24", "VXCCS"}, Case{"VXCTCP", "VXCCS"}}) {
        SCOPED_TRACE(c.layer2);
        FramingRig lineRig;
        ProtClass framing;
        ConfigureRig(lineRig, QString::fromUtf8(c.layer2), QString::fromUtf8(c.checkSum));
        lineRig.attach(&framing);
        ASSERT_TRUE(framing.Init(lineRig.col));
        lineRig.sink.mon.clear();
        for (qsizetype at = 0; at < noise.size(); at += 7)
            framing.Received(noise.mid(at, 7));
        framing.Received(framing.BuildFrame(QStringLiteral("R1")));
        loop.advance(1);
        EXPECT_EQ(lineRig.sink.records(), QStringList{QStringLiteral("R1")});
        ASSERT_GE(lineRig.sink.mon.size(), 2u);
        EXPECT_EQ(lineRig.sink.mon[0].type, MonRecSendRepeat);
        EXPECT_EQ(lineRig.sink.mon[0].value.toString(),
                  noise.left(64) + QStringLiteral("... (%1 characters dropped)").arg(noise.size()));
        EXPECT_NE(lineRig.sink.mon[1].type, MonRecSendRepeat);
        EXPECT_EQ(lineRig.sink.mon.size(), 2u);
        EXPECT_TRUE(lineRig.sink.errors.empty());
    }
}

// Noise and then silence: the run is shown once the line has been quiet for
// the receive time-out, or at the end of the piece without one.
TEST_F(ProtClassTest, NoiseBeforeSilenceIsShownWhenTheLineIsQuiet)
{
    configure(QStringLiteral("STD"), QStringLiteral("CKS_XOR"));
    init();
    feed(QStringLiteral("ab"));
    loop.advance(400);
    feed(QStringLiteral("c"));
    loop.advance(400);
    EXPECT_TRUE(rig.sink.mon.empty());
    loop.advance(200);
    ASSERT_EQ(rig.sink.mon.size(), 1u);
    EXPECT_EQ(rig.sink.mon[0].value.toString(), QStringLiteral("abc (3 characters dropped)"));
    EXPECT_TRUE(rig.sink.errors.empty());
    feed(QStringLiteral("d"));
    loop.advance(1000);
    ASSERT_EQ(rig.sink.mon.size(), 2u);
    EXPECT_EQ(rig.sink.mon[1].value.toString(), QStringLiteral("d"));

    ProtClass untimed;
    FramingRig untimedRig;
    ConfigureRig(untimedRig, QStringLiteral("STD"), QStringLiteral("CKS_XOR"), 0);
    untimedRig.attach(&untimed);
    ASSERT_TRUE(untimed.Init(untimedRig.col));
    untimedRig.sink.mon.clear();
    untimed.Received(QStringLiteral("xyz"));
    ASSERT_EQ(untimedRig.sink.mon.size(), 1u);
    EXPECT_EQ(untimedRig.sink.mon[0].value.toString(), QStringLiteral("xyz (3 characters dropped)"));
}

// The probe of a hostile line: ten megabytes of noise on STD.
TEST_F(ProtClassTest, TenMegabytesOfNoiseGiveAFewMonitorLines)
{
    configure(QStringLiteral("STD"), QStringLiteral("CKS_XOR"));
    init();
    QString noise(10 * 1024 * 1024, Qt::Uninitialized);
    std::uint32_t seed = 64;
    for (QChar &c : noise) {
        seed = seed * 1103515245u + 12345u;
        c = QChar(char16_t(0x20 + (seed >> 16) % 0xE0)); // no framing character among them
    }
    for (qsizetype at = 0; at < noise.size(); at += 4096)
        prot.Received(noise.mid(at, 4096));
    loop.advance(1000);
    EXPECT_LT(rig.sink.mon.size(), 100u);
    ASSERT_EQ(rig.sink.mon.size(), 1u);
    EXPECT_TRUE(
        rig.sink.mon[0].value.toString().endsWith(QStringLiteral("... (%1 characters dropped)").arg(noise.size())));
    feed(prot.BuildFrame(QStringLiteral("R1")));
    EXPECT_EQ(rig.sink.records(), QStringList{QStringLiteral("R1")});
}

TEST_F(ProtClassTest, EnquiryIsAnsweredByTheAgeOfTheLastRecord)
{
    configure(QStringLiteral("STD"), QStringLiteral("CKS_XOR"));
    init();
    feed(ENQ);
    feed(prot.BuildFrame(QStringLiteral("R")));
    loop.advance(3000);
    feed(ENQ);
    loop.advance(1000);
    feed(ENQ);
    EXPECT_EQ(rig.transport.written, (QStringList{NAK, ACK, ACK, NAK}));
}

TEST_F(ProtClassTest, PauseInsideARecordDropsItWithTimeOut)
{
    configure(QStringLiteral("STD"), QStringLiteral("CKS_XOR"));
    init();
    prot.Received(STX + QStringLiteral("AB"));
    loop.advance(499);
    prot.Received(QStringLiteral("C"));
    loop.advance(499);
    EXPECT_TRUE(rig.sink.errors.empty());
    loop.advance(1);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_TimeOut);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("RecBuffTimeOut[0.5sec.] in Data-$"));
    EXPECT_EQ(rig.sink.errors[0].source, QStringLiteral("ReadChar/moReadCharTimer_Timer"));
    feed(prot.BuildFrame(QStringLiteral("D")));
    EXPECT_EQ(rig.sink.records(), QStringList{QStringLiteral("D")});
}

TEST_F(ProtClassTest, UnfinishedRecordWithoutReceiveTimeOutDoesNotHangTheSend)
{
    configure(QStringLiteral("STD"), QStringLiteral("CKS_XOR"), 0);
    init();
    rig.peer.answer(prot.BuildFrame(QStringLiteral("AB")), ACK, 10, 1);
    feed(STX + QStringLiteral("half"));
    qint32 result = 0;
    EXPECT_TRUE(prot.Send(QStringLiteral("AB"), result));
    EXPECT_EQ(rig.sink.errorNumbers(), QList<qint32>{Prot_TimeOut});
    EXPECT_LE(loop.monotonicMs(), 6000);
}

TEST_F(ProtClassTest, SecondSendDuringTheHandshakeIsRefused)
{
    configure(QStringLiteral("STD"), QStringLiteral("CKS_XOR"));
    init();
    bool inner = true;
    qint32 innerResult = 0;
    rig.peer.answer(prot.BuildFrame(QStringLiteral("AB")), ACK, 100, 1);
    // A nested event tries to send while the first send waits.
    auto t = loop.createTimer();
    t->setTickHandler([&] {
        t->setEnabled(false);
        inner = prot.Send(QStringLiteral("CD"), innerResult);
    });
    t->setInterval(30);
    t->setEnabled(true);
    qint32 result = 0;
    EXPECT_TRUE(prot.Send(QStringLiteral("AB"), result));
    EXPECT_FALSE(inner);
    EXPECT_TRUE(innerResult & SendOtherError);
    EXPECT_EQ(rig.transport.written.size(), 1);
}

TEST_F(ProtClassTest, OverlongRecordIsDropped)
{
    configure(QStringLiteral("STD"), QStringLiteral("CKS_XOR"), 500, 5);
    init();
    feed(prot.BuildFrame(QStringLiteral("123456789")));
    EXPECT_TRUE(rig.sink.records().isEmpty());
    ASSERT_FALSE(rig.sink.errors.empty());
    EXPECT_EQ(rig.sink.errors[0].number, Prot_Frame);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("Record not terminated or too long"));
}

TEST_F(ProtClassTest, VxcTcpEmptyRecordsAndCheckField)
{
    configure(QStringLiteral("VXCTCP"), QStringLiteral("VXCCS"));
    init();
    const QString empty25 = QString(8, u' ') + u'0' + QString(16, u' ');
    const QString frame = prot.BuildFrame(empty25);
    EXPECT_EQ(frame.size(), 29);
    EXPECT_EQ(frame, SOH + empty25 + STX + ETX + EOT);
    const QString normal = prot.BuildFrame(QStringLiteral("PS|12"));
    EXPECT_EQ(normal.size(), 1 + 5 + 1 + 4 + 1);
    EXPECT_TRUE(normal.endsWith(EOT));
    for (QChar c : normal.mid(7, 4))
        EXPECT_TRUE(QStringLiteral("0123456789ABCDEF").contains(c));
    feed(frame + normal);
    EXPECT_EQ(rig.sink.records(), (QStringList{empty25, QStringLiteral("PS|12")}));
    qint32 result = 0;
    EXPECT_TRUE(prot.Send(QStringLiteral("PS|12"), result));
}

TEST_F(ProtClassTest, FramingNWithEnqAckAndWithEmptyCharacters)
{
    configure(QStringLiteral("N"), QStringLiteral("CKS_XOR"));
    setFraming(QStringLiteral("EnqAckHandling"), QStringLiteral("Y"));
    init();
    feed(ENQ);
    feed(prot.BuildFrame(QStringLiteral("R")));
    loop.advance(5000);
    feed(ENQ);
    EXPECT_EQ(rig.transport.written, (QStringList{ACK, ACK}));
    qint32 result = 0;
    const qint64 start = loop.monotonicMs();
    EXPECT_TRUE(prot.Send(QStringLiteral("AB"), result));
    EXPECT_EQ(loop.monotonicMs(), start);

    setFraming(QStringLiteral("EnqAckHandling"), QStringLiteral("N"));
    setFraming(QStringLiteral("StxChar"), QString());
    setFraming(QStringLiteral("EtxChar"), QString());
    setFraming(QStringLiteral("SohId"), QString());
    ASSERT_TRUE(prot.Init(rig.col));
    EXPECT_EQ(prot.BuildFrame(QStringLiteral("AB")), QStringLiteral("AB") + Bytes({0x03}));
    rig.sink.received.clear();
    feed(prot.BuildFrame(QStringLiteral("AB")));
    EXPECT_EQ(rig.sink.records(), QStringList{QStringLiteral("AB")});
}

TEST_F(ProtClassTest, FramingNHeaderAndOwnCharacters)
{
    configure(QStringLiteral("N"), QStringLiteral("N"));
    setFraming(QStringLiteral("SohId"), QStringLiteral("ID7"));
    setFraming(QStringLiteral("StxChar"), QStringLiteral("2, 60"));
    setFraming(QStringLiteral("EtxChar"), QStringLiteral("62,300"));
    init();
    EXPECT_EQ(prot.BuildFrame(QStringLiteral("x")), SOH + QStringLiteral("ID7") + STX + QStringLiteral("<x"));
}

TEST_F(ProtClassTest, EmptySendWritesNothing)
{
    configure(QStringLiteral("STD"), QStringLiteral("CKS_XOR"));
    init();
    qint32 result = 0;
    EXPECT_TRUE(prot.Send(QString(), result));
    EXPECT_TRUE(rig.sink.sent.empty());
}

TEST_F(ProtClassTest, StopRequestEndsTheHandshakeWait)
{
    configure(QStringLiteral("STD"), QStringLiteral("CKS_XOR"));
    init();
    qint32 stop = 0;
    SetStartStopReqHook([&] { return stop; });
    auto t = loop.createTimer();
    t->setTickHandler([&] { stop = 1; });
    t->setInterval(1200);
    t->setEnabled(true);
    qint32 result = 0;
    EXPECT_FALSE(prot.Send(QStringLiteral("AB"), result));
    SetStartStopReqHook({});
    EXPECT_LT(loop.monotonicMs(), 1300);
    EXPECT_EQ(rig.transport.written.size(), 1);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_Global);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("Error ShutDown while sending: \"AB\""));
    EXPECT_TRUE(IsSendFailed(result));
}

TEST_F(ProtClassTest, ReleasedDuringItsWaitTheLayerStopsAndGoes)
{
    auto *framing = new ProtClass;
    QPointer<ProtClass> alive(framing);
    configure(QStringLiteral("STD"), QStringLiteral("CKS_XOR"));
    rig.attach(framing);
    ASSERT_TRUE(framing->Init(rig.col));
    auto t = loop.createTimer();
    t->setTickHandler([&] {
        t->setEnabled(false);
        framing->release();
    });
    t->setInterval(700);
    t->setEnabled(true);
    qint32 result = 0;
    EXPECT_FALSE(framing->Send(QStringLiteral("AB"), result));
    EXPECT_LT(loop.monotonicMs(), 800);
    EXPECT_TRUE(alive);
    rig.framing = nullptr;
    loop.advance(1);
    EXPECT_FALSE(alive);
}

TEST_F(ProtClassTest, MaskedMonitorLineCarriesFrameAndData)
{
    configure(QStringLiteral("STD"), QStringLiteral("CKS_XOR"));
    rig.col.set(QStringLiteral("MonMask"), 3);
    init();
    const QString frame = prot.BuildFrame(QStringLiteral("CC|4111"));
    feed(frame);
    ASSERT_FALSE(rig.sink.mon.empty());
    const Variant line = rig.sink.mon[0].value;
    ASSERT_TRUE(line.isArray());
    EXPECT_EQ(line.elements()[0].toString(), frame);
    EXPECT_EQ(line.elements()[1].toString(), QStringLiteral("CC|4111"));
}

TEST_F(ProtClassTest, RecordArrivingWhileTheAckIsPendingIsRefused)
{
    configure(QStringLiteral("STD"), QStringLiteral("CKS_XOR"));
    init();
    const QString second = prot.BuildFrame(QStringLiteral("second"));
    rig.sink.onRecord = [&](const QString &data, bool lock) {
        if (lock && data == QStringLiteral("first"))
            prot.Received(second);
    };
    feed(prot.BuildFrame(QStringLiteral("first")));
    EXPECT_EQ(rig.sink.records(), QStringList{QStringLiteral("first")});
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_Global);
    EXPECT_EQ(rig.sink.errors[0].descr,
              QStringLiteral("Internal stack overflow while sending ACK, record ignored."));
    EXPECT_EQ(rig.transport.written, QStringList{ACK});
}

TEST_F(ProtClassTest, OwnerErrorReleasesItsQueueAndIsReported)
{
    configure(QStringLiteral("STD"), QStringLiteral("CKS_XOR"));
    init();
    rig.sink.onRecord = [](const QString &data, bool) {
        if (!data.isEmpty())
            throw RaisedError(Prot_Global, QStringLiteral("Owner/"), QStringLiteral("busy"));
    };
    feed(prot.BuildFrame(QStringLiteral("R")));
    ASSERT_EQ(rig.sink.received.size(), 2u);
    EXPECT_TRUE(rig.sink.received[1].data.isEmpty());
    EXPECT_FALSE(rig.sink.received[1].lock);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].source, QStringLiteral("ProtClass/ReadRec/Owner/"));
    // The layer goes on: the next record gets through with its ACK.
    rig.sink.onRecord = nullptr;
    feed(prot.BuildFrame(QStringLiteral("S")));
    EXPECT_EQ(rig.transport.written.last(), ACK);
}
