// The message-queue server transport of the interface server.
#include "server/CommMsqSvrClass.h"

#include "actions/ActionViews.h"
#include "actions/CardDataCrypt.h"
#include "core/ObjPropertyCol.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "monitor/LinkStateNames.h"
#include "monitor/Masking.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

namespace qor {

namespace {

const QString Cls = QStringLiteral("CommMsqSvrClass");

constexpr qint16 StateSync = 0;
constexpr qint16 StateAsyn = -1;
constexpr qint16 StateOff = -2;

const QString kSyncData = QStringLiteral("SyncData");
const QString kAsyncData = QStringLiteral("AsyncData");
const QString kSyncCheck = QStringLiteral("SyncCheck");
constexpr int kSyncReceiveMs = 3000;

int indexOf(const Variant &value)
{
    bool ok = false;
    const int index = value.toString().toInt(&ok);
    return ok ? index : -1;
}

} // namespace

CommMsqSvrClass::CommMsqSvrClass(QObject *parent) : CommMainSvrClass(parent) {}

CommMsqSvrClass::~CommMsqSvrClass() = default;

void CommMsqSvrClass::readSettings(ObjPropertyCol &poCol)
{
    const QString objName = poCol.value(QStringLiteral("ObjName")).toString();
    m_settings = MqttSettings();
    if (objName.isEmpty())
        return;
    const QString node = GetCommPath(ConfObjRef(objName)) + QStringLiteral("/DBS");
    bool ok = false;
    const int port = ReadConf(node, QStringLiteral("MsqBrokerPort"), true).trimmed().toInt(&ok);
    if (ok && port > 0 && port <= 65535)
        m_settings.port = port;
    m_settings.user = ReadConf(node, QStringLiteral("MsqBrokerUser"), true);
    m_settings.password = ReadConfProtected(node, QStringLiteral("MsqBrokerPwd"), true);
}

bool CommMsqSvrClass::Init(const QString &psInName, ObjPropertyCol &poCol)
{
    moCol = &poCol;
    msInName = psInName;
    readSettings(poCol);
    m_client = std::make_unique<MqttQueueClient>(m_settings);
    m_client->onArrived = [this](const QueueMessage &message) { arrived(message); };
    m_client->onArrivedError = [this](int code, const QString &text) { arrivedError(code, text); };

    QString error;
    if (!m_client->open(psInName, error))
        OnError(Config_InvValue, Cls + QStringLiteral("/CreateQueue"),
                QStringLiteral("Can't open MessageQueue:\"") + psInName + QStringLiteral("\" / MSMQ-Code:")
                    + QString::number(Comm_Connect) + QStringLiteral(" MSMQ-Descr:\"") + error + u'"',
                QStringLiteral("Program terminates!"), 48);
    m_state = {StateOff};
    m_outNames.clear();
    m_indexOf.clear();
    mvMsqIdx = 0;
    m_tableEmpty = true;
    // The queue was only tried; the broker keeps it until Connect.
    m_client->close();
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init CommMsqSvrClass(") + psInName + QStringLiteral(")-->done"));
    return true;
}

qint16 CommMsqSvrClass::Connect()
{
    if (!m_client)
        throw RaisedError(Comm_Connect, Cls + QStringLiteral("/Connect"), QStringLiteral("Init was not called"));
    QString error;
    if (!m_client->open(msInName, error))
        throw RaisedError(Comm_Connect, Cls + QStringLiteral("/Connect"), error);
    return State(Variant(qint32(0)));
}

bool CommMsqSvrClass::Closed()
{
    SetState(Variant(qint32(0)), StateOff);
    // The own queue is closed even when no workstation ever wrote, so that
    // a later Connect opens it afresh.
    if (m_client)
        m_client->close();
    mvMsqIdx = 0;
    m_tableEmpty = true;
    return true;
}

QString CommMsqSvrClass::wsText(const QString &formatName) const
{
    if (!formatName.contains(QStringLiteral("OS:")))
        return formatName;
    return QStringLiteral("/WS:") + QueueAddress::parse(formatName).host;
}

int CommMsqSvrClass::ackIndex(const QueueMessage &message) const
{
    if (message.responseQueue.isEmpty() || m_tableEmpty)
        return 0;
    return m_indexOf.value(QueueAddress::parse(message.responseQueue).formatName().toUpper(), 0);
}

void CommMsqSvrClass::arrived(const QueueMessage &message)
{
    try {
        const QString ws = wsText(message.adminQueue.isEmpty() ? message.responseQueue : message.adminQueue);
        if (message.msgClass == QueueMessage::Ordinary) {
            const QueueAddress sender = QueueAddress::parse(message.adminQueue);
            if (!sender.isValid()) {
                OnError(Comm_State, Cls + QStringLiteral("/moInMsqEvent_Arrived"),
                        QStringLiteral("A message without a valid sender queue was dropped: \"") + message.adminQueue
                            + u'"',
                        QString(), -1);
                return;
            }
            const QString key = sender.formatName().toUpper();
            int index = m_tableEmpty ? 0 : m_indexOf.value(key, 0);
            if (index == 0) {
                if (m_tableEmpty) {
                    m_outNames.clear();
                    m_indexOf.clear();
                    m_state = m_state.mid(0, 1);
                    m_tableEmpty = false;
                }
                if (m_outNames.size() >= MaxIndex) {
                    OnError(Comm_State, Cls + QStringLiteral("/moInMsqEvent_Arrived"),
                            QStringLiteral("The queue table is full (%1 queues): the message of %2 is not taken")
                                .arg(MaxIndex)
                                .arg(key),
                            QString(), -1);
                    return;
                }
                m_outNames.append(key);
                m_indexOf.insert(key, int(m_outNames.size()));
                m_state.append(StateOff);
                index = int(m_outNames.size());
            }
            mvMsqIdx = index;
            const QString tag = QStringLiteral("(MSQ:") + QString::number(index) + ws + u')';
            if (message.label == kSyncData || message.label == kSyncCheck) {
                SetState(Variant(qint32(0)), StateSync);
                SetState(Variant(qint32(index)), StateSync);
                OnMonDisplay(MonMessLvl4, tag + u' ' + message.label);
            }
            if (message.label.endsWith(QStringLiteral("Data")))
                OnReceived(message.body, Variant::array({Variant(qint32(index)), Variant(tag)}));
            return;
        }

        // A receipt. One that names no queue of the table is shown and
        // changes nothing: the table and its states stay as they are.
        const int index = ackIndex(message);
        const QString prefix = QStringLiteral("(MSQ:") + QString::number(index) + ws;
        if (index == 0) {
            OnMonDisplay(MonRecSend, prefix + QStringLiteral(") Receipt for no known queue (Msg.Class:")
                                         + QString::number(message.msgClass) + u')');
            return;
        }
        mvMsqIdx = index;
        const Variant at{qint32(index)};
        const auto nak = [&](qint16 state, const QString &text) {
            SetState(at, state);
            OnMonDisplay(MonRecSend, prefix + text);
        };
        switch (message.msgClass) {
        case QueueMessage::AckReceive:
            nak(StateSync, QStringLiteral(") MsqAck"));
            break;
        case QueueMessage::NackBadDestination:
            nak(StateOff, QStringLiteral(") MsqNak [MQMSG_CLASS_NACK_BAD_DST_Q]"));
            OnError(Comm_State, QStringLiteral("CommMsqClass/moInMsqEvent_Arrived"),
                    QStringLiteral("MessageQueue not available"), QString(), -1);
            break;
        case QueueMessage::NackReachQueueTimeout:
            nak(StateAsyn, QStringLiteral(") MsqNak [MQMSG_CLASS_NACK_REACH_QUEUE_TIMEOUT]"));
            break;
        case QueueMessage::NackQueueExceedQuota:
            nak(StateOff, QStringLiteral(") MsqNak [MQMSG_CLASS_NACK_Q_EXCEED_QUOTA]"));
            OnError(Comm_State, Cls + QStringLiteral("/moInMsqEvent_Arrived"), QStringLiteral("MessageQueue is full"),
                    QString(), -1);
            break;
        case QueueMessage::NackQueueDeleted:
            nak(StateOff, QStringLiteral(") MsqNak [MQMSG_CLASS_NACK_Q_DELETED]"));
            OnError(Comm_State, Cls + QStringLiteral("/moInMsqEvent_Arrived"), QStringLiteral("MessageQueue deleted"),
                    QString(), -1);
            break;
        case QueueMessage::NackReceiveTimeout:
            nak(StateAsyn, QStringLiteral(") MsqNak [MQMSG_CLASS_NACK_RECEIVE_TIMEOUT]"));
            break;
        default:
            nak(StateOff, QStringLiteral(") MsqNak [UnDef:") + QString::number(message.msgClass) + u']');
            OnMonDisplay(MonRecSend, QStringLiteral("(MSQ:") + QString::number(index) + QStringLiteral(")MsqNak"));
            OnError(Comm_State, QStringLiteral("CommMsqClass/moInMsqEvent_Arrived"),
                    QStringLiteral("Unknown MessageQueue Nak (Msg.Class:") + QString::number(message.msgClass)
                        + QStringLiteral(") / can't send record:\"") + message.body + u'"',
                    QString(), -1);
            break;
        }
    } catch (const RaisedError &e) {
        OnError(Err_Global, Cls + QStringLiteral("/moInMsqEvent_Arrived/") + e.source(),
                QStringLiteral("(SystemErrNum:") + QString::number(e.number()) + QStringLiteral(") , Description:")
                    + e.description(),
                QString(), -1);
    }
}

void CommMsqSvrClass::arrivedError(int code, const QString &text)
{
    OnError(Comm_State, Cls + QStringLiteral("/moInMsqEvent_ArrivedError"),
            QStringLiteral("MsqEvent_ArrivedError / MSMQ-Code:") + QString::number(code) + QStringLiteral(" / ") + text,
            QString(), -1);
}

void CommMsqSvrClass::Send(const QString &Buffer, const Variant &piMsqIdx, bool pbSync)
{
    const int index = indexOf(piMsqIdx);
    qint16 state = State(piMsqIdx);
    bool allowed = false;
    if (state != StateOff) {
        state = State(piMsqIdx);
        allowed = state == StateSync || !pbSync;
    }
    if (!allowed || index < 1 || index > m_outNames.size()) {
        OnError(Comm_State, Cls + QStringLiteral("/Send"),
                QStringLiteral("Insufficient MsqState(") + QString::number(index) + QStringLiteral("):")
                    + CommStateToStr(Variant(qint32(state))),
                QStringLiteral("Can't send Action"), -1);
        return;
    }
    QueueMessage message;
    message.label = pbSync ? kSyncData : kAsyncData;
    message.maxReceiveMs = pbSync ? kSyncReceiveMs : 0;
    message.body = Buffer;
    message.recoverable = true;
    QString error;
    if (!m_client->send(m_outNames[index - 1], message, error)) {
        OnError(Comm_State, Cls + QStringLiteral("/Send"), error, QStringLiteral("Can't send Action"), -1);
        return;
    }
    const bool mask = moCol && IsMaskNeeded(*moCol, MonRecSend);
    OnMonDisplay(MonRecReceived,
                 QStringLiteral("(MSQ:") + QString::number(index) + u')' + (mask ? GetMaskedXml(Buffer) : Buffer));
    OnSend(Buffer, piMsqIdx, pbSync);
}

QString CommMsqSvrClass::MsqName(const Variant &piMsqIdx) const
{
    const int index = indexOf(piMsqIdx);
    if (index < 1 || index > m_outNames.size())
        return QString();
    return m_outNames[index - 1];
}

qint16 CommMsqSvrClass::State(const Variant &piMsqIdx) const
{
    const int index = indexOf(piMsqIdx);
    // An index without a queue can take nothing.
    if (index < 0 || index >= m_state.size())
        return StateOff;
    qint16 result = StateSync;
    if (!m_client || !m_client->isOpen())
        result = StateOff;
    else
        // The own queue is readable by the workstations: a state that is
        // not Sync reads as Asyn while it is open.
        result = m_state[index] != StateSync ? StateAsyn : StateSync;
    if (result != m_state[index]) {
        m_state[index] = result;
        const_cast<CommMsqSvrClass *>(this)->raiseState(result, index);
    }
    return result;
}

void CommMsqSvrClass::SetState(const Variant &piMsqIdx, qint16 piState)
{
    const int index = indexOf(piMsqIdx);
    if (index < 0 || index >= m_state.size() || m_state[index] == piState)
        return;
    m_state[index] = piState;
    raiseState(piState, index);
}

void CommMsqSvrClass::raiseState(qint16 state, int index)
{
    QString name = index == 0 ? QueueAddress::parse(msInName).formatName() : MsqName(Variant(qint32(index)));
    if (name.contains(QStringLiteral("OS:")))
        name = wsText(name);
    OnMonDisplay(MonMessLvl2, QStringLiteral("MSMQ(Idx:") + QString::number(index) + name + QStringLiteral(") / State=")
                                  + CommStateToStr(Variant(qint32(state))));
    ChangeCommState(state, Variant(qint32(index)));
}

} // namespace qor
