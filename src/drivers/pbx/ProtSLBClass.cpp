// The SLB framing: cutting and checking frames, the answers to the box's
// records and to its resynchronisation, and the send that repeats a record
// until it is answered, resynchronising the link when the repeats run out.
#include "drivers/pbx/ProtSLBClass.h"

#include "core/AmountFormat.h"
#include "core/CheckedArithmetic.h"
#include "core/Checksum.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "layers/DriverHost.h"
#include "layers/LayerSettings.h"
#include "layers/SendResult.h"

namespace qor {

namespace {
const QString kClass = QStringLiteral("ProtSLBClass");
const QString kOwnSource = QStringLiteral("LLC_SLB/");
const QString kResync = QStringLiteral("00000");
constexpr int InitTimerMs = 5000;

QString twoDigits(qint32 number)
{
    return AlignRight(QString::number(number), QStringLiteral("0"), 2);
}

// The sequence number after n: 1 to 99, then 1 again.
qint32 nextSeq(qint32 n)
{
    return n >= 99 ? 1 : n + 1;
}

qint32 previousSeq(qint32 n)
{
    return n - 1 < 1 || n - 1 > 99 ? 99 : n - 1;
}


BlockFramingSettings slbSettings()
{
    return {.className = kClass, .optionNode = QStringLiteral("LLC_SLB"), .startChars = Ctl::str(Ctl::STX),
            .endChar = QChar(Ctl::ETX), .checkAt = BlockCheckAt::BeforeEnd, .overlongOwnSource = false,
            .maskOverlong = true, .readCharInMs = true, .checkName = QStringLiteral("DTW"), .maxDepth = 30,
            .ackTimeOut = 3, .ignoreCheck = true, .pollMs = InitTimerMs};
}
} // namespace

ProtSLBClass::ProtSLBClass(QObject *parent) : BlockFramingClass(slbSettings(), parent) {}

ProtSLBClass::~ProtSLBClass() = default;

bool ProtSLBClass::Init(ObjPropertyCol &poComm)
{
    BeginBlockInit(poComm);
    const QString prot = LayerProtPath(poComm);
    const QString &slb = m_optionPath;
    m_ignoreCheck = FramingText(slb, QStringLiteral("LLC_IgnoreChecksum")) == QLatin1String("Y");
    // The answer wait is held in whole seconds, the 16-bit value that
    // ReplyTimeOut answers: converted here, so that a wait beyond that width
    // (or a setting beyond 32 bits) fails Init naming this setting, before
    // the link starts.
    const QString waitKey = QStringLiteral("LLC_TimeOutWaitingForACK");
    m_ackTimeOut = ReplyTimeOutSeconds(double(FramingWhole32(slb, waitKey)) / 1000.0, waitKey);
    bool numeric = false;
    const qint64 retries = FramingText(slb, QStringLiteral("LLC_SendRetries")).trimmed().toLongLong(&numeric);
    if (numeric) {
        // A 16-bit count: a number beyond that width fails Init.
        const std::optional<qint16> count = CheckedFit<qint16>(retries);
        if (!count)
            RaiseSettingOverflow(QStringLiteral("LLC_SendRetries"), 16);
        m_sendRetries = *count;
    }
    m_reInitOnExpEnq = FramingText(prot, QStringLiteral("ReInit_On_ExpEnq")) == QLatin1String("Y");
    EndBlockInit();
    return true;
}

void ProtSLBClass::TakeFrame(const QString &frame, const FrameParts &parts, const QString &ownSource)
{
    const QString &body = parts.data;
    const QString &received = parts.check;
    m_lastCheck = received;
    OnMonDisplay(MonRecSend, FrameMonValue(*m_col, frame, body.mid(2)));
    const qint32 seq = StrToInt(body.left(2), -1);
    const qint32 opCode = StrToInt(body.mid(2, 2), -1);
    if (opCode < 0 || opCode > 99)
        throw RaisedError(Prot_CheckSum, ownSource, QStringLiteral("Invalid OP-Code: \"") + body.mid(2, 2) + u'"');
    const QString expected = CalcChecksum(m_checkName, body, qint16(m_n));
    if (expected != received && !m_ignoreCheck) {
        OnMonDisplay(MonMessLvl4, QStringLiteral("Detected invalid checksum."));
        if (opCode % 2 == 0 && m_sendState == SlbIdle)
            sendAnswer(previousSeq(seq), opCode, false);
        throw RaisedError(Prot_CheckSum, ownSource, CheckSumMismatchText(expected, received));
    }
    const QString state = QString::number(m_sendState);
    if (opCode == 0) {
        if (seq == 0) {
            OnMonDisplay(MonMessLvl4, QStringLiteral("Received OpCode 0: Resync (1): ") + state);
            m_expectedSeq = 1;
            m_sendState = SlbIdle;
        } else {
            OnMonDisplay(MonMessLvl4, QStringLiteral("Received OpCode 0: Resync (2): ") + state);
            m_expectedSeq = nextSeq(m_expectedSeq);
        }
        qint32 word = 0;
        OnSend(BuildFrame(AlignRight(body.left(2), QStringLiteral("0"), 2) + QStringLiteral("010"), false), word,
               QString());
        return;
    }
    if (opCode == 1) {
        const QString status = body.mid(4, 1);
        OnMonDisplay(MonMessLvl4, QStringLiteral("Received OpCode 1: ") + state + QStringLiteral(" - ") + status);
        if (status == QLatin1String("0")) {
            m_ackReceived = true;
            if (m_sendState == SlbResync) {
                m_sendSeq = 1;
                if (FramingTimerRunning(m_pollTimer)) {
                    m_sendState = SlbIdle;
                    StopFramingTimer(m_pollTimer);
                }
            }
        }
        return;
    }
    OnMonDisplay(MonMessLvl4, QStringLiteral("Received OpCode 2-99: ") + state);
    if (m_sendState == SlbWaitAnswer && opCode == m_pendingOpCode + 1 && seq == m_sendSeq) {
        if (body.mid(4, 1) == QLatin1String("0"))
            m_ackReceived = true;
        else
            m_nakReceived = true;
        return;
    }
    if (opCode % 2 == 1)
        return;
    readDataRecord(seq, opCode, body);
}

void ProtSLBClass::readDataRecord(qint32 seq, qint32 opCode, const QString &body)
{
    if (seq != m_expectedSeq) {
        OnMonDisplay(MonMessLvl4, QStringLiteral("Detected invalid Sequence number."));
        if (seq == m_expectedSeq - 1 || (seq == 99 && m_expectedSeq == 1)) {
            OnMonDisplay(MonErrMsg, QStringLiteral("Duplicate record received"));
            sendAnswer(seq, opCode, true);
            return;
        }
        const qint32 before = m_expectedSeq;
        m_expectedSeq = previousSeq(m_expectedSeq);
        OnMonDisplay(MonErrMsg, QStringLiteral("Invalid Record Counter, recv.:") + QString::number(seq)
                                    + QStringLiteral(", exp.:") + QString::number(before) + QStringLiteral(", next:")
                                    + QString::number(m_expectedSeq));
        sendAnswer(seq, opCode, false);
        return;
    }
    const QString data = body.mid(2);
    OnMonDisplay(MonMessLvl4, QStringLiteral("Found data record: ") + data);
    try {
        RefuseNestedDelivery(m_depth, m_maxDepth, m_deliverWord);
    } catch (const RaisedError &e) {
        throw RaisedError(e.number(), kClass + QStringLiteral("/ReadRec"), e.description());
    }
    DeliverHeld(*this, kClass, data, m_depth, m_deliverWord, [this, seq, opCode] {
        OnMonDisplay(MonMessLvl4, QStringLiteral("Sent record to queue."));
        m_expectedSeq = nextSeq(m_expectedSeq);
        sendAnswer(seq, opCode, true);
    });
    OnMonDisplay(MonMessLvl4, QStringLiteral("Released queue for processing."));
}

void ProtSLBClass::sendAnswer(qint32 seq, qint32 opCode, bool positive)
{
    qint32 word = 0;
    OnSend(BuildFrame(twoDigits(seq) + twoDigits(opCode + 1) + (positive ? u'0' : u'1'), false), word, QString());
}

void ProtSLBClass::sendResync(qint32 piResult)
{
    OnSend(BuildFrame(kResync, false), piResult, QString());
}

void ProtSLBClass::waitForAnswer()
{
    FramingWait(
        *this, m_ackTimeOut, [this] { return m_ackReceived || m_nakReceived; }, 25);
}

void ProtSLBClass::PollTick()
{
    const DriverHost *host = DriverHostOf(m_col);
    if (m_sendState == SlbResync && host && host->LinkState() == 0)
        sendResync(-1);
}

bool ProtSLBClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    return SendGuarded(Buffer, piResult, Buffer, [&] { return transmit(Buffer, piResult, psMonBuffer); });
}

