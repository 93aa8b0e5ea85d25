// The workstation's TCP channel to the interface server.
#include "qorbusi/CommTcpClass.h"

#include "core/EventLoop.h"
#include "core/LowDelay.h"
#include "core/QorErrorModule.h"
#include "core/RecordFields.h"
#include "core/RunGuarded.h"
#include "core/Rounding.h"
#include "core/Timer.h"
#include "core/ValueTests.h"
#include "qorbusi/BusiErrorClass.h"
#include "qorbusi/BusiStateTexts.h"
#include "qorbusi/CommMsqDbsClass.h"
#include "qorbusi/CommWsDbsClass.h"
#include "qorbusi/ParseBusiClass.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QSignalBlocker>
#include <QTcpSocket>
#include <QThread>
#include <QTime>

#include <cmath>

namespace qor::busi {

namespace {

// Sends records to the interface server over TCP, each closed by the byte 0x04, or as rows of
// table IACT while the connection is down and the database is open. Init must come first: it makes
// the timer and the socket and reads options and address. Connect only takes the database and
// starts the timer; onTick makes the connection attempts. Arriving bytes pass through the splitter
// to ReadRec. State() is worked out afresh from database and socket, so the socket's signals
// merely call it. While send waits it runs events, so other handlers can run inside it.
constexpr char RecordEnd = '\x04';

// Lets pending events run for about ms.
void letEventsRun(int ms)
{
    // Returns as soon as nothing is pending, so ms is a limit and not a pause; a caller that wants
    // to wait has to loop.
    QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
}

} // namespace

CommTcpClass::Options CommTcpClass::ReadOptions(const QString &featureItem)
{
    // Starts from the defaults on every reading: an entry that is missing, no number or out of
    // range falls back to its default, not to the value read before. With 5, 30 and 3 as items 1
    // to 3, timerMs becomes 5000, reportMs 30000 and tolerance 3.
    Options options;
    const auto value = [&](qint32 index, double &out) {
        const QString item = GetListItem(featureItem, index, QStringLiteral("/"));
        // Read by the regional settings, as the number test above reads it.
        const Variant number(item);
        if (!HasNumber(number, false))
            return false;
        out = number.numericForm().value_or(0.0);
        return true;
    };
    double v = 0;
    if (value(1, v) && v >= 2 && v <= 30)
        options.timerMs = RoundToInteger<qint32>(v * 1000).value_or(options.timerMs);
    // The lower limit is the timer period just read, so the order of these steps matters: with a
    // period of 10 s, a report time of 8 s is ignored.
    if (value(2, v) && v >= options.timerMs / 1000.0 && v <= 90)
        options.reportMs = RoundToInteger<qint32>(v * 1000).value_or(options.reportMs);
    // A tolerance that no 16-bit number holds is ignored as one above 100 is.
    if (value(3, v) && v <= 100)
        options.tolerance = RoundToInteger<qint16>(v).value_or(options.tolerance);
    return options;
}

// The buffer and the skipping flag outlast the call, so a record may be spread over several
// arrivals. Fed "AB", 0x04, "C", it returns "AB" and keeps "C"; a later "D", 0x04 then returns
// "CD".
QStringList CommTcpClass::Splitter::feed(const QByteArray &bytes, bool &dropped)
{
    QStringList records;
    dropped = false;
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype end = bytes.indexOf(RecordEnd, from);
        const qsizetype stop = end < 0 ? bytes.size() : end;
        if (!m_skipping) {
            // The end mark is not counted, and a record of exactly MaxRecordBytes is still kept.
            if (m_buffer.size() + (stop - from) > MaxRecordBytes) {
                // Too long for a record: what came of it is dropped and the
                // rest up to its end mark is skipped.
                m_buffer.clear();
                m_skipping = true;
                dropped = true;
            } else {
                m_buffer.append(bytes.constData() + from, stop - from);
            }
        }
        // No end mark is left: what has been gathered, or the skipping, carries on with the next
        // arrival.
        if (end < 0)
            break;
        // Two end marks in a row give an empty record, which is returned like any other.
        if (!m_skipping)
            records.append(QString::fromLatin1(m_buffer));
        m_buffer.clear();
        // The end mark also ends the skipping, so the record after an overlong one is taken
        // normally.
        m_skipping = false;
        from = end + 1;
    }
    return records;
}

CommTcpClass::CommTcpClass(BusiLinkServices services) : m_services(std::move(services)) {}

CommTcpClass::~CommTcpClass()
{
    // The timer goes first, so that no tick can reach the socket while it is taken down.
    m_timer.reset();
    if (m_socket) {
        // The channel's own end, going away with its owner, tells nobody:
        // the owner's parts may be gone already.
        QObject::disconnect(m_socket, nullptr, nullptr, nullptr);
        m_socket->abort();
        delete m_socket;
    }
}

