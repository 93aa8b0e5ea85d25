// Helpers of the block-framing tests: a rig on virtual time with the general
// settings of a framing written in, and byte tables of what went on the line.
#pragma once

#include "support/LayerTestKit.h"
#include "support/Printers.h"
#include "support/VirtualTime.h"

#include "core/EventLoop.h"
#include "core/RaisedError.h"
#include "core/Timer.h"
#include "layers/ProtMainClass.h"
#include "layers/SendResult.h"

#include "core/QorErrorModule.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <optional>
#include <utility>
#include <vector>

namespace qortest {

using Setting = std::pair<const char *, const char *>;

// The general settings of a framing: its name, the keys of the object's
// framing node and those of the framing's own node.
struct FramingDefaults
{
    const char *layer2;
    std::vector<Setting> prot;
    std::vector<Setting> own;
};

// The general defaults, with the block check of the byte tables.
inline FramingDefaults BmpDefaults()
{
    return {"LLC_BMP",
            {{"CheckSum", "LRC"}, {"RecBuffTimeOut", "500"}, {"RecMaxLength", "64000"}, {"MaxStackCount", "32"}},
            {{"BMP_MinimumLengthForChecksum", "0"}, {"BMP_UseETXforChecksum", "Y"},
             {"BMP_UseSTXforChecksum", "N"}, {"BMP_CheckSumPos", "0"}, {"BMP_IgnoreChecksum", "N"},
             {"BMP_IgnoreENQWhileSending", "N"}, {"BMP_SendENQ", "1"}, {"BMP_SendLeadingZero", "0"},
             {"BMP_SendTrailingZero", "0"}, {"BMP_AnswerENQWithNAK", "0"}, {"BMP_StartRetriesWithENQ", "0"},
             {"BMP_IgnoreNAKs", "N"}, {"LLC_ENQTimeOut", "3000"}, {"LLC_ACKTimeOut", "3000"},
             {"LLC_DataTimeOut", "8000"}, {"LLC_ENQRetries", "4"}, {"BMP_AddDLEtoCtrlChars", "N"},
             {"BMP_SupportEmbeddedACK", "N"}, {"BMP_SupportACKsInRecord", "0"}, {"BMP_ACKAnswerDelay", "0"},
             {"BMP_PostACKDelay", "0"}, {"BMP_STXSelector", "0"}, {"BMP_ETXSelector", "0"},
             {"LLC_SendRetries", "3"}}};
}

inline FramingDefaults BscDefaults()
{
    return {"LLC_BSC",
            {{"CheckSum", "LRC"}, {"RecBuffTimeOut", "500"}, {"RecMaxLength", "64000"}, {"MaxStackCount", "32"}},
            {{"LLC_AlternatingACK", "N"}, {"LLC_MasterSlave", "S"}, {"LLC_ENQTimeOut", "5000"},
             {"LLC_ACKTimeOut", "5000"}, {"LLC_DataTimeOut", "10000"}, {"LLC_ENQRetries", "3"},
             {"BSC_SyncCharacterList", ""}}};
}

inline FramingDefaults FdxDefaults()
{
    return {"LLC_FDX",
            {{"CheckSum", "LRC"}, {"RecBuffTimeOut", "500"}, {"RecMaxLength", "64000"}, {"MaxStackCount", "32"}},
            {{"LLC_ACKTimeOut", "3000"}, {"LLC_ENQTimeOut", "3000"}, {"LLC_ACKValidity", "4000"},
             {"LLC_XONTimeout", "10000"}, {"LLC_ENQRetries", "3"}, {"LLC_SendRetries", "3"},
             {"FDX_PostACKDelay", "0"}}};
}

inline FramingDefaults HdxDefaults()
{
    return {"LLC_HDX",
            {{"CheckSum", "CKS_XOR"}, {"RecBuffTimeOut", "500"}, {"RecMaxLength", "64000"},
             {"MaxStackCount", "32"}},
            {{"HDX_CheckSumPos", "0"}, {"HDX_IgnoreChecksum", "N"}, {"LLC_ACK_Mode", "1"},
             {"HDX_AnswerENQWithNAK", "1"}, {"HDX_StartRetriesWithENQ", "1"}, {"LLC_ENQTimeOut", "5000"},
             {"LLC_ENQRetries", "3"}}};
}

inline FramingDefaults BlkDefaults()
{
    return {"LLC_BLK",
            {{"CheckSum", "CKS_XOR"}, {"RecBuffTimeOut", "500"}, {"RecMaxLength", "64000"},
             {"MaxStackCount", "32"}},
            {{"BLK_CheckSumPos", "0"}, {"BLK_IgnoreChecksum", "N"}, {"BLK_SendStartCharacter", "4"},
             {"BLK_SendStopCharacter", "4"}, {"BLK_ReceiveStartCharacter", "4"},
             {"BLK_ReceiveStopCharacter", "4"}, {"BLK_Remove_STX", "0"}, {"BLK_InitialDelay", "0"},
             {"BLK_InterbyteDelay", "0"}, {"BLK_ReceiveOnTimeout", "N"}, {"BLK_AllowEmptyRecords", "N"}}};
}

// The NKT defaults with the polling ENQ off, so that only the tests of
// polling see it.
inline FramingDefaults NktDefaults()
{
    return {"LLC_NKT",
            {{"CheckSum", "CKS_NONE"}, {"RecBuffTimeOut", "500"}, {"RecMaxLength", "64000"}, {"MaxStackCount", "32"}},
            {{"NKT_IgnoreChecksum", "N"},
             {"NKT_PollingTimeout", "0"},
             {"LLC_SendRetries", "3"},
             {"LLC_ACKTimeOut", "3000"},
             {"NKT_SendENQ", "0"},
             {"LLC_ENQRetries", "3"},
             {"LLC_ENQTimeOut", "3000"},
             {"NKT_Use_EOT_like_ACK", "0"}}};
}

// The JIS framing with the settings of the N2S type.
inline FramingDefaults JisN2sDefaults()
{
    return {"LLC_JIS",
            {{"CheckSum", "CKS_XOR"}, {"RecBuffTimeOut", "35000"}, {"RecMaxLength", "64000"}, {"MaxStackCount", "32"}},
            {{"JIS_ENQ_String", "48;32;5"},
             {"JIS_Record_Header", "48;32;15"},
             {"JIS_AnswerRVIWithEOT", "N"},
             {"JIS_CheckForTrailingENQs", "Y"},
             {"JIS_IncomingRecord_RemoveHeader", "0"},
             {"LLC_ENQTimeOut", "5000"},
             {"LLC_ENQRetries", "60"}}};
}

// Control characters of the byte tables, and "ABC" framed as STX, data, ETX
// and the XOR of data and ETX (the LRC and CKS_XOR check of most tables).
inline const QString ENQ = Bytes({0x05}), ACK = Bytes({0x06}), NAK = Bytes({0x15}), EOT = Bytes({0x04});
inline const QString ACK0 = Bytes({0x10, '0'}), ACK1 = Bytes({0x10, '1'});
inline const QString FrameABC = Bytes({0x02, 'A', 'B', 'C', 0x03, 0x43});

// Splits of a byte string into pieces: sizes cycle until the string ends.
inline QStringList SplitBytes(const QString &bytes, const std::vector<int> &sizes)
{
    QStringList out;
    qsizetype at = 0;
    for (size_t i = 0; at < bytes.size(); ++i) {
        const int size = sizes.empty() ? int(bytes.size()) : qMax(1, sizes[i % sizes.size()]);
        out << bytes.mid(at, size);
        at += size;
    }
    return out;
}

// A line that hands received bytes to the framing as a serial port or a
// socket does: bytes arriving while the framing is still inside the
// receive call that handed over the last ones wait until it returns.
class NonReentrantLine
{
public:
    explicit NonReentrantLine(qor::ProtMainClass &layer) : m_layer(layer) {}
    void arrive(const QString &bytes)
    {
        m_pending += bytes;
        if (m_inside)
            return;
        m_inside = true;
        while (!m_pending.isEmpty()) {
            const QString piece = m_pending;
            m_pending.clear();
            m_layer.Received(piece);
        }
        m_inside = false;
    }

private:
    qor::ProtMainClass &m_layer;
    QString m_pending;
    bool m_inside = false;
};

// A framing rig whose settings start from a table of general defaults: PROT
// keys under the object's framing node, the others under the framing's node.
class FramingFixture : public VirtualTimeTest
{
protected:
    void useDefaults(const FramingDefaults &defaults)
    {
        m_defaults = defaults;
        m_layer2 = QString::fromLatin1(defaults.layer2);
        for (const auto &[k, v] : defaults.prot)
            rig.setProt(QString::fromLatin1(k), QString::fromLatin1(v));
        for (const auto &[k, v] : defaults.own)
            rig.setFraming(m_layer2, QString::fromLatin1(k), QString::fromLatin1(v));
    }
    void set(const char *key, const QString &value) { rig.setFraming(m_layer2, QString::fromLatin1(key), value); }
    void setProt(const char *key, const QString &value) { rig.setProt(QString::fromLatin1(key), value); }