bool ProtSLBClass::transmit(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    try {
        // Every wait of this send is bounded by the repeats and the answer
        // time-out, so that a silent box cannot hold the link's sends for
        // ever: the record is then given up as not delivered.
        const double bound = (double(m_sendRetries) + 1.0) * qMax(1.0, m_ackTimeOut);
        const bool lineFree = FramingWait(
            *this, bound, [this] { return !m_inRecord && m_sendState == SlbIdle; }, 25);
        if (!lineFree) {
            if (FramingStopping(*this) && !m_inRecord) {
                m_sendState = SlbIdle;
                return false;
            }
            throw RaisedError(Prot_ExpEnq, kOwnSource, QStringLiteral("Send retries expired"));
        }
        const qint32 opCode = StrToInt(Buffer.left(2), -1);
        m_sendState = SlbWaitAnswer;
        m_ackReceived = false;
        m_nakReceived = false;
        qint64 repeats = 0;
        qint64 resyncs = 0;
        for (;;) {
            m_nakReceived = false;
            if (repeats <= m_sendRetries) {
                m_sendState = SlbWaitAnswer;
                // A resynchronisation in between cleared it.
                m_pendingOpCode = opCode;
                const QString seq = twoDigits(m_sendSeq);
                const QString frame = BuildFrame(seq + Buffer, false);
                const QString monFrame = HasValue(Variant(psMonBuffer)) ? BuildFrame(seq + psMonBuffer, true) : frame;
                OnSend(frame, piResult, monFrame);
                if (piResult & SendCommFailed)
                    break;
                waitForAnswer();
                ++repeats;
            } else if (m_reInitOnExpEnq) {
                m_ackReceived = false;
                m_sendState = SlbIdle;
            } else if (resyncs >= m_sendRetries) {
                // The box answered neither the record nor as many
                // resynchronisations: give the record up.
                m_sendState = SlbIdle;
            } else {
                ++resyncs;
                m_sendState = SlbResync;
                m_sendSeq = 1;
                m_pendingOpCode = 0;
                sendResync(piResult);
                waitForAnswer();
                if (m_ackReceived) {
                    m_ackReceived = false;
                    repeats = 0;
                }
            }
            if (FramingStopping(*this) && !m_ackReceived) {
                m_sendState = SlbIdle;
                return false;
            }
            if (m_ackReceived || m_sendState == SlbIdle)
                break;
        }
        if (m_ackReceived) {
            m_sendSeq = nextSeq(m_sendSeq);
            m_sendState = SlbIdle;
            return true;
        }
        if (m_nakReceived) {
            m_nakReceived = false;
            throw RaisedError(Prot_ExpNak, kOwnSource, QStringLiteral("NAK retries expired"));
        }
        throw RaisedError(Prot_ExpEnq, kOwnSource, QStringLiteral("Send retries expired"));
    } catch (const RaisedError &e) {
        ReportSendError(*this, kClass, e, piResult);
        m_sendState = SlbIdle;
        return false;
    }
}

} // namespace qor
