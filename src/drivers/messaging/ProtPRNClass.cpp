// The printer-port framing: records of lines, the sync line, the poll.
#include "drivers/messaging/ProtPRNClass.h"

#include "core/ObjPropertyCol.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "layers/DriverHost.h"
#include "layers/LayerSettings.h"
#include "monitor/LinkStateNames.h"
#include "monitor/Masking.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {
// Gathers printed characters in m_buffer and cuts them into records. ReadChar is the hub: for each
// character it halts the read timer, asks recordComplete whether to cut, and then either passes
// the text to ReadRec for delivery or restarts the timer, so that a stalled rest is dropped. Init
// has to run first, because it stores the property collection that the reading path dereferences.
// The poll timer runs beside this and touches none of the record state.
const QString kClass = QStringLiteral("ProtPRNClass");
const QString kOwnSource = QStringLiteral("LLC_PRN/");
// Init shortens a longer polling interval to this value instead of refusing it.
constexpr qint64 MaxPollMs = 65535;
} // namespace

ProtPRNClass::ProtPRNClass(QObject *parent) : ProtBlockClass(parent)
{
    m_maxDepth = 30;
    m_n = 0;
}

ProtPRNClass::~ProtPRNClass()
{
    StopFramingTimer(m_pollTimer);
}

bool ProtPRNClass::Init(ObjPropertyCol &poComm)
{
    const QString initSource = kClass + QStringLiteral("/Init/");
    m_col = &poComm;
    const QString prot = LayerProtPath(poComm);
    m_readCharTimer = FramingTimer(poComm, QStringLiteral("Prot"), this, initSource, [this] { moReadCharTimer_Timer(); });
    // The records carry no check field: CheckSum is not read.
    m_n = 0;
    // 32-bit settings, as the other framings hold them: one beyond fails
    // Init with the overflow error.
    m_readCharMs = qMax<qint32>(0, FramingWhole32(prot, QStringLiteral("RecBuffTimeOut")));
    // ReadChar compares with "greater than", so a record of exactly this length still passes.
    m_maxRecLen = FramingWhole32(prot, QStringLiteral("RecMaxLength"));
    m_maxDepth = FramingWhole32(prot, QStringLiteral("MaxStackCount"));
    const QString own = prot + QStringLiteral("/LLC_PRN");
    m_lineCount = FramingWhole(own, QStringLiteral("PRN_LineCount"));
    SetLineEndCharacter(FramingText(own, QStringLiteral("PRN_LineEndCharacter")));
    m_sync = FramingText(own, QStringLiteral("PRN_Sync_Sequence"));
    m_recordLength = FramingWhole(own, QStringLiteral("PRN_RecordLength"));
    bool poll = FramingText(own, QStringLiteral("PRN_EnablePolling")) == QLatin1String("Y");
    m_pollMs = FramingWhole(own, QStringLiteral("PRN_PollingTimeout"));
    // A negative interval switches polling off even when the enabling option says "Y".
    if (m_pollMs < 0) {
        m_pollMs = 0;
        poll = false;
    }
    m_pollMs = qMin(m_pollMs, MaxPollMs);
    m_buffer.clear();
    m_inRecord = false;
    m_depth = 0;
    if (poll) {
        m_pollTimer
            = FramingTimer(poComm, QStringLiteral("PollProt"), this, initSource, [this] { moPollTimer_Timer(); });
        // An interval of 0 never fires.
        RestartFramingTimer(m_pollTimer, int(m_pollMs));
    } else if (m_pollTimer) {
        // Init can run again with polling now switched off. The timer of the earlier run must be
        // stopped before its pointer is dropped, or it would go on ticking.
        StopFramingTimer(m_pollTimer);
        m_pollTimer = nullptr;
    }
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init ProtPRNClass-->done"));
    return true;
}

// The first usable code replaces the LF default and later ones are added: "13;10" gives CR and LF,
// "abc;13" gives CR alone. Each character is a line end by itself, so with "13;10" a CR LF pair
// counts as two.
void ProtPRNClass::SetLineEndCharacter(const QString &value)
{
    m_lineEnds = QStringLiteral("\n");
    bool first = true;
    try {
        for (const QString &item : value.split(u';')) {
            bool numeric = false;
            const qint64 code = item.trimmed().toLongLong(&numeric);
            if (!numeric || code >= 256)
                continue;
            // Codes read before the negative one stay in force: "13;-1;10" leaves CR alone.
            if (code < 0)
                throw RaisedError(Config_InvValue, kOwnSource,
                                  QStringLiteral("Invalid line-end character code: ") + item.trimmed());
            const QChar c{char16_t(code)};
            if (first)
                m_lineEnds = QString(c);
            else
                m_lineEnds.append(c);
            first = false;
        }
    } catch (const RaisedError &e) {
        OnError(e.number(), kClass + QStringLiteral("/SetLineEndCharacter/") + e.source(), e.description());
    }
}

