// The FDX framing: receiving, checking, delivering and acknowledging records,
// flow control, and the send with its ENQ polling and repetitions.
#include "layers/ProtFDXClass.h"

#include "core/ValueTests.h"
#include "core/Checksum.h"
#include "core/DateTimeFormat.h"
#include "core/TimerControl.h"
#include "layers/FramingSupport.h"
#include "layers/LayerSettings.h"
#include "layers/SendResult.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace qor {

namespace {
const QString kClass = QStringLiteral("ProtFDXClass");
const QString kOwnSource = QStringLiteral("LLC_FDX/");
} // namespace

ProtFDXClass::ProtFDXClass(QObject *parent) : ProtBlockClass(parent)
{
    useDeferredReadChar();
}

ProtFDXClass::~ProtFDXClass() = default;

bool ProtFDXClass::Init(ObjPropertyCol &poComm)
{
    const QString initSource = kClass + QStringLiteral("/Init/");
    const FramingBasics basics = BeginInit(poComm, QStringLiteral("Prot"), initSource);
    const QString fdx = LayerProtPath(poComm) + QStringLiteral("/LLC_FDX");
    m_readCharTimeOut = basics.readCharMs / 1000.0;
    m_ackTimeOut = FramingWhole(fdx, QStringLiteral("LLC_ACKTimeOut")) / 1000.0;
    m_enqTimeOut = FramingWhole(fdx, QStringLiteral("LLC_ENQTimeOut")) / 1000.0;
    m_ackValidity = FramingWhole(fdx, QStringLiteral("LLC_ACKValidity")) / 1000.0;
    m_xonMs = qMax<qint32>(0, FramingWhole32(fdx, QStringLiteral("LLC_XONTimeout")));
    // Both counts are 16-bit, their sign the unlimited flag: one beyond that
    // width, or -32768 without an absolute value there, fails Init.
    const qint16 enqRetries = FramingWhole16(fdx, QStringLiteral("LLC_ENQRetries"));
    m_enqRetries = SettingAbs16(enqRetries, QStringLiteral("LLC_ENQRetries"));
    m_enqUnlimited = enqRetries < 0;
    const qint16 sendRetries = FramingWhole16(fdx, QStringLiteral("LLC_SendRetries"));
    m_sendRetries = SettingAbs16(sendRetries, QStringLiteral("LLC_SendRetries"));
    m_sendUnlimited = sendRetries < 0;
    m_postAckDelayMs = FramingWhole32(fdx, QStringLiteral("FDX_PostACKDelay"));
    m_xonTimer = FramingTimer(poComm, QStringLiteral("XonProt"), this, initSource,
                              [this] { moXONTimer_Timer(); });
    m_xonTimer->setInterval(m_xonMs);
    m_buffer.clear();
    m_inRecord = false;
    m_deliverWord = 0;
    m_depth = 0;
    // The reply time-out is worked out here once: one beyond 16 bits fails
    // Init with the overflow error rather than the controller's later read.
    ReplyTimeOut();
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init ProtFDXClass-->done"));
    return true;
}

qint16 ProtFDXClass::ReplyTimeOut() const
{
    return ReplyTimeOutSeconds(m_ackTimeOut + 0.5, QStringLiteral("LLC_ACKTimeOut"));
}

void ProtFDXClass::Received(const QString &psBuffer)
{
    FeedReceived(psBuffer);
}

QString ProtFDXClass::buildFrame(const QString &data, bool monitorOnly)
{
    const QString text = data + Ctl::str(Ctl::ETX);
    if (!monitorOnly)
        m_checkField = CalcChecksum(m_checkName, text, qint16(m_n));
    return Ctl::str(Ctl::STX) + text + m_checkField;
}

void ProtFDXClass::sendAck(bool answerToEnq, qint32 &result)
{
    if (answerToEnq && (m_lastGoodRecord < 0 || CheckTimeOut(m_lastGoodRecord + m_ackValidity))) {
        OnSend(Ctl::str(Ctl::NAK), result, QString());
        return;
    }
    if (m_postAckDelayMs > 0)
        FramingSleep(m_postAckDelayMs, 25);
    OnSend(Ctl::str(Ctl::ACK), result, QString());
}

void ProtFDXClass::ReadChar(QChar psChar)
{
    try {
        stopReadChar();
        m_buffer.append(psChar);
        if (!m_inRecord) {
            const char16_t first = m_buffer.at(0).unicode();
            switch (first) {
            case Ctl::ENQ: {
                OnMonDisplay(MonRecSend, m_buffer);
                m_buffer.clear();
                qint32 zero = 0;
                sendAck(true, zero);
                return;
            }
            case Ctl::NAK:
                OnMonDisplay(MonRecSend, m_buffer);
                m_nakReceived = true;
                m_buffer.clear();
                return;
            case Ctl::ACK:
                OnMonDisplay(MonRecSend, m_buffer);
                m_ackReceived = true;
                m_buffer.clear();
                return;
            case Ctl::DC1:
                OnMonDisplay(MonRecSend, m_buffer);
                StopFramingTimer(m_xonTimer);
                m_buffer.clear();
                throw RaisedError(Prot_Global, kOwnSource, QStringLiteral("Received XON. Communication starts again."));
            case Ctl::DC3:
                OnMonDisplay(MonRecSend, m_buffer);
                RestartFramingTimer(m_xonTimer, m_xonMs);
                m_buffer.clear();
                throw RaisedError(Prot_Global, kOwnSource, QStringLiteral("Received XOFF. Communication stopped."));
            case Ctl::STX:
                OnMonDisplay(MonRecSend, m_buffer);
                m_inRecord = true;
                break;
            default:
                DropNoise(m_buffer);
                m_buffer.clear();
                return;
            }
        }
        restartReadChar(FramingIntervalMs(m_readCharTimeOut, QStringLiteral("RecBuffTimeOut")));
        if (m_buffer.size() - m_n > m_maxRecLen)
            DropOverlongRecord(m_buffer, kOwnSource);
        const qsizetype etxAt = m_buffer.size() - 1 - m_n;
        if (etxAt >= 1 && m_buffer.at(etxAt) == QChar(Ctl::ETX)) {
            stopReadChar();
            ReadRec(m_buffer);
        }
    } catch (const RaisedError &e) {
        OnError(e.number(), kClass + QStringLiteral("/ReadChar/") + e.source(), e.description());
    }
}

