// The BLK framing: cutting records by start set, stop characters and check,
// and sending with the initial and inter-byte delays.
#include "layers/ProtBLKClass.h"

#include "core/ValueTests.h"
#include "core/Checksum.h"
#include "core/DateTimeFormat.h"
#include "core/RecordFields.h"
#include "core/TimerControl.h"
#include "layers/FramingSupport.h"
#include "layers/LayerSettings.h"
#include "layers/SendResult.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <array>
#include <cmath>

namespace qor {

namespace {
const QString kClass = QStringLiteral("ProtBLKClass");
const QString kOwnSource = QStringLiteral("LLC_BLK/");

// Selector "1" to "10": send start, send stop, receive start set, receive stop.
struct CharacterRow
{
    const char16_t *sendStart;
    const char16_t *sendStop;
    const char16_t *receiveStart;
    const char16_t *receiveStop;
};
const std::array<CharacterRow, 11> kCharacterRows = {{
    {u"", u"\r", u"", u"\r"},
    {u"<", u"\n", u"<0123", u"\n"},
    {u"\x01", u"", u" ", u""},
    {u"", u">\r\n", u"\x01", u"\r\n"},
    {u"\x02", u"\x04", u"\x02", u"\x04"},
    {u"", u"\r\n", u"*0123456789", u"\r"},
    {u"$", u"\x03", u"$", u"\x03"},
    {u"", u"\r\r\n", u"\x11", u"\r"},
    {u"", u"#", u"", u"#"},
    {u"", u"\r", u"", u">"},
    {u"", u"\r", u"", u"\x13"},
}};
} // namespace

ProtBLKClass::ProtBLKClass(QObject *parent) : ProtBlockClass(parent)
{
    useDeferredReadChar();
}

ProtBLKClass::~ProtBLKClass() = default;

QString ProtBLKClass::CharactersOf(const QString &value, int which)
{
    if (value.startsWith(QLatin1Char('*'))) {
        QString chars;
        return ParseCharCodes(value.mid(1), chars, QStringLiteral(",")) == 1 ? chars : QString();
    }
    bool ok = false;
    const int selector = value.toInt(&ok);
    const CharacterRow &row = kCharacterRows[ok && selector > 0 && selector <= 10 ? selector : 0];
    const char16_t *const cells[] = {row.sendStart, row.sendStop, row.receiveStart, row.receiveStop};
    return QString::fromUtf16(cells[qBound(0, which, 3)]);
}

bool ProtBLKClass::Init(ObjPropertyCol &poComm)
{
    const QString initSource = kClass + QStringLiteral("/Init/");
    const FramingBasics basics = BeginInit(poComm, QStringLiteral("Prot"), initSource);
    const QString blk = LayerProtPath(poComm) + QStringLiteral("/LLC_BLK");
    m_readCharTimeOut = basics.readCharMs / 1000.0;
    // The check position and the remove-start setting are 16-bit, the delays
    // 32-bit: a setting beyond its width fails Init with the overflow error.
    m_checkPos = FramingWhole16(blk, QStringLiteral("BLK_CheckSumPos"));
    m_checkIgnored = FramingYes(blk, QStringLiteral("BLK_IgnoreChecksum"));
    m_sendStart = CharactersOf(FramingText(blk, QStringLiteral("BLK_SendStartCharacter")), 0);
    m_sendStop = CharactersOf(FramingText(blk, QStringLiteral("BLK_SendStopCharacter")), 1);
    m_receiveStart = CharactersOf(FramingText(blk, QStringLiteral("BLK_ReceiveStartCharacter")), 2);
    m_receiveStop = CharactersOf(FramingText(blk, QStringLiteral("BLK_ReceiveStopCharacter")), 3);
    m_removeStart = FramingWhole16(blk, QStringLiteral("BLK_Remove_STX"));
    m_initialDelayMs = FramingWhole32(blk, QStringLiteral("BLK_InitialDelay"));
    m_interbyteDelayMs = FramingWhole32(blk, QStringLiteral("BLK_InterbyteDelay"));
    m_receiveOnTimeOut = FramingYes(blk, QStringLiteral("BLK_ReceiveOnTimeout"));
    m_allowEmpty = FramingYes(blk, QStringLiteral("BLK_AllowEmptyRecords"));
    m_buffer.clear();
    m_inRecord = false;
    m_depth = 0;
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init ProtBLKClass-->done"));
    return true;
}

qint16 ProtBLKClass::ReplyTimeOut() const
{
    return 3;
}

void ProtBLKClass::Received(const QString &psBuffer)
{
    FeedReceived(psBuffer);
}

bool ProtBLKClass::opensRecord(QChar c) const
{
    return m_receiveStart.isEmpty() || m_receiveStart.contains(c);
}

QString ProtBLKClass::buildFrame(const QString &data, bool monitorOnly)
{
    if (m_checkPos == 1) {
        const QString text = m_sendStart + data;
        if (!monitorOnly)
            m_checkField = CalcChecksum(m_checkName, text, qint16(m_n));
        return text + m_checkField + m_sendStop;
    }
    const QString text = m_sendStart + data + m_sendStop;
    if (!monitorOnly)
        m_checkField = CalcChecksum(m_checkName, text, qint16(m_n));
    return text + m_checkField;
}

void ProtBLKClass::ReadChar(QChar psChar)
{
    try {
        stopReadChar();
        m_buffer.append(psChar);
        if (!m_inRecord) {
            if (!opensRecord(m_buffer.at(0))) {
                DropNoise(m_buffer);
                m_buffer.clear();
                return;
            }
            m_inRecord = true;
        }
        restartReadChar(FramingIntervalMs(m_readCharTimeOut, QStringLiteral("RecBuffTimeOut")));
        if (m_buffer.size() - m_n > m_maxRecLen) {
            stopReadChar();
            OnMonDisplay(MonRecSendRepeat, m_buffer);
            m_buffer.clear();
            m_inRecord = false;
            throw RaisedError(Prot_Frame, kOwnSource, QStringLiteral("Record not terminated or too long"));
        }
        const qsizetype stopAt = m_buffer.size() - m_n - m_receiveStop.size();
        const bool complete =
            (stopAt >= 0 && QStringView(m_buffer).mid(stopAt, m_receiveStop.size()) == m_receiveStop) ||
            (m_checkPos == 1 && m_buffer.endsWith(m_receiveStop));
        if (complete) {
            stopReadChar();
            ReadRec(m_buffer);
        }
    } catch (const RaisedError &e) {
        OnError(e.number(), kClass + QStringLiteral("/ReadChar/") + e.source(), e.description());
    }
}

void ProtBLKClass::moReadCharTimer_Timer()
{
    BusyScope busy(this);
    stopReadChar();
    const QString partial = m_buffer;
    m_buffer.clear();
    m_inRecord = false;
    if (m_receiveOnTimeOut) {
        OnMonDisplay(MonRecSendRepeat, partial);
        OnMonDisplay(MonRecSend, partial);
        OnReceived(partial, false);
    } else {
        ReportReadCharTimeOut(*this, partial, m_readCharTimeOut);
    }
}

void ProtBLKClass::ReadRec(const QString &frameRef)
{
    const QString frame = frameRef;
    m_buffer.clear();
    m_inRecord = false;
    const qint64 depthBefore = m_depth;
    try {
        QString rest = frame;
        if (m_checkPos == 1 && rest.endsWith(m_receiveStop))
            rest.chop(m_receiveStop.size());
        const QString check = rest.right(m_n);
        rest.chop(m_n);
        QString shown = rest;
        if (m_checkPos != 1 && shown.endsWith(m_receiveStop))
            shown.chop(m_receiveStop.size());
        OnMonDisplay(MonRecSend, ReceivedFrameMonValue(frame, shown));
        const QString expected = CalcChecksum(m_checkName, rest, qint16(m_n));
        if (!m_checkIgnored && expected != check)
            throw RaisedError(Prot_CheckSum, QString(), CheckSumMismatchText(expected, check));
        QString record = shown;
        if (m_removeStart == 1)
            record.remove(0, m_receiveStart.size());
        if (m_depth >= m_maxDepth)
            throw RaisedError(Prot_Stack, QString(), QStringLiteral("Internal stack overflow, record ignored"));
        try {
            ++m_depth;
            OnReceived(record, false);
            m_depth = qMax<qint64>(0, m_depth - 1);
        } catch (const RaisedError &e) {
            m_depth = depthBefore;
            throw e.withSource(kClass + QStringLiteral("/ReadRec/"));
        }
    } catch (const RaisedError &e) {
        ReportReceiveError(*this, kClass + QStringLiteral("/ReadRec"), e);
    }
}

bool ProtBLKClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    BusyScope busy(this);
    if (Buffer.isEmpty() && !m_allowEmpty)
        return true;
    FramingSendGuard guard(m_sendBusy);
    if (guard.refused())
        return guard.refuse(*this, kClass, ShownSendRecord(Buffer, psMonBuffer), piResult);
    try {
        WaitForFreeLine(*this, [this] { return m_inRecord; }, 25, ShownSendRecord(Buffer, psMonBuffer), kOwnSource,
                        m_readCharTimeOut > 0 ? std::function<void()>() : [this] { moReadCharTimer_Timer(); });
        const QString frame = buildFrame(Buffer, false);
        const QString monFrame = HasValue(Variant(psMonBuffer)) ? buildFrame(psMonBuffer, true) : frame;
        // The delays let events run: the one window thread is never held. A
        // layer released meanwhile (its link ended) sends no more.
        const auto pause = [this](qint64 ms) {
            if (ms > 0)
                FramingWait(*this, ms / 1000.0, [] { return false; }, 25);
            return !isReleased();
        };
        if (!pause(m_initialDelayMs))
            return false;
        if (m_interbyteDelayMs > 0) {
            for (qsizetype i = 0; i < frame.size(); ++i) {
                OnSend(frame.mid(i, 1), piResult, monFrame.mid(i, 1));
                if (piResult & SendCommFailed || !pause(m_interbyteDelayMs))
                    return false;
            }
        } else {
            OnSend(frame, piResult, monFrame);
        }
        // A transport that could not send is a failed send.
        return !(piResult & SendCommFailed);
    } catch (const RaisedError &e) {
        ReportSendError(*this, kClass, e, piResult);
        return false;
    }
}

} // namespace qor
