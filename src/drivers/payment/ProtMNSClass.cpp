// The MNS framing.
#include "drivers/payment/ProtMNSClass.h"

#include "core/CodePage.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "layers/LayerSettings.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

const QString kClass = QStringLiteral("ProtMNSClass");
const QString kOwnSource = QStringLiteral("LLC_MNS/");
constexpr quint8 MarkerByte = 0xF1;

QChar marker()
{
    return CharOfByte(MarkerByte);
}

} // namespace

ProtMNSClass::ProtMNSClass(QObject *parent) : ProtBlockClass(parent)
{
    m_maxDepth = 30;
}

ProtMNSClass::~ProtMNSClass() = default;

bool ProtMNSClass::Init(ObjPropertyCol &poComm)
{
    const QString initSource = kClass + QStringLiteral("/Init/");
    m_col = &poComm;
    const QString prot = LayerProtPath(poComm);
    m_readCharTimer = FramingTimer(poComm, QStringLiteral("Prot"), this, initSource, [this] { moReadCharTimer_Timer(); });
    // Each is a 32-bit setting: one beyond fails Init with the overflow error.
    m_recBuffMs = FramingWhole32(prot, QStringLiteral("RecBuffTimeOut"));
    m_maxRecLen = FramingWhole32(prot, QStringLiteral("RecMaxLength"));
    m_posInterfaceId = FramingWhole32(prot + QStringLiteral("/LLC_MNS"), QStringLiteral("MNS_POS_Interface_ID"));
    m_maxDepth = FramingWhole32(prot, QStringLiteral("MaxStackCount"));
    m_buffer.clear();
    m_inRecord = false;
    m_depth = 0;
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init ProtMNSClass-->done"));
    return true;
}

QString ProtMNSClass::Number(qint64 value)
{
    const quint32 low = quint32(value) & 0x7FFFFFFFu;
    quint8 first = quint8(low >> 24);
    if (value < 0)
        first += 128;
    QString four;
    four.append(CharOfByte(first));
    four.append(CharOfByte(quint8(low >> 16)));
    four.append(CharOfByte(quint8(low >> 8)));
    four.append(CharOfByte(quint8(low)));
    return four;
}

qint64 ProtMNSClass::ReadNumber(const QString &four)
{
    if (four.size() < 4 || ByteOfChar(four.at(0)) >= 128)
        return 0;
    return qint64(ByteOfChar(four.at(0))) * 16777216 + qint64(ByteOfChar(four.at(1))) * 65536
           + qint64(ByteOfChar(four.at(2))) * 256 + qint64(ByteOfChar(four.at(3)));
}

QString ProtMNSClass::Header(qsizetype length, qint32 posInterfaceId)
{
    const QChar mark = marker();
    return QString(3, mark) + CharOfByte(8) + Number(16 + length) + Number(posInterfaceId) + Number(0) + Number(1)
           + Number(length);
}

void ProtMNSClass::Received(const QString &psBuffer)
{
    FeedReceived(psBuffer);
}

void ProtMNSClass::ReadChar(QChar psChar)
{
    try {
        StopFramingTimer(m_readCharTimer);
        m_buffer.append(psChar);
        if (!m_inRecord) {
            // Hunting: only the marker begins a frame; anything else is
            // line noise, dropped at once.
            const QString mark(3, marker());
            if (m_buffer.at(0) != mark.at(0) || (m_buffer.size() >= 3 && !m_buffer.startsWith(mark))) {
                DropNoise(m_buffer);
                m_buffer.clear();
                return;
            }
            if (m_buffer.size() >= 3)
                m_inRecord = true;
            RestartFramingTimer(m_readCharTimer, m_recBuffMs);
            return;
        }
        if (m_buffer.size() > m_maxRecLen)
            DropOverlongRecord(m_buffer, kOwnSource);
        if (m_buffer.size() >= HeaderLength) {
            const qint64 n = ReadNumber(m_buffer.mid(20, 4));
            if (m_buffer.size() >= HeaderLength + n) {
                const QString frame = m_buffer;
                const QString record = frame.mid(HeaderLength, n);
                m_buffer.clear();
                m_inRecord = false;
                OnMonDisplay(MonRecSend, FrameMonValue(*m_col, frame, record));
                DeliverUnheld(record);
                return;
            }
        }
        RestartFramingTimer(m_readCharTimer, m_recBuffMs);
    } catch (const RaisedError &e) {
        OnError(e.number(), kClass + QStringLiteral("/ReadChar/") + e.source(), e.description());
    }
}

void ProtMNSClass::moReadCharTimer_Timer()
{
    BusyScope busy(this);
    DropTimedOutRecordMs(m_recBuffMs);
}

bool ProtMNSClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    BusyScope busy(this);
    if (Buffer.isEmpty())
        return true;
    try {
        // A frame being received ends at its length or its read time-out.
        WaitForFreeLine(
            *this, [this] { return m_inRecord; }, 25, ShownRecord(m_col, m_maskDecision, Buffer, psMonBuffer),
            kOwnSource,
            m_recBuffMs > 0 ? std::function<void()>() : [this] { moReadCharTimer_Timer(); });
        const QString header = Header(Buffer.size(), m_posInterfaceId);
        const QString frame = header + Buffer;
        OnSend(frame, piResult, HasValue(Variant(psMonBuffer)) ? header + psMonBuffer : frame);
        return true;
    } catch (const RaisedError &e) {
        ReportSendError(*this, kClass, e, piResult);
        return false;
    }
}

} // namespace qor