bool ProtPRNClass::polling() const
{
    return FramingTimerRunning(m_pollTimer);
}

void ProtPRNClass::Received(const QString &psBuffer)
{
    FeedReceived(psBuffer);
}

// Reports success and leaves piResult as the caller set it.
bool ProtPRNClass::Send(const QString &, qint32 &, const QString &)
{
    return true;
}

// Has a side effect: a first line without the sync text is cut out of m_buffer before the line
// ends are counted. Once the first line holds the text it stays at the front, so the lines after
// it are not tested.
bool ProtPRNClass::recordComplete()
{
    if (HasValue(Variant(m_sync))) {
        qsizetype end = -1;
        for (qsizetype i = 0; i < m_buffer.size() && end < 0; ++i)
            if (m_lineEnds.contains(m_buffer.at(i)))
                end = i;
        if (end >= 0) {
            const QString line = m_buffer.left(end + 1);
            if (!line.contains(m_sync)) {
                m_buffer.remove(0, end + 1);
                OnMonDisplay(MonRecSend, line);
                OnMonDisplay(MonRecSend, QStringLiteral("SyncSequence not matching: line will be ignored"));
            }
        }
    }
    // A configured count of 0 or less works as 1.
    const qint64 wanted = qMax<qint64>(1, m_lineCount);
    qint64 count = 0;
    for (const QChar c : std::as_const(m_buffer))
        if (m_lineEnds.contains(c) && ++count >= wanted)
            return true;
    return false;
}

void ProtPRNClass::ReadChar(QChar psChar)
{
    try {
        StopFramingTimer(m_readCharTimer);
        m_buffer.append(psChar);
        // Tested before completeness, so with a limit of 80 an 81st character is refused even if
        // it is the line end.
        if (m_buffer.size() > m_maxRecLen) {
            if (!IsMaskNeeded(*m_col, MonRecSend))
                OnMonDisplay(MonRecSendRepeat, m_buffer);
            // The catch below only reports, so without this the next character would run into the
            // same error.
            m_buffer.clear();
            throw RaisedError(Prot_Frame, kOwnSource, QStringLiteral("Record not terminated or too long"));
        }
        // The line count and the fixed length work side by side and whichever is reached first
        // cuts the record. A length below 1 switches the second test off.
        if (recordComplete() || (m_recordLength >= 1 && m_buffer.size() >= m_recordLength)) {
            const QString buffer = m_buffer;
            m_buffer.clear();
            ReadRec(buffer);
            return;
        }
        // recordComplete may have emptied the buffer by dropping a line, and then there is nothing
        // to time out.
        if (!m_buffer.isEmpty())
            RestartFramingTimer(m_readCharTimer, m_readCharMs);
    } catch (const RaisedError &e) {
        OnError(e.number(), kClass + QStringLiteral("/ReadChar/") + e.source(), e.description());
    }
}

void ProtPRNClass::ReadRec(const QString &buffer)
{
    const QString ownSource = kClass + QStringLiteral("/ReadRec");
    QString record = buffer;
    for (QChar &c : record)
        if (m_lineEnds.contains(c))
            c = QChar(u'\r');
    OnMonDisplay(MonRecSend, FrameMonValue(*m_col, record, record));
    try {
        try {
            DeliverUnheld(record);
        } catch (const RaisedError &e) {
            // A stack error without a source gets this method's name; other errors go through
            // withSource. The outer catch reports both in one place.
            if (e.number() == Prot_Stack && e.source().isEmpty())
                throw RaisedError(e.number(), ownSource, e.description());
            throw e.withSource(ownSource + u'/');
        }
    } catch (const RaisedError &e) {
        OnError(e.number(), e.source(), e.description());
    }
}

void ProtPRNClass::moReadCharTimer_Timer()
{
    BusyScope busy(this);
    DropTimedOutRecordMs(m_readCharMs);
}

void ProtPRNClass::moPollTimer_Timer()
{
    const DriverHost *host = DriverHostOf(m_col);
    // Without a known host the poll still goes out.
    if (host && host->LinkState() == LinkCommOff)
        return;
    qint32 zero = 0;
    OnSend(Ctl::str(Ctl::DC1), zero, QString());
}

} // namespace qor