void ProtFDXClass::moReadCharTimer_Timer()
{
    BusyScope busy(this);
    DropTimedOutRecord(*this, m_readCharTimer, m_buffer, m_inRecord, m_readCharTimeOut);
}

void ProtFDXClass::moXONTimer_Timer()
{
    BusyScope busy(this);
    StopFramingTimer(m_xonTimer);
    OnError(Prot_TimeOut, QStringLiteral("moXONTimer_Timer"), QStringLiteral("XOFF timed out without receiving XON"));
}

void ProtFDXClass::ReadRec(const QString &frameRef)
{
    const QString frame = frameRef;
    m_buffer.clear();
    m_inRecord = false;
    try {
        if (!frame.startsWith(QChar(Ctl::STX))) {
            OnMonDisplay(MonRecSendRepeat, frame);
            throw RaisedError(Prot_Global, QString(), QStringLiteral("Unexpected protocol Error"));
        }
        const QString check = frame.right(m_n);
        QString text = frame.mid(1, frame.size() - 1 - m_n);
        OnMonDisplay(MonRecSend, ReceivedFrameMonValue(frame, text.left(text.size() - 1)));
        const QString expected = CalcChecksum(m_checkName, text, qint16(m_n));
        if (expected != check) {
            qint32 zero = 0;
            OnSend(Ctl::str(Ctl::NAK), zero, QString());
            throw RaisedError(Prot_CheckSum, QString(), CheckSumMismatchText(expected, check));
        }
        text.chop(1);
        m_lastGoodRecord = GetClock();
        RefuseNestedDelivery(m_depth, m_maxDepth, m_deliverWord);
        DeliverHeld(*this, kClass, text, m_depth, m_deliverWord, [this] { sendAck(false, m_deliverWord); });
    } catch (const RaisedError &e) {
        ReportReceiveError(*this, kClass + QStringLiteral("/ReadRec"), e);
    }
}

bool ProtFDXClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    BusyScope busy(this);
    if (Buffer.isEmpty())
        return true;
    FramingSendGuard guard(m_sendBusy);
    if (guard.refused())
        return guard.refuse(*this, kClass, ShownSendRecord(Buffer, psMonBuffer), piResult);
    bool ok = false;
    try {
        {
            WaitForFreeLine(*this, [this] { return m_inRecord; }, 50, ShownSendRecord(Buffer, psMonBuffer), kOwnSource,
                            m_readCharTimeOut > 0 ? std::function<void()>() : [this] { moReadCharTimer_Timer(); });
            m_ackReceived = false;
            // Here the NAK flag means that the frame is to go out.
            m_nakReceived = true;
            const QString frame = buildFrame(Buffer, false);
            const QString monFrame = HasValue(Variant(psMonBuffer)) ? buildFrame(psMonBuffer, true) : frame;
            int enqCount = 0, sendCount = 0;
            do {
                while (FramingTimerRunning(m_xonTimer) && !FramingStopping(*this))
                    FramingSleep(50, 50);
                double wait = m_ackTimeOut;
                if (!m_nakReceived && (m_enqUnlimited || enqCount < m_enqRetries)) {
                    OnSend(Ctl::str(Ctl::ENQ), piResult, QString());
                    wait = m_enqTimeOut;
                    ++enqCount;
                } else {
                    enqCount = 0;
                    m_nakReceived = false;
                    OnSend(frame, piResult, monFrame);
                }
                if (piResult & SendCommFailed)
                    break;
                FramingWait(*this, wait, [this] { return m_ackReceived || m_nakReceived; }, 50);
                if (!m_enqUnlimited && enqCount >= m_enqRetries)
                    ++sendCount;
                else if (!m_sendUnlimited && m_nakReceived)
                    ++sendCount;
                if (FramingStopping(*this) || m_ackReceived)
                    break;
            } while (m_sendUnlimited || sendCount <= m_sendRetries);
            if (FramingStopping(*this) && !m_ackReceived && !m_nakReceived)
                RaiseShutDownWhileSending(kOwnSource, ShownSendRecord(frame, psMonBuffer));
            if (!m_ackReceived) {
                if (!m_nakReceived)
                    throw RaisedError(Prot_ExpEnq, kOwnSource, QStringLiteral("ENQ retries expired"));
                m_nakReceived = false;
                throw RaisedError(Prot_ExpNak, kOwnSource, QStringLiteral("NAK retries expired"));
            }
        }
        ok = m_ackReceived;
    } catch (const RaisedError &e) {
        ReportSendError(*this, kClass, e, piResult);
        ok = false;
    }
    m_ackReceived = m_nakReceived = false;
    return ok;
}

} // namespace qor