bool CommTcpClass::Init(const QString &psOutName, const QString &psInName, ParseBusiClass *poParse, SysTrayForm *)
{
    m_parse = poParse;
    if (!m_timer) {
        m_timer = EventLoop::current().createTimer();
        m_timer->setTickHandler([this] { onLoop(QStringLiteral("CommTcp/moSyncTimer_Tick"), [this] { onTick(); }); });
    }
    // Made once and kept by a later Init; making the connections again would run each handler
    // twice per signal.
    if (!m_socket) {
        m_socket = new QTcpSocket;
        KeepLowDelay(m_socket.data());
        QObject::connect(m_socket, &QTcpSocket::connected,
                         [this] { onLoop(QStringLiteral("CommTcp/moTcp_Connect"), [this] { State(); }); });
        QObject::connect(m_socket, &QTcpSocket::errorOccurred, [this](QAbstractSocket::SocketError) {
            onLoop(QStringLiteral("CommTcp/moTcp_Error"), [this] {
                // The next ticks connect again; the error itself is no report.
                if (m_socket && m_socket->state() != QAbstractSocket::UnconnectedState)
                    m_socket->abort();
                State();
            });
        });
        QObject::connect(m_socket, &QTcpSocket::disconnected,
                         [this] { onLoop(QStringLiteral("CommTcp/moTcp_Close"), [this] { State(); }); });
        QObject::connect(m_socket, &QTcpSocket::readyRead, [this] { m_reader.announce(); });
        // Qt does not emit readyRead while its handler runs, but reports each
        // read from the system here.
        QObject::connect(m_socket, &QTcpSocket::channelReadyRead, [this](int) { m_reader.noteArrival(); });
        QObject::connect(m_socket, &QTcpSocket::bytesWritten, [this](qint64) {
            onLoop(QStringLiteral("CommTcp/moTcp_SendComplete"), [this] { onBytesWritten(); });
        });
    }
    m_options = ReadOptions(m_services.busiFeature ? m_services.busiFeature(QStringLiteral("TCP/")) : QString());
    m_host = psOutName;
    // The port is a 32-bit number: one beyond that width is the overflow
    // error of Init, never another port; a number that is no port, or a
    // text that is no number, is an invalid address.
    const Variant portText(psInName.trimmed());
    std::optional<qint32> port;
    if (HasNumber(portText, true)) {
        port = RoundToInteger<qint32>(portText);
        if (!port) {
            m_port = 0;
            if (m_parse && m_parse->QorError())
                m_parse->QorError()->SetError(Comm_Connect, QStringLiteral("CommTcp/Init/"),
                                              QStringLiteral("Overflow"));
            return false;
        }
    }
    // Zero stands for an invalid address: "4000" gives 4000, while "70000" fits 32 bits but is no
    // port, becomes 0 and is reported below with the text as it was given.
    m_port = port && *port > 0 && *port <= 65535 ? quint16(*port) : 0;
    m_lastState = CommOff;
    if (m_port == 0 || m_host.isEmpty()) {
        if (m_parse && m_parse->QorError())
            m_parse->QorError()->SetError(
                Comm_Connect, QStringLiteral("CommTcp/Init/"),
                QStringLiteral("Invalid TcpServer address:\"%1:%2\"").arg(psOutName, psInName));
        return false;
    }
    return true;
}

bool CommTcpClass::Connect()
{
    // Taken here and not in Init; until then State() answers Off without reporting it.
    m_dbs = m_services.dbs;
    // Position 3 gets its first tick after 600 ms, position 1, or a missing service, after 200 ms.
    // From that tick on, onTick sets the regular period.
    const qint32 pos = m_services.activeQorPos ? m_services.activeQorPos() : 1;
    // The interfaces of one workstation make their first attempts one after
    // another.
    m_timer->setInterval(qMax(1, pos) * 200);
    m_timer->setEnabled(true);
    const qint32 state = State();
    // No attempt has been started by this call, so success usually means Asyn: the database is
    // open and records can go into the table.
    return state == CommSync || state == CommAsyn;
}

qint32 CommTcpClass::State()
{
    if (!m_dbs)
        return CommOff;
    // The open database gives at least Asyn. A connected socket raises that to Sync below, even
    // when the database is not open.
    qint32 state = m_dbs->State() == 0 ? CommAsyn : CommOff;
    if (!m_socket)
        return state;
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        state = CommSync;
    return reportState(state);
}

void CommTcpClass::closeSocket(int waitMs)
{
    if (!m_socket || m_socket->state() == QAbstractSocket::UnconnectedState)
        return;
    m_socket->disconnectFromHost();
    // disconnectFromHost lets bytes still to be written go out first, which can leave the socket
    // closing for a while. After waitMs abort ends it at once and drops what is unsent.
    if (m_socket->state() != QAbstractSocket::UnconnectedState && !m_socket->waitForDisconnected(waitMs))
        m_socket->abort();
}

