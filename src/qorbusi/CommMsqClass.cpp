// The workstation's message-queue channel to the interface server.
#include "qorbusi/CommMsqClass.h"

#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/Timer.h"
#include "mqtt/QueueAddress.h"
#include "qorbusi/BusiErrorClass.h"
#include "qorbusi/BusiStateTexts.h"
#include "qorbusi/ParseBusiClass.h"

namespace qor::busi {

namespace {

// Carries records between the workstation and the interface server over two queues. Init checks
// the names and builds the client and the timer; Connect, which needs that client, opens the own
// queue and starts the probe. From then on the event loop drives the state: each tick sends a
// probe, and the receipts and records that arrive set m_sync, which State() turns into Sync or
// Asyn. A failed send clears m_sync too. Closed stops the timer and closes the client but keeps
// both objects.
const QString SyncData = QStringLiteral("SyncData");
const QString AsyncData = QStringLiteral("AsyncData");
const QString SyncCheck = QStringLiteral("SyncCheck");

} // namespace

CommMsqClass::CommMsqClass(BusiLinkServices services, MqttSettings settings, QString refusal)
    : m_services(std::move(services)), m_settings(std::move(settings)), m_refusal(std::move(refusal))
{
}

CommMsqClass::~CommMsqClass() = default;

void CommMsqClass::report(Road road, qint32 number, const QString &source, const QString &text)
{
    const auto messLine = [&] {
        if (m_services.writeMessLine)
            m_services.writeMessLine(source + QStringLiteral(": ") + text);
    };
    if (road == Road::EventLoop) {
        reportError(number, source, text);
    } else if (m_parse && m_parse->QorError()) {
        try {
            m_parse->QorError()->SetError(number, source, text);
        } catch (...) {
            // SetError can raise out of the owner's handlers. The message line is written first,
            // so the text is not lost when the error goes on to the caller.
            messLine();
            throw;
        }
    }
    messLine();
}

bool CommMsqClass::Init(const QString &psOutName, const QString &psInName, ParseBusiClass *poParse, SysTrayForm *)
{
    m_parse = poParse;
    m_lastState = CommOff;
    m_opened = false;
    m_sync = false;
    if (!m_refusal.isEmpty()) {
        report(Road::Call, Comm_Connect, QStringLiteral("CommMsq/Init/Credentials"), m_refusal);
        return false;
    }
    // Both names are "<computer>\private$\<queue>": the computer is the one
    // whose broker holds the queue.
    if (!psOutName.contains(u'\\') || !QueueAddress::parse(psOutName).isValid()) {
        report(Road::Call, Comm_Connect, QStringLiteral("CommMsq/Init/QueueAddress"),
               QStringLiteral("The queue name \"%1\" names no computer and queue").arg(psOutName));
        return false;
    }
    // The own name only has to parse; unlike the outgoing name it is not required to contain a
    // backslash.
    if (!QueueAddress::parse(psInName).isValid()) {
        report(Road::Call, Comm_Connect, QStringLiteral("CommMsq/CreateQueue"),
               QStringLiteral("Can't open MessageQueue \"%1\" / MsqError:(0) not a queue name").arg(psInName));
        return false;
    }
    m_outName = psOutName;
    m_inName = psInName;
    m_client = std::make_unique<MqttQueueClient>(m_settings);
    // Every report of these roads is guarded: the event loop runs them.
    const auto road = [this] { return BusiErrorClass::EventLoopRoad(m_parse ? m_parse->QorError() : nullptr); };
    m_client->onArrived = [this, road](const QueueMessage &message) {
        // Held for its lifetime alone: it lasts until the handler returns, and so spans the state
        // report and ReadRec.
        const auto onLoop = road();
        arrived(message);
    };
    m_client->onArrivedError = [this, road](int code, const QString &text) {
        const auto onLoop = road();
        arrivedError(code, text);
    };
    m_timer = EventLoop::current().createTimer();
    m_timer->setTickHandler([this, road] {
        const auto onLoop = road();
        onTick();
    });
    return true;
}

bool CommMsqClass::Connect()
{
    if (!m_client)
        return false;
    QString error;
    // An already open queue is kept, so a repeated Connect only starts the probe timer again.
    if (!m_client->isOpen() && !m_client->open(m_inName, error)) {
        report(Road::Call, Comm_Connect, QStringLiteral("CommMsq/CreateQueue"),
               QStringLiteral("Can't open MessageQueue \"%1\" / MsqError:(%2) %3")
                   .arg(m_inName)
                   .arg(Comm_Connect)
                   .arg(error));
        return false;
    }
    // Must come before State(), which answers Off without reporting it as long as m_opened is
    // false.
    m_opened = true;
    const qint32 state = State();
    m_asynMs = 0;
    m_timer->setInterval(FirstProbeMs);
    m_timer->setEnabled(true);
    return state == CommSync || state == CommAsyn;
}

qint32 CommMsqClass::State()
{
    // Before Connect and after Closed, Off is only returned. Once opened, a client that is no
    // longer open is reported as Off.
    if (!m_opened || !m_client || !m_client->isOpen())
        return m_opened ? reportState(CommOff) : CommOff;
    return reportState(m_sync ? CommSync : CommAsyn);
}

void CommMsqClass::onTick()
{
    m_timer->setInterval(ProbeMs);
    // The probe may wait 3000 ms to be received, less than the 4000 ms between ticks, so its time
    // is up before the next one goes out. Unlike a record it is sent as not recoverable.
    sendMessage(Road::EventLoop, SyncCheck, QString(), ProbeWaitMs, false);
    if (m_lastState == CommAsyn) {
        // Five ticks in Asyn bring the count from 0 to 20000; the sixth finds the limit reached,
        // tells the owner and starts again at 0. With ticks 4 s apart, the repeats come 24 s
        // apart.
        if (m_asynMs >= RepeatAsynMs) {
            m_asynMs = 0;
            const qint32 state = State();
            // Told again even when unchanged, so the owner sees it lasts.
            if (state == CommAsyn && m_parse)
                m_parse->OnChangeCommState(state);
        } else {
            m_asynMs += ProbeMs;
        }
    } else {
        m_asynMs = 0;
    }
}

void CommMsqClass::arrived(const QueueMessage &message)
{
    if (message.msgClass == QueueMessage::Ordinary) {
        // A message with one of these labels shows the server at work, so it counts like a
        // receipt; AsyncData leaves m_sync as it is. State() runs before ReadRec, so the change is
        // reported before the record is handled.
        if (message.label == SyncData || message.label == SyncCheck) {
            m_sync = true;
            State();
        }
        // SyncCheck ends here: it carries no record for the parser.
        if (message.label.endsWith(u"Data")) {
            if (message.body.size() > MaxRecordChars) {
                report(Road::EventLoop, Comm_Connect, QStringLiteral("CommMsq/Arrived"),
                       QStringLiteral("A record of %1 characters from \"%2\" was dropped (at most %3)")
                           .arg(message.body.size())
                           .arg(m_outName)
                           .arg(MaxRecordChars));
                return;
            }
            if (m_parse)
                m_parse->ReadRec(message.body, QStringLiteral("CommMsq/Arrived"));
        }
        return;
    }
    // Whatever is not an ordinary message is taken as a receipt: AckReceive means the server read
    // its queue, any other class means it did not, and m_sync falls back to false.
    m_sync = message.msgClass == QueueMessage::AckReceive;
    State();
}

void CommMsqClass::arrivedError(int code, const QString &text)
{
    // The own queue's broker went away: nothing comes in until it is back.
    m_sync = false;
    report(Road::EventLoop, Comm_Connect, QStringLiteral("CommMsq/Arrived"),
           QStringLiteral("(%1) %2").arg(code).arg(text));
    State();
}

bool CommMsqClass::sendMessage(Road road, const QString &label, const QString &body, int maxReceiveMs, bool recoverable)
{
    if (!m_client)
        return false;
    QueueMessage message;
    message.label = label;
    message.body = body;
    message.maxReceiveMs = maxReceiveMs;
    message.recoverable = recoverable;
    QString error;
    if (m_client->send(m_outName, message, error))
        return true;
    // The server's queue cannot be reached now: no longer in step, also
    // when the caller's handlers raise on the report.
    m_sync = false;
    try {
        report(road, Comm_Connect, QStringLiteral("CommMsq/Send"), error);
    } catch (...) {
        // The state is reported on this path as well, before the error leaves for the caller.
        State();
        throw;
    }
    State();
    return false;
}

bool CommMsqClass::send(const QString &Buffer, bool pbSyncRec)
{
    if (Buffer.isEmpty())
        return false;
    const qint32 state = State();
    // In Sync both kinds of record pass. In Asyn only a record with pbSyncRec false does, since
    // nobody is known to be reading the server's queue and a request would get no timely answer.
    if (!(state == CommSync || (!pbSyncRec && state == CommAsyn))) {
        report(Road::Call, Comm_State, QStringLiteral("CommMsq/Send"),
               QStringLiteral("Insufficient MsqState:") + CommStateToStr(state));
        return false;
    }
    return sendMessage(Road::Call, pbSyncRec ? SyncData : AsyncData, Buffer, pbSyncRec ? ProbeWaitMs : 0, true);
}

bool CommMsqClass::Closed(qint32)
{
    if (!m_opened)
        return true;
    if (m_timer)
        m_timer->setEnabled(false);
    if (m_client)
        m_client->close();
    m_opened = false;
    m_sync = false;
    // Set directly and not through reportState, so this step does not report Off to the owner.
    m_lastState = CommOff;
    return true;
}

} // namespace qor::busi
