// The serial-port transport.
#include "transports/CommComClass.h"

#include "core/ValueTests.h"
#include "core/CollectionRoutines.h"
#include "core/EventLoop.h"
#include "core/ObjPropertyCol.h"
#include "core/TimerControl.h"
#include "layers/LayerSettings.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"
#include "transports/CommPortControl.h"
#include "transports/TcpSettings.h"

namespace qor {

namespace {
const QString ClassName = QStringLiteral("CommComClass");

// The line errors of the port and the text each is reported with.
struct LineError
{
    qint16 code;
    const char *text;
};
constexpr LineError LineErrors[] = {
    {1004, "Frame error (check \"Physical Layer\" settings)"},
    {1006, "Data lost"},
    {1008, "Data Overflow"},
    {1009, "Parity Error"},
    {1010, "Buffer full"},
    {1011, "Error on DCB event"},
};

// Waits on the event loop's clock until ms have passed since since.
void waitSince(qint64 since, int ms)
{
    EventLoop &loop = EventLoop::current();
    while (loop.monotonicMs() - since < ms)
        loop.pump(int(qMin<qint64>(50, ms - (loop.monotonicMs() - since))));
}
} // namespace

CommComClass::CommComClass(QObject *parent)
    : CommComClass(ClassName, SerialKind{QStringLiteral("COM"), 16, OutputChunk, false}, parent)
{
}

CommComClass::CommComClass(const QString &className, const SerialKind &kind, QObject *parent)
    : CommLinkBase(className, parent), m_kind(kind)
{
}

CommPortControl *CommComClass::ObtainPort(ObjPropertyCol &poComm)
{
    const QString objName = LayerObjName(poComm);
    CommPortControl::registerClass();
    auto *control = qobject_cast<CommPortControl *>(
        AddCtrl(QStringLiteral("com") + objName, CommPortControl::ClassId, poComm, moCom.data()));
    if (!control)
        throw RaisedError(Comm_Global, QStringLiteral("AddCtrl"),
                          QStringLiteral("Control \"com%1\" is no serial port").arg(objName));
    return control;
}

void CommComClass::WirePort(CommPortControl *port)
{
    if (port == moCom)
        return;
    moCom = port;
    connect(moCom, &CommPortControl::OnComm, this, &CommComClass::moCom_OnComm);
    connect(moCom, &CommPortControl::BytesSent, this, [this](qint64 bytes) { BytesWritten(bytes); });
}

CommComClass::~CommComClass() = default;

bool CommComClass::Init(ObjPropertyCol &poComm)
{
    BusyScope busy(this);
    m_col = &poComm;
    const QString commPath = LayerCommPath(poComm);
    const QString comPath = commPath + QLatin1Char('/') + m_kind.childNode;
    const auto failure = RunGuarded([&] {
        WirePort(ObtainPort(poComm));
        CheckPort();
        const QString poll = LayerSettings::read(comPath, QStringLiteral("COM_PollEvents"), true);
        mbPollEvents = HasNumber(Variant(poll));
        if (mbPollEvents) {
            AttachTimer(moPollTimer, QStringLiteral("ComPoll"), poComm, &CommComClass::moPollTimer_Timer);
            moPollTimer->setEnabled(false);
            moPollTimer->setInterval(BoundTimerInterval(poll.trimmed().toInt()));
        }
        miCommState = CommOff;
        miAllowState = CommOff;
        mdLastClose = EventLoop::current().monotonicMs() - ReopenDelayMs;
        mbCheckState = LayerSettings::read(commPath, QStringLiteral("CheckState")) != QLatin1String("N");
        UnwrittenSendsFail();
        if (moCom->PortOpen())
            moCom->setPortOpen(false);
        bool portOk = false;
        const qint64 port = LayerSettings::read(commPath, QStringLiteral("Port")).trimmed().toLongLong(&portOk);
        if (!portOk || port < 1 || port > m_kind.maxPort)
            throw RaisedError(Config_InvValue_CommPort, QStringLiteral("ReadConf"),
                              QStringLiteral("Invalid value in: XmlPath:<%1/Port>").arg(commPath));
        moCom->setCommPort(qint16(port));
        moCom->setDevice(LayerSettings::read(comPath, QStringLiteral("Device"), true).trimmed());
        moCom->setSettings(LayerSettings::read(commPath, QStringLiteral("Param")));
        moCom->InputLen = 0;
        moCom->RThreshold = 1;
        moCom->InputMode = 0;
        moCom->EOFEnable = false;
        const QString bufferMode = LayerSettings::read(comPath, QStringLiteral("COM_BufferMode"), true);
        if (bufferMode == QLatin1String("Y")) {
            moCom->setPortOpen(true);
            if (mbPollEvents)
                moPollTimer->setEnabled(true);
        }
        SetColItem(poComm, Variant(bufferMode), QStringLiteral("COM_BufferMode"));
        SetColItem(poComm, Variant(LayerSettings::read(comPath, QStringLiteral("COM_BufferMaxMB"), true)),
                   QStringLiteral("COM_BufferMaxMB"));
    });
    if (failure) {
        ReportFailure(*failure, QStringLiteral("Init/"), QStringLiteral("Init unsuccessful!"), 53);
        return false;
    }
    ShowSerialInitLine(commPath);
    return true;
}

void CommComClass::settleOutput()
{
    if (!SendUnconfirmed())
        return;
    // The line may still send on what it holds: up to a second. The sends
    // whose bytes it has not all sent on by then fail.
    WaitUntil([this] { return !moCom || !SendUnconfirmed(); }, 1000);
    UnwrittenSendsFail();
}

bool CommComClass::CommAllow(qint16 piState)
{
    BusyScope busy(this);
    if (piState == miAllowState)
        return true;
    miAllowState = piState;
    bool result = true;
    const auto failure = RunGuarded([&] {
        if (piState == CommOff) {
            if (mbPollEvents && moPollTimer)
                moPollTimer->setEnabled(false);
            const qint32 req = LayerSettings::startStopReq();
            if ((req & (2 | 4)) && moCom && moCom->DSRHolding())
                waitSince(EventLoop::current().monotonicMs(), ShutdownPauseMs);
            settleOutput();
            mdLastClose = EventLoop::current().monotonicMs();
            if (moCom && moCom->PortOpen())
                moCom->setPortOpen(false);
            result = State() == CommOff;
            AfterClose();
        } else if (piState > CommOff) {
            waitSince(mdLastClose, ReopenDelayMs);
            if (!moCom)
                throw RaisedError(Comm_Connect, QString(), QStringLiteral("No serial port control"));
            moCom->setDTREnable(true);
            moCom->setRTSEnable(true);
            if (!moCom->PortOpen())
                moCom->setPortOpen(true);
            if (mbPollEvents && moPollTimer)
                moPollTimer->setEnabled(true);
            result = State() >= CommAsyn;
        }
    });
    if (failure) {
        ReportFailure(*failure, QStringLiteral("CommAllow/"),
                      QStringLiteral("CommAllow:\"%1\" unsuccessful!").arg(CommStateToStr(Variant(qint32(piState)))),
                      53);
        return false;
    }
    return result;
}

qint16 CommComClass::State() const
{
    qint16 s = CommOff;
    if (moCom && moCom->PortOpen()) {
        s = CommSync;
        if (mbCheckState && !moCom->DSRHolding())
            s = moCom->PortOpen() ? CommAsyn : CommOff;
    }
    s = CapByAllow(s);
    NotifyCommState(s);
    return s;
}

bool CommComClass::Send(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer)
{
    return SendFrame(psBuffer, piResult, psMonBuffer, true, [&](qint32 &result) {
        const qsizetype chunk = m_kind.outputChunk > 0 ? m_kind.outputChunk : psBuffer.size();
        // One byte a character; shown, and counted as sent, once the line
        // has sent all of them on.
        SendCounted(result, psBuffer, psMonBuffer, psBuffer.size(), [&] {
            for (qsizetype at = 0; at < psBuffer.size(); at += chunk)
                moCom->Output(psBuffer.mid(at, chunk));
        }, false);
    });
}

void CommComClass::moCom_OnComm()
{
    BusyScope busy(this);
    if (!moCom)
        return;
    const auto failure = RunGuarded([&] {
        const qint16 code = moCom->CommEvent();
        OnMonDisplay(MonMessLvl4, QStringLiteral("Occur OnComm Event(%1): %2").arg(code).arg(CommEventToStr(code)));
        for (const LineError &error : LineErrors)
            if (error.code == code)
                throw RaisedError(Comm_Global, QString(), QString::fromUtf8(error.text));
        if (code == 2) {
            if (m_kind.alwaysPassInput)
                OnReceived(moCom->Input());
            else if (moCom->InBufferCount() > 0)
                passOn(moCom->Input());
        } else if (code == 4) {
            NotifyCommState(mbCheckState && !moCom->DSRHolding() ? CommAsyn : CommSync);
        }
    });
    if (failure)
        ReportFailure(*failure, QStringLiteral("OnComm"), QString(), -1, false);
}

void CommComClass::moPollTimer_Timer()
{
    BusyScope busy(this);
    if (miCommState != CommSync || !moCom)
        return;
    // While a receive handler waits on the loop, what came meanwhile is
    // announced once it returns; read here, it would reach the framing
    // inside the handling of the last record.
    if (moCom->ReceiveHandling())
        return;
    // A failure here has no caller to go to: it is reported without a box.
    // The hand-up is a handling like a receive event's: bytes that come
    // while the framing waits to acknowledge what it hands up are announced
    // once it has returned, not handled inside it.
    std::optional<RaisedError> failure;
    moCom->HandleInput([&] {
        failure = RunGuarded([&] {
            if (moCom->InBufferCount() > 0) {
                const QString input = moCom->Input();
                OnMonDisplay(MonMessLvl3, QStringLiteral("Unprocessed ComEvent detected by PollTimer"));
                passOn(input);
            }
        });
    });
    if (failure)
        ReportFailure(*failure, QStringLiteral("PollTimer/"), QString(), -1);
}

void CommComClass::passOn(const QString &input)
{
    if (!input.isEmpty())
        OnReceived(input);
}

} // namespace qor
