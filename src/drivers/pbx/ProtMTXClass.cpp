// The MTX framing: cutting the line into records, acknowledging the
// switch's data records, and the send that waits for the switch's answer.
#include "drivers/pbx/ProtMTXClass.h"

#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/Rounding.h"
#include "core/RecordFields.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "layers/LayerSettings.h"
#include "layers/FramingSupport.h"
#include "layers/SendResult.h"
#include "monitor/MonLineTags.h"

#include <limits>

namespace qor {

namespace {
const QString kClass = QStringLiteral("ProtMTXClass");
const QString kOwnSource = QStringLiteral("LLC_MTX/");
const QChar RecordEnd = u'\n';
const QString SendEnd = QStringLiteral("\r\n");
const QString AckCode = QStringLiteral("97");
const QString NakCode = QStringLiteral("98");
constexpr int WaitStepMs = 25;

qint16 shortSetting(const QString &path, const QString &key)
{
    const QString text = FramingText(path, key).trimmed();
    bool numeric = false;
    const int value = text.toInt(&numeric);
    if (!numeric || value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
        throw RaisedError(Config_InvValue, QString(), QStringLiteral("Invalid value of %1:\"%2\"").arg(key, text));
    return qint16(value);
}
} // namespace

ProtMTXClass::ProtMTXClass(QObject *parent) : ProtBlockClass(parent)
{
    m_maxDepth = 30;
}

ProtMTXClass::~ProtMTXClass() = default;

bool ProtMTXClass::BeginsRecord(QChar c)
{
    static const QString starts = QStringLiteral(" 0123456789");
    return starts.contains(c);
}

QString ProtMTXClass::AckRecord(const QString &sequence)
{
    return QStringLiteral("0000") + AckCode + AlignRight(sequence, QStringLiteral("0"), 4) + QString(6, u' ')
           + GetDateYymmdd().mid(2, 4) + GetTimeHhnnss().left(4);
}

bool ProtMTXClass::Init(ObjPropertyCol &poComm)
{
    const QString initSource = kClass + QStringLiteral("/Init/");
    const FramingBasics basics = BeginInit(poComm, QStringLiteral("Prot"), initSource);
    m_readCharSeconds = double(basics.readCharMs) / 1000.0;
    const QString mtx = LayerProtPath(poComm) + QStringLiteral("/LLC_MTX");
    m_ackSeconds = double(qMax<qint64>(0, FramingWhole(mtx, QStringLiteral("LLC_ACKTimeOut")))) / 1000.0;
    m_sendRetries = shortSetting(mtx, QStringLiteral("LLC_SendRetries"));
    m_buffer.clear();
    m_inRecord = false;
    m_depth = 0;
    m_deliverWord = 0;
    m_ackReceived = m_nakReceived = false;
    // The reply time-out is worked out here once: one beyond 16 bits fails
    // Init with the overflow error rather than the controller's later read.
    ReplyTimeOut();
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init ProtMTXClass-->done"));
    return true;
}

qint16 ProtMTXClass::ReplyTimeOut() const
{
    return ReplyTimeOutSeconds(m_ackSeconds + 0.5, QStringLiteral("LLC_ACKTimeOut"));
}

void ProtMTXClass::Received(const QString &psBuffer)
{
    FeedReceived(psBuffer);
}

void ProtMTXClass::ReadChar(QChar psChar)
{
    try {
        // The pause held in seconds, back in whole milliseconds for the timer.
        if (!TakeRecordChar(psChar, RoundToIntegerWithin<qint64>(m_readCharSeconds * 1000.0).value_or(0),
                            BeginsRecord))
            return;
        if (m_buffer.size() > m_maxRecLen)
            DropOverlongRecord(FrameMonValue(*m_col, m_buffer, m_buffer), QString());
        if (m_buffer.endsWith(RecordEnd)) {
            const QString record = m_buffer;
            StopFramingTimer(m_readCharTimer);
            m_buffer.clear();
            m_inRecord = false;
            ReadRec(record);
        }
    } catch (const RaisedError &e) {
        OnError(e.number(), kClass + QStringLiteral("/ReadChar/") + e.source(), e.description());
    }
}

void ProtMTXClass::ReadRec(const QString &record)
{
    const QString ownSource = kClass + QStringLiteral("/ReadRec");
    try {
        const QString data = record.chopped(1);
        OnMonDisplay(MonRecSend, FrameMonValue(*m_col, record, data));
        if (data.size() <= 5) {
            OnMonDisplay(MonErrMsg, QStringLiteral("Record too short, will be ignored."));
            return;
        }
        const QString code = data.mid(4, 2);
        if (code == NakCode) {
            m_nakReceived = true;
            return;
        }
        if (code == AckCode) {
            m_ackReceived = true;
            return;
        }
        try {
            RefuseNestedDelivery(m_depth, m_maxDepth, m_deliverWord);
        } catch (const RaisedError &e) {
            throw RaisedError(e.number(), ownSource, e.description());
        }
        // The switch gets its acknowledgement as soon as the record is in
        // the object's receive queue, before the driver handles it.
        const QString sequence = data.left(4);
        DeliverHeld(*this, kClass, data, m_depth, m_deliverWord, [this, sequence] { SendAck(sequence); });
    } catch (const RaisedError &e) {
        ReportReceiveError(*this, ownSource, e);
    }
}

void ProtMTXClass::SendAck(const QString &sequence)
{
    OnSend(AckRecord(sequence) + SendEnd, m_deliverWord, QString());
}

void ProtMTXClass::moReadCharTimer_Timer()
{
    BusyScope busy(this);
    DropTimedOutRecord(*this, m_readCharTimer, m_buffer, m_inRecord, m_readCharSeconds);
}

bool ProtMTXClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    BusyScope busy(this);
    if (Buffer.isEmpty())
        return true;
    FramingSendGuard guard(m_sendBusy);
    if (guard.refused())
        return guard.refuse(*this, kClass, Buffer, piResult);
    try {
        WaitForFreeLine(
            *this, [this] { return m_inRecord; }, WaitStepMs, Buffer, kOwnSource);
        const QString framed = Buffer + SendEnd;
        const QString monText = HasValue(Variant(psMonBuffer)) ? psMonBuffer + SendEnd : framed;
        m_ackReceived = m_nakReceived = false;
        qint32 attempt = 1;
        do {
            m_nakReceived = false;
            OnSend(framed, piResult, monText);
            if (piResult & SendCommFailed)
                break;
            FramingWait(
                *this, m_ackSeconds, [this] { return m_ackReceived || m_nakReceived; }, WaitStepMs);
            ++attempt;
        } while (!FramingStopping(*this) && !m_ackReceived && attempt <= m_sendRetries);
        const bool acked = m_ackReceived;
        const bool refused = m_nakReceived;
        m_ackReceived = m_nakReceived = false;
        if (acked)
            return true;
        if (FramingStopping(*this) && !refused)
            RaiseShutDownWhileSending(kOwnSource, framed);
        if (refused)
            throw RaisedError(Prot_ExpNak, kOwnSource, QStringLiteral("NAK retries expired"));
        throw RaisedError(Prot_ExpEnq, kOwnSource, QStringLiteral("Retries expired"));
    } catch (const RaisedError &e) {
        m_ackReceived = m_nakReceived = false;
        ReportSendError(*this, kClass, e, piResult);
        return false;
    }
}

} // namespace qor