    // The written bytes as hex, one entry per write.
    QStringList writtenHex() const
    {
        QStringList out;
        for (const QString &w : rig.transport.written)
            out << HexOf(w);
        return out;
    }
    QStringList descriptions() const
    {
        QStringList out;
        for (const ErrorLine &e : rig.sink.errors)
            out << e.descr;
        return out;
    }
    // Runs fn from the loop after ms, for a call made while a Send waits.
    void at(int ms, std::function<void()> fn)
    {
        auto timer = qor::EventLoop::current().createTimer();
        qor::Timer *raw = timer.get();
        raw->setTickHandler([raw, fn] {
            raw->setEnabled(false);
            fn();
        });
        raw->setInterval(ms);
        raw->setEnabled(true);
        m_timers.push_back(std::move(timer));
    }
    qint64 now() const { return loop.monotonicMs(); }
    // Two exchanges of the device (bid, record, EOT, the second bid 0.5 s
    // after the first EOT) on a line that hands over no bytes inside its
    // receive call: each bid and record is answered in turn with answers,
    // each within a polling step of its cause, and each record is handed
    // over held and released with its EOT.
    void ExpectNextBidAcceptedAtOnce(qor::ProtMainClass &layer, const QStringList &answers)
    {
        NonReentrantLine line(layer);
        std::vector<std::pair<qint64, QString>> written;
        rig.transport.onWritten = [&](const QString &bytes) { written.push_back({now(), bytes}); };
        const QString frameXY = Bytes({0x02, 'X', 'Y', 0x03, 'X' ^ 'Y' ^ 0x03});
        const std::pair<int, QString> device[] = {
            {10, ENQ}, {30, FrameABC}, {50, EOT}, {550, ENQ}, {570, frameXY}, {590, EOT},
        };
        for (const auto &[ms, bytes] : device)
            at(ms, [&line, bytes] { line.arrive(bytes); });
        loop.advance(1000);
        rig.transport.onWritten = {};
        ASSERT_EQ(written.size(), size_t(answers.size()));
        for (size_t i = 0; i < written.size(); ++i)
            EXPECT_EQ(written[i].second, answers[qsizetype(i)]) << i;
        EXPECT_LT(written[2].first, 600);
        EXPECT_LT(written[3].first, 620);
        ASSERT_EQ(rig.sink.received.size(), 4u);
        EXPECT_EQ(rig.sink.records(), QStringList({"ABC", "XY"}));
        EXPECT_TRUE(rig.sink.received[0].lock);
        EXPECT_TRUE(rig.sink.received[1].data.isEmpty());
        EXPECT_FALSE(rig.sink.received[1].lock);
        EXPECT_TRUE(rig.sink.received[2].lock);
        EXPECT_TRUE(rig.sink.errors.empty());
    }
    // Clears what was received and written, then hands line to the layer in
    // pieces of the sizes, letting stepMs pass after each piece.
    template <typename Layer>
    void FeedInPieces(Layer &layer, const QString &line, const std::vector<int> &sizes, int stepMs = 0)
    {
        rig.sink.received.clear();
        rig.transport.written.clear();
        for (const QString &piece : SplitBytes(line, sizes)) {
            layer.Received(piece);
            if (stepMs > 0)
                loop.advance(stepMs);
        }
    }
    // Sends "ABC" while a second Send of "XYZ" is entered from the first
    // one's wait after ms: the first goes through, the second is refused
    // with SendOtherError. What went on the line is left to the caller.
    template <typename Layer>
    void SendWithSecondSendAt(Layer &layer, int ms)
    {
        qint32 second = 0;
        bool secondOk = true;
        at(ms, [&] { secondOk = layer.Send(QStringLiteral("XYZ"), second); });
        qint32 result = 0;
        EXPECT_TRUE(layer.Send(QStringLiteral("ABC"), result));
        EXPECT_FALSE(secondOk);
        EXPECT_EQ(second, qor::SendOtherError);
    }

