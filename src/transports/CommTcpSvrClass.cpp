// The multi-client TCP server.
#include "transports/CommTcpSvrClass.h"

#include "core/CodePage.h"
#include "core/CollectionRoutines.h"
#include "core/HostInfo.h"
#include "core/ObjPropertyCol.h"
#include "xml/XmlConfigModule.h"
#include "layers/CommMainClass.h"
#include "layers/LayerSettings.h"
#include "monitor/LinkStateNames.h"
#include "monitor/Masking.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/CheckedArithmetic.h"
#include "core/Rounding.h"
#include "transports/CommTcpServForm.h"
#include "transports/CommTransport.h"
#include "transports/TcpSettings.h"
#include "transports/TcpSocketPort.h"
#include "actions/ActionViews.h"

#include <utility>

namespace qor {

namespace {
const QString Cls = QStringLiteral("CommTcpSvrClass");
constexpr QChar Stx(u'\x02');
constexpr QChar Etx(u'\x03');
constexpr QChar Eot(u'\x04');
// How long a send waits for its completion.
constexpr qint32 SendWaitMs = 1000;
constexpr qint32 CloseWaitMs = 1000;
// Message type of the record lines that may need masking.
} // namespace

const QString CommTcpSvrClass::EftTypeCode = QStringLiteral("XML_ZMPOS_EFT");

CommTcpSvrClass::CommTcpSvrClass(QObject *parent) : CommMainSvrClass(parent) {}

CommTcpSvrClass::~CommTcpSvrClass()
{
    delete m_form;
}

int CommTcpSvrClass::indexOf(const Variant &piMsqIdx)
{
    // Rounded half to even before the range test, so that the test and the
    // index agree.
    const std::optional<double> number = piMsqIdx.numericForm();
    const std::optional<int> index = number ? RoundToInteger<int>(*number) : std::nullopt;
    if (!index || *index < 0 || *index > MaxIndex)
        throw RaisedError(System_SubscriptOutOfRange, CommTransport::ProjectName,
                          QStringLiteral("No connection index: \"%1\"").arg(piMsqIdx.toString()));
    return *index;
}

bool CommTcpSvrClass::Init(const QString &psInName, ObjPropertyCol &poCol)
{
    BusyScope busy(this);
    try {
        moCol = &poCol;
        delete m_form;
        m_form = new CommTcpServForm(this);
        SetColItem(poCol, Variant::object(m_form), QStringLiteral("CommTcpSvrFrm") + LayerObjName(poCol));
        connect(m_form, &CommTcpServForm::connectionRequest, this, &CommTcpSvrClass::onConnectionRequest);
        connect(m_form, &CommTcpServForm::dataArrival, this, [this](int index, qint64) { onDataArrival(index); });
        connect(m_form, &CommTcpServForm::bytesWritten, this, [this](int index, qint64 bytes) {
            m_sends[index].BytesWritten(bytes, [this](bool written, const QString &line) {
                if (written)
                    OnMonDisplay(MonRecReceived, line);
            });
        });
        connect(m_form, &CommTcpServForm::closedEvent, this, &CommTcpSvrClass::onClosed);
        connect(m_form, &CommTcpServForm::errorEvent, this, &CommTcpSvrClass::onError);
        mlMsqState = QList<qint16>(m_form->count(), CommOff);
        m_connections = QList<Connection>(m_form->count());
        msTypeCode = LayerSettings::read(GetParsePath(poCol), QStringLiteral("FktLogo"));
        mlPort = TcpPortNumber(psInName);

        const QString comm = LayerCommPath(poCol);
        const QString layer1 = LayerSettings::read(comm, QStringLiteral("Layer1"));
        m_listenAddress = TcpListenAddress(comm);
        if (m_listenAddress.isEmpty())
            m_listenAddress = m_defaultListenAddress;
        m_allowedPeers = TcpAllowedPeers(comm);
        if (m_allowedPeers.trimmed().isEmpty())
            m_allowedPeers = m_defaultAllowedPeers;
        const QString maxConnections = LayerSettings::read(comm, QStringLiteral("MaxConnections"), true).trimmed();
        m_maxConnections = DefaultMaxConnections;
        if (!maxConnections.isEmpty()) {
            bool ok = false;
            m_maxConnections = maxConnections.toInt(&ok);
            if (!ok || m_maxConnections < 1 || m_maxConnections > MaxIndex)
                throw RaisedError(Config_InvValue, QStringLiteral("ReadConf"),
                                  QStringLiteral("Invalid value \"%1\" in: XmlPath:<%2/MaxConnections>")
                                      .arg(maxConnections, comm));
        }
        const QString dnsPath = comm + QLatin1Char('/') + QString(layer1).replace(QLatin1Char('/'), QLatin1Char('_'));
        QString dns = LayerSettings::read(dnsPath, QStringLiteral("MsqTcpDns"), true);
        QString local;
        if (dns != QStringLiteral("N") && msTypeCode != EftTypeCode) {
            dns = LayerSettings::read(dnsPath, QStringLiteral("MsqTcpDns"));
            bool numeric = false;
            const int n = dns.toInt(&numeric);
            // The address index is a 16-bit number: a wider one is the
            // overflow error of Init, not another address.
            local = numeric ? GetLocalIpAddr(FitOrOverflow<qint16>(n)) : GetHostName(QString());
        } else {
            local = GetLocalIpAddr(0);
        }
        OnMonDisplay(MonMessLvl3, QStringLiteral("Init CommTcpSvrClass(") + psInName + QLatin1Char(':') + local
                                      + QStringLiteral(")-->done"));
        return true;
    } catch (const RaisedError &e) {
        throw e.withSource(Cls + QStringLiteral("/Init/"));
    }
}

qint16 CommTcpSvrClass::Connect()
{
    BusyScope busy(this);
    try {
        if (!m_form)
            throw RaisedError(Comm_Connect, CommTransport::ProjectName, QStringLiteral("Transport not initialised"));
        TcpSocketPort *listener = m_form->element(0);
        listener->setBindAddress(m_listenAddress);
        if (listener->state() == TcpSocketPort::SockClosed)
            listener->listen(mlPort);
    } catch (const RaisedError &e) {
        OnError(e.number(), Cls + QStringLiteral("/Connect/") + e.source(), e.description(),
                QStringLiteral("Can't send Action"), -1);
    }
    return State(0);
}

QString CommTcpSvrClass::MsqName(const Variant &piMsqIdx) const
{
    const int index = indexOf(piMsqIdx);
    const TcpSocketPort *socket = m_form ? m_form->element(index) : nullptr;
    if (!socket)
        return QString();
    if (index == 0) {
        const QString local = socket->localIp();
        return local.isEmpty() ? GetLocalIpAddr(0) : local;
    }
    return socket->remoteHostIp();
}

QString CommTcpSvrClass::ConnectionLabel(int index) const
{
    const TcpSocketPort *socket = m_form ? m_form->element(index) : nullptr;
    const quint16 port = !socket ? 0 : (socket->remotePort() != 0 ? socket->remotePort() : socket->localPort());
    return QStringLiteral("TCP(Idx:") + QString::number(index) + QStringLiteral("/WS:") + MsqName(index)
           + QLatin1Char('[') + QString::number(port) + QStringLiteral("])");
}

qint16 CommTcpSvrClass::State(const Variant &piMsqIdx) const
{
    int index = 0;
    try {
        index = indexOf(piMsqIdx);
        const TcpSocketPort *socket = m_form ? m_form->element(index) : nullptr;
        if (!socket)
            throw RaisedError(System_SubscriptOutOfRange, CommTransport::ProjectName,
                              QStringLiteral("Connection %1 is not loaded").arg(index));
        const qint16 state = SocketToCommState(socket->state());
        if (index >= mlMsqState.size())
            mlMsqState.resize(index + 1, CommOff);
        if (state != mlMsqState.at(index)) {
            mlMsqState[index] = state;
            notifyState(state, index);
        }
        return state;
    } catch (const RaisedError &e) {
        const_cast<CommTcpSvrClass *>(this)->OnError(e.number(), Cls + QStringLiteral("/State/") + e.source(),
                                                     ConnectionLabel(index) + e.description(), QString(), -1);
        return CommOff;
    }
}

void CommTcpSvrClass::SetState(const Variant &piMsqIdx, qint16 piState)
{
    const int index = indexOf(piMsqIdx);
    if (index >= mlMsqState.size())
        mlMsqState.resize(index + 1, CommOff);
    if (piState != mlMsqState.at(index)) {
        mlMsqState[index] = piState;
        notifyState(piState, index);
    }
}

void CommTcpSvrClass::notifyState(qint16 state, int index) const
{
    auto *self = const_cast<CommTcpSvrClass *>(this);
    self->OnMonDisplay(MonMessLvl2, ConnectionLabel(index) + QStringLiteral(" / State=") + CommStateToStr(int(state)));
    self->ChangeCommState(state, index);
}

void CommTcpSvrClass::onConnectionRequest(int index, qint64 requestId)
{
    if (mbBusy) {
        OnMonDisplay(MonMessLvl2, QStringLiteral("moTcpFrm_ConnectionRequest refused --> Busy=True"));
        return;
    }
    BusyScope busy(this);
    mbBusy = true;
    try {
        if (index != 0)
            throw RaisedError(Comm_Connect, CommTransport::ProjectName,
                              QStringLiteral("ConnectionRequest on piMsqIdx(%1) <> MSQ_IN_IDX").arg(index));
        TcpSocketPort *listener = m_form->element(0);
        const QString peer = listener->remoteHostIp() + QLatin1Char(':') + QString::number(listener->remotePort());
        // A request that is not accepted is closed at once.
        if (!TcpPeerAllowed(m_allowedPeers, listener->remoteHostIp())) {
            OnMonDisplay(MonErrMsg, Cls + QStringLiteral(" --> Connection from ") + peer
                                        + QStringLiteral(" refused (not in AllowedPeers)"));
            mbBusy = false;
            return;
        }
        int free = 0;
        int open = 0;
        for (int i = 1; i < m_form->count(); ++i) {
            if (State(i) == CommOff) {
                if (free == 0)
                    free = i;
            } else {
                ++open;
            }
        }
        if (open >= m_maxConnections) {
            OnError(Comm_Connect, Cls + QStringLiteral("/ConnectionRequest"),
                    QStringLiteral("Connection from %1 refused: MaxConnections=\"%2\" reached")
                        .arg(peer)
                        .arg(m_maxConnections),
                    QString(), -1);
            mbBusy = false;
            return;
        }
        if (free == 0) {
            if (m_form->count() > MaxIndex)
                throw RaisedError(Comm_Connect, CommTransport::ProjectName,
                                  QStringLiteral("No free connection index left"));
            free = m_form->count();
            mlMsqState.resize(free + 1, CommOff);
            mlMsqState[free] = CommOff;
            m_form->load();
        }
        if (m_connections.size() <= free)
            m_connections.resize(free + 1);
        m_connections[free] = Connection();
        sendsGone(free);
        m_form->element(free)->accept(*m_form->element(0), requestId);
        // An accepted socket is connected at once; the state report tells
        // the owner of the new connection.
        State(free);
    } catch (const RaisedError &e) {
        OnError(e.number(), Cls + QStringLiteral("/ConnectionRequest/") + e.source(),
                ConnectionLabel(index) + QLatin1Char(' ') + e.description(), QString(), -1);
    }
    mbBusy = false;
}

void CommTcpSvrClass::onDataArrival(int index)
{
    BusyScope busy(this);
    try {
        TcpSocketPort *socket = m_form->element(index);
        if (m_connections.size() <= index)
            m_connections.resize(index + 1);
        m_connections[index].inbox += BytesToDeviceString(socket->getData());
        drain(index);
    } catch (const RaisedError &e) {
        OnError(Err_Global, Cls + QStringLiteral("/moTcpFrm_DataArrival/") + e.source(),
                ConnectionLabel(index) + QStringLiteral(" (SystemErrNum:") + QString::number(e.number())
                    + QStringLiteral(") , Description:") + e.description(),
                QString(), -1);
    }
}

void CommTcpSvrClass::drain(int index)
{
    // The owner may let events run while it handles a record: data arriving
    // then joins the inbox and is taken in order by the outer loop.
    if (m_connections[index].draining)
        return;
    m_connections[index].draining = true;
    const bool eft = msTypeCode == EftTypeCode;
    const QChar end = eft ? Etx : Eot;
    qsizetype pos = 0;
    while (index < m_connections.size() && pos < m_connections[index].inbox.size()) {
        Connection &conn = m_connections[index];
        const QChar c = conn.inbox.at(pos++);
        if (c == end) {
            const QString record = conn.record;
            conn.record.clear();
            OnReceived(record, Variant::array({Variant(index), ConnectionLabel(index)}));
        } else if (eft && c == Stx) {
            conn.record.clear();
        } else {
            conn.record.append(c);
            if (conn.record.size() > MaxRecordLength) {
                conn.record.clear();
                OnError(Comm_Global, Cls + QStringLiteral("/moTcpFrm_DataArrival"),
                        ConnectionLabel(index) + QStringLiteral(" Record longer than %1 characters dropped")
                                                     .arg(MaxRecordLength),
                        QString(), -1);
            }
        }
    }
    if (index < m_connections.size()) {
        m_connections[index].inbox.clear();
        m_connections[index].draining = false;
    }
}

void CommTcpSvrClass::sendsGone(int index)
{
    const auto it = m_sends.find(index);
    if (it != m_sends.end())
        it->ConnectionGone({});
}

void CommTcpSvrClass::resetConnection(int index)
{
    if (index < m_connections.size() && !m_connections[index].draining)
        m_connections[index] = Connection();
}

void CommTcpSvrClass::Send(const QString &Buffer, const Variant &piMsqIdx, bool pbSync)
{
    BusyScope busy(this);
    try {
        const int index = indexOf(piMsqIdx);
        qint16 state = State(index);
        // A connection its peer has closed is refused as one that is Off,
        // before its close event runs: the system would take the record, and
        // the peer's system answer it with a reset. The state is not stored:
        // what the peer sent before its close still goes up first.
        if (state != CommOff && m_form->element(index)->closedByPeer())
            state = CommOff;
        if (state == CommOff || (pbSync && state < CommSync))
            throw RaisedError(Comm_State, CommTransport::ProjectName,
                              QStringLiteral("Insufficient TcpState for") + ConnectionLabel(index) + QStringLiteral("):")
                                  + CommStateToStr(int(state)));
        const bool eft = msTypeCode == EftTypeCode;
        const bool holdsFrameChar = eft ? Buffer.contains(Stx) || Buffer.contains(Etx) : Buffer.contains(Eot);
        if (holdsFrameChar)
            throw RaisedError(Comm_Global, CommTransport::ProjectName,
                              QStringLiteral("Record holds its own frame character, not sent"));
        const QString framed = eft ? Stx + Buffer + Etx : Buffer + Eot;
        const QByteArray bytes = DeviceStringToBytes(framed);
        // Shown as sent once the connection wrote all of its bytes, and
        // never when the connection went before that.
        const bool mask = moCol && IsMaskNeeded(*moCol, MonRecSend);
        const SendLedger::Ticket sent =
            m_sends[index].Begin(bytes.size(), ConnectionLabel(index) + (mask ? GetMaskedXml(Buffer) : Buffer));
        try {
            m_form->element(index)->sendData(bytes);
        } catch (const RaisedError &) {
            // Looked up again: events that ran inside may have added others.
            m_sends[index].Refused(sent);
            throw;
        }
        // The time-out decides nothing: bytes written later still show it.
        const bool settled = WaitUntil([&sent] { return *sent != SendLedger::Pending; }, SendWaitMs);
        if (*sent == SendLedger::Failed)
            throw RaisedError(Comm_Global, CommTransport::ProjectName,
                              QStringLiteral("The connection went before the data was written"));
        if (!settled)
            throw RaisedError(Comm_Global, CommTransport::ProjectName, QStringLiteral("SEND_TIMEOUT occurred"));
    } catch (const RaisedError &e) {
        OnError(e.number(), Cls + QStringLiteral("/Send/") + e.source(), e.description(),
                QStringLiteral("Can't send Action"), -1);
    }
}

void CommTcpSvrClass::onClosed(int index)
{
    BusyScope busy(this);
    try {
        TcpSocketPort *socket = m_form->element(index);
        // Records complete before the close still go up.
        if (socket->bytesAvailable() > 0)
            onDataArrival(index);
        socket->close();
        sendsGone(index);
        WaitUntil([socket] { return socket->state() == TcpSocketPort::SockClosed; }, CloseWaitMs);
        resetConnection(index);
        SetState(index, CommOff);
    } catch (const RaisedError &e) {
        OnError(e.number(), Cls + QStringLiteral("/moTcpFrm_Closed/") + e.source(), e.description(), QString(), -1);
    }
}

void CommTcpSvrClass::onError(int index, qint32 number, const QString &description)
{
    BusyScope busy(this);
    TcpSocketPort *socket = m_form->element(index);
    OnError(Comm_State, Cls + QStringLiteral("/moTcpFrm_Error/") + socket->name(),
            description + QStringLiteral(" - ErrorNum:") + QString::number(number),
            MsqName(index) + QStringLiteral(" connection closed by ") + Cls, -1);
    try {
        socket->close();
        sendsGone(index);
        WaitUntil([socket] { return socket->state() == TcpSocketPort::SockClosed; }, CloseWaitMs);
        resetConnection(index);
        OnMonDisplay(MonMessLvl3, ConnectionLabel(index) + QStringLiteral(" moTcpFrm_Error (DisConnect)"));
        SetState(index, CommAsyn);
        TcpSocketPort *listener = m_form->element(0);
        if (listener->state() == TcpSocketPort::SockClosed) {
            listener->setBindAddress(m_listenAddress);
            listener->listen(mlPort);
            OnMonDisplay(MonMessLvl3, QStringLiteral("Reset the tcpServ(0) to ListenMode"));
        }
    } catch (const RaisedError &e) {
        OnError(e.number(), Cls + QStringLiteral("/tcpServ(%1)_Error/").arg(index) + e.source(), e.description(),
                QString(), -1);
    }
}

bool CommTcpSvrClass::Closed()
{
    BusyScope busy(this);
    if (!m_form)
        return true;
    for (int i = m_form->count() - 1; i >= 0; --i) {
        m_form->element(i)->close();
        sendsGone(i);
        resetConnection(i);
        SetState(i, CommOff);
    }
    return true;
}

void CommTcpSvrClass::releaseResources()
{
    if (!m_form)
        return;
    for (int i = m_form->count() - 1; i >= 0; --i)
        if (TcpSocketPort *socket = m_form->element(i))
            socket->close();
}

} // namespace qor