bool CommTcpClass::Closed(qint32 piCommState)
{
    if (m_timer)
        m_timer->setEnabled(false);
    if (!m_socket)
        return true;
    // A pending attempt gets at most one timer period; a connection that
    // does not close gets a second.
    const QDeadlineTimer pending(qMin(m_options.timerMs, 10000));
    while (!pending.hasExpired()
           && (m_socket->state() == QAbstractSocket::HostLookupState
               || m_socket->state() == QAbstractSocket::ConnectingState)) {
        m_socket->abort();
        letEventsRun(10);
    }
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        return true;
    {
        // The owner is told the given state, not what the closing passes.
        const QSignalBlocker quiet(m_socket.data());
        closeSocket(1000);
    }
    m_lastState = piCommState;
    return true;
}

QString CommTcpClass::timeText() const
{
    // Gives for example "14:05:09,00 (7) "; the ",00" is fixed text, not a measured fraction.
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral(",00 (")
           + QString::number(m_services.qorNum ? m_services.qorNum() : 0) + QStringLiteral(") ");
}

void CommTcpClass::messLine(const QString &text)
{
    if (m_services.writeMessLine)
        m_services.writeMessLine(text);
}

bool CommTcpClass::send(const QString &Buffer, bool pbSyncRec)
{
    const QString source = QStringLiteral("CommTcp/Send");
    if (Buffer.isEmpty())
        return false;
    BusiErrorClass *error = m_parse ? m_parse->QorError() : nullptr;
    qint32 state = State();
    if (!(state == CommSync || (!pbSyncRec && state == CommAsyn))) {
        if (error)
            error->SetError(Comm_State, source, QStringLiteral("Insufficient TcpState:") + CommStateToStr(state));
        return false;
    }
    state = State();
    // The test above lets only records that expect no answer through in Asyn. The row is then the
    // whole sending: nothing is waited for, and the result of the insert is returned.
    if (state == CommAsyn)
        return m_dbs
               && CommMsqDbsClass::InsertIactRow(*m_dbs, m_services.qorNum ? m_services.qorNum() : 0,
                                                 m_socket ? m_socket->localAddress().toString() : QString(), Buffer);
    if (state != CommSync)
        return false;
    // The library writes pure ASCII; the wire takes one byte a character.
    m_socket->write(Buffer.toLatin1() + RecordEnd);
    int retries = 0;
    qint32 sleeps = 0;
    const bool noWait = m_services.doEventOff && m_services.doEventOff();
    // At most three rounds of about a second each. The record is written once, before the first
    // round; a round that ends without completion is followed by another only while the socket is
    // connected.
    for (;;) {
        m_sendComplete = false;
        // With events switched off nothing could report completion, so the record counts as sent
        // once it is in the socket's buffer.
        if (noWait) {
            m_sendComplete = true;
            break;
        }
        QElapsedTimer waited;
        waited.start();
        // onBytesWritten sets the flag from within letEventsRun. The socket is tested on every
        // turn, because the events run here can also end the connection.
        while (!m_sendComplete && waited.elapsed() < 1000 && m_socket
               && m_socket->state() == QAbstractSocket::ConnectedState) {
            m_socket->flush();
            letEventsRun(10);
            if (!m_sendComplete)
                QThread::msleep(1);
            ++sleeps;
        }
        messLine(timeText()
                 + QStringLiteral("TCP_SendComplete(%1sec./%2*Loop)=%3")
                       .arg(waited.elapsed() / 1000.0)
                       .arg(sleeps)
                       .arg(m_sendComplete ? QStringLiteral("True") : QStringLiteral("False")));
        if (m_sendComplete || retries == 2 || !m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
            break;
        ++retries;
        // A space and not the record again, which is already in the stream and would arrive twice.
        // Blanks can therefore stand between an end mark and the next record.
        m_socket->write(" ");
    }
    if (m_sendComplete)
        return true;
    // After all three rounds retries is 2 and the text says 3 sec.; a connection lost in the first
    // round gives 1.
    if (error)
        error->SetError(Comm_Global, source, QStringLiteral("SEND_TIMEOUT(%1sec.) occurred").arg(retries + 1));
    // No send is waiting any more, so a bytesWritten that comes late finds the flag set and is
    // logged as delayed.
    m_sendComplete = true;
    return false;
}

void CommTcpClass::onBytesWritten()
{
    if (m_services.doEventOff && m_services.doEventOff()) {
        messLine(QStringLiteral("-->") + timeText() + QStringLiteral("TCP_SendComplete Event"));
        return;
    }
    // Qt reports each portion written. Only an empty buffer means the whole record has gone to the
    // system, which does not yet mean that the server has it.
    if (m_socket && m_socket->bytesToWrite() > 0)
        return;
    if (!m_sendComplete) {
        m_sendComplete = true;
        return;
    }
    messLine(QStringLiteral("-->") + timeText()
             + QStringLiteral("TCP_SendComplete Event delayed (after SEND_TIMEOUT)"));
}

qint64 CommTcpClass::bytesWaiting() const
{
    return m_socket ? m_socket->bytesAvailable() : 0;
}

void CommTcpClass::onLoop(const QString &source, const std::function<void()> &step)
{
    BusiErrorClass *error = m_parse ? m_parse->QorError() : nullptr;
    // Lives until the step has returned, and so spans everything the step reports. With a parser,
    // the step runs through its guarded under the given source name, otherwise through RunGuarded.
    const BusiErrorClass::EventLoopRoad road(error);
    if (m_parse)
        m_parse->guarded(source, step);
    else
        RunGuarded(step);
}

void CommTcpClass::onReadyRead()
{
    onLoop(QStringLiteral("CommTcp/moTcp_DataArrival"), [this] { readArrival(); });
}

void CommTcpClass::readArrival()
{
    if (!m_socket)
        return;
    bool dropped = false;
    // All waiting bytes are taken at once, and the complete records stand in a local list, so what
    // happens during ReadRec cannot change it.
    const QStringList records = m_splitter.feed(m_socket->readAll(), dropped);
    // The records complete in this arrival are handed on whatever the
    // report of the dropped one meets in the owner's handlers.
    if (dropped)
        reportError(Comm_Global, QStringLiteral("CommTcp/moTcp_DataArrival"),
                    QStringLiteral("Record longer than %1 bytes without its end mark; dropped")
                        .arg(Splitter::MaxRecordBytes));
    for (const QString &record : records) {
        if (!m_parse)
            break;
        // A record that fails is reported by itself; the next one is still
        // taken, none of this arrival is lost.
        m_parse->ReadRec(record, QStringLiteral("CommTcp/moTcp_DataArrival"));
        // ReadRec runs the owner's code, so parser and socket are tested again for each record.
        if (!m_socket)
            break;
    }
}

void CommTcpClass::onTick()
{
    // Replaces the short first interval set by Connect, and puts a period re-read further down
    // into effect one tick later.
    m_timer->setInterval(m_options.timerMs);
    if (State() == CommSync) {
        m_notSyncMs = 0;
        return;
    }
    const qint32 status = m_services.icfgStatus ? m_services.icfgStatus() : 0;
    // Attempts are made only at status 0, which a missing service also counts as. At any other
    // status just the time out of Sync is counted and reported.
    if (status == 0) {
        const auto socketState = m_socket->state();
        bool attempt = true;
        if (socketState == QAbstractSocket::ConnectingState || socketState == QAbstractSocket::HostLookupState) {
            // With a tolerance of 3, three ticks leave a pending attempt alone and the fourth
            // reports it, aborts it and starts a new one. The ticks that wait return before
            // m_notSyncMs grows.
            if (m_connectingPeriods < m_options.tolerance) {
                ++m_connectingPeriods;
                return;
            }
            reportError(Comm_Connect, QStringLiteral("CommTcp/moSyncTimer_Tick"),
                        QStringLiteral("moTcp is still connecting to TcpServer:\"%1:%2\" since %3 SyncTimer periods")
                            .arg(m_host)
                            .arg(m_port)
                            .arg(m_connectingPeriods),
                        QStringLiteral("moTcp will be closed via moSyncTimer_Tick"));
        }
        if (attempt) {
            m_connectingPeriods = 0;
            // connectToHost needs an unconnected socket, hence the abort. It returns at once; the
            // outcome comes later through the connected or errorOccurred signal.
            if (m_socket->state() != QAbstractSocket::UnconnectedState)
                m_socket->abort();
            m_socket->connectToHost(m_host, m_port);
        }
    }
    m_notSyncMs += m_options.timerMs;
    // With a period of 5000 and a report time of 15000, the third tick reaches 15000 and still
    // returns; the fourth, at 20000, reports.
    if (m_notSyncMs <= m_options.reportMs)
        return;
    // Read again here, so that changed settings take effect without a new Init while the channel
    // is out of Sync.
    m_options = ReadOptions(m_services.busiFeature ? m_services.busiFeature(QStringLiteral("TCP/")) : QString());
    const qint32 state = State();
    // Called directly, so the owner hears of a lasting state again even when it has not changed.
    if (m_parse)
        m_parse->OnChangeCommState(state);
    m_notSyncMs = 0;
}

} // namespace qor::busi