    FramingRig rig;

    // One whole-number setting at a value just inside or just beyond the
    // width Init converts it to: bits 0 when Init goes through, else the
    // width whose overflow error, naming the setting, fails Init.
    struct SettingEdge
    {
        const char *key;
        const char *value;
        int bits;
        bool prot = false;
    };
    // Runs Init on a fresh Layer for each edge, the other settings at their
    // defaults; the layer under test is attached again afterwards.
    template <typename Layer>
    void expectSettingEdges(std::initializer_list<SettingEdge> edges, qor::ProtMainClass *restore = nullptr)
    {
        expectSettingEdges(edges, [] { return std::unique_ptr<qor::ProtMainClass>(new Layer); }, restore);
    }
    void expectSettingEdges(std::initializer_list<SettingEdge> edges,
                            const std::function<std::unique_ptr<qor::ProtMainClass>()> &make,
                            qor::ProtMainClass *restore)
    {
        for (const SettingEdge &edge : edges) {
            SCOPED_TRACE(std::string(edge.key) + "=" + edge.value);
            const QString value = QString::fromLatin1(edge.value);
            edge.prot ? setProt(edge.key, value) : set(edge.key, value);
            const std::unique_ptr<qor::ProtMainClass> fresh = make();
            rig.attach(fresh.get());
            std::optional<qor::RaisedError> failure;
            try {
                fresh->Init(rig.col);
            } catch (const qor::RaisedError &e) {
                failure = e;
            }
            restoreDefault(edge.key, edge.prot);
            if (edge.bits == 0) {
                EXPECT_FALSE(failure) << (failure ? failure->description().toStdString() : std::string());
                continue;
            }
            EXPECT_TRUE(failure);
            if (!failure)
                continue;
            EXPECT_EQ(failure->number(), qor::System_Overflow);
            EXPECT_EQ(failure->description(), QStringLiteral("Overflow: %1 is beyond the %2-bit range")
                                                  .arg(QString::fromLatin1(edge.key))
                                                  .arg(edge.bits));
        }
        rig.framing = nullptr;
        if (restore)
            rig.attach(restore);
    }

private:
    void restoreDefault(const char *key, bool prot)
    {
        for (const auto &[k, v] : prot ? m_defaults.prot : m_defaults.own) {
            if (std::string_view(k) == key)
                prot ? setProt(key, QString::fromLatin1(v)) : set(key, QString::fromLatin1(v));
        }
    }
    FramingDefaults m_defaults;
    QString m_layer2;
    std::vector<std::unique_ptr<qor::Timer>> m_timers;
};

// A rig around one framing of the given class.
template <typename Layer>
class LayerFixture : public FramingFixture
{
protected:
    void init()
    {
        rig.attach(&layer);
        ASSERT_TRUE(layer.Init(rig.col));
    }
    Layer layer;
};

// The error the layer's Init raises; nothing when Init goes through.
inline std::optional<qor::RaisedError> InitFailure(qor::ProtMainClass &layer, qor::ObjPropertyCol &col)
{
    try {
        layer.Init(col);
    } catch (const qor::RaisedError &e) {
        return e;
    }
    return std::nullopt;
}

// The splits every framing passes: whole, byte by byte, and uneven pieces.
inline const std::vector<std::vector<int>> &SplitTable()
{
    static const std::vector<std::vector<int>> table = {{}, {1}, {2}, {3, 1}, {1, 4, 2}, {5}};
    return table;
}

} // namespace qortest
