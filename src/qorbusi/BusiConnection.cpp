// One workstation interface connection.
#include "qorbusi/BusiConnection.h"

#include "core/QorErrorModule.h"
#include "qorbusi/BusiStateTexts.h"
#include "qorbusi/BusiXmlLogic.h"
#include "qorbusi/CommHostClass.h"

#include <QTime>

namespace qor::busi {

BusiConnection::BusiConnection()
{
    m_error.setOccurredHandler([this](qint32 number, bool) {
        WriteMessLine(m_error.ErrMsg());
        if (m_events.qorError)
            m_events.qorError(number);
    });
    ParseBusiClass::Events events;
    events.changeLinkState = [this](qint16 state) {
        WriteMessLine(QStringLiteral("Link: ") + LinkStateToStr(state));
        if (m_events.changeLinkState)
            m_events.changeLinkState(state);
    };
    events.changeCommState = [this](qint32 state) {
        WriteMessLine(QStringLiteral("Comm: ") + CommStateToStr(state));
        if (m_events.changeCommState)
            m_events.changeCommState(state);
    };
    events.changeSchema = [this] {
        if (m_events.changeSchema)
            m_events.changeSchema();
    };
    events.onComm = [this](const QString &record) { onComm(record); };
    m_parse.Init(&m_error, std::move(events));
    m_parse.setTransportMaker([this](qint32) -> std::unique_ptr<CommWsMainClass> {
        if (!m_hostSend)
            return nullptr;
        auto channel = std::make_unique<CommHostClass>(m_hostSend, m_hostState);
        m_hostChannel = channel.get();
        return channel;
    });
}

BusiConnection::~BusiConnection()
{
    m_error.setOccurredHandler(nullptr);
}

void BusiConnection::setDatabase(std::unique_ptr<BusiDbsServer> server)
{
    m_server = std::move(server);
    m_dbs.Init(m_server.get(), &m_error);
}

void BusiConnection::setHostChannel(std::function<bool(const QString &, bool)> send)
{
    m_hostSend = std::move(send);
}

void BusiConnection::setHostChannelState(qint32 state)
{
    m_hostState = state;
    if (m_hostChannel)
        m_hostChannel->setHostState(state);
}

void BusiConnection::hostChannelReceived(const QString &record)
{
    // What the host's channel delivers reaches the parser even before the
    // link is up: the parser decides what it accepts.
    m_parse.ReadRec(record);
}

void BusiConnection::setLogFolder(const QString &folder)
{
    m_logFolder = folder;
}

void BusiConnection::WriteMessLine(const QString &text)
{
    const QString line = QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral(",00 (")
                         + QString::number(m_qorNum) + QStringLiteral(") ") + GetMaskedXml(Variant(text));
    m_tray.SysTrayMessLine(line);
}

bool BusiConnection::Connect(qint32 piQorNum)
{
    m_qorNum = piQorNum;
    if (!m_logFolder.isEmpty()) {
        const QString terminal = m_services.terminalName ? m_services.terminalName() : QString();
        m_tray.SetLogFileName(m_logFolder + QStringLiteral("/QorBusi_") + SysTrayForm::SafeNamePart(terminal)
                              + QLatin1Char('_') + QString::number(piQorNum) + QStringLiteral(".log"));
        m_tray.SetWriteLog(true);
    }
    m_parse.SetLinkAllow(0);
    m_hostChannel = nullptr;
    const bool connected = m_parse.Connect(QString(), QString(), MsqTypeTcp, &m_tray);
    if (!m_server)
        return connected;
    return GetIsch() && connected;
}

bool BusiConnection::GetIsch()
{
    const QString source = QStringLiteral("QorBusi/GetIsch");
    QString query = QStringLiteral("SELECT ISCH_ID, ISCH_NAME, ISCH_DATA FROM ISCH WHERE ISCH_ICFG_ID = :QorNum "
                                   "ORDER BY ISCH_ID");
    qint32 kind = SetQuery;
    qint32 slot = 0;
    Variant params = InfoOfParams({{QStringLiteral("QorNum"), Variant(m_qorNum), 3}});
    const bool ran = m_dbs.Query(query, kind, slot, params);
    bool any = false;
    if (ran && m_dbs.RecCount(slot) > 0) {
        m_dbs.FirstRec(slot);
        do {
            const QString name = m_dbs.ReadField(QStringLiteral("ISCH_NAME"), slot).toString();
            const QString data = m_dbs.ReadField(QStringLiteral("ISCH_DATA"), slot).toString();
            if (name.isEmpty()) {
                any = false;
                break;
            }
            if (name == u"LinkDescription" || name.endsWith(u"Schema_O") || name.endsWith(u"Schema_I")) {
                m_parse.ReadTableRec(data);
                any = true;
                continue;
            }
            m_error.SetError(DataBase_InvValue, source,
                             QStringLiteral("Invalid Value:\"%1\" in Table_Field:\"ISCH_NAME\", ISCH_ID:\"%2\"")
                                 .arg(name, m_dbs.ReadField(QStringLiteral("ISCH_ID"), slot).toString()),
                             QStringLiteral("Qor_Server must restart!"));
            return false;
        } while (m_dbs.NextRec(slot));
    }
    if (!any) {
        m_error.SetError(DataBase_NotFound, source,
                         QStringLiteral("\"LinkDescription\" or \"Schema\" record not found for ISCH_ICFG_ID=%1 in "
                                        "ISCH-Table")
                             .arg(m_qorNum),
                         QStringLiteral("Qor_Server must restart!"));
        return false;
    }
    m_parse.SetLinkState(LinkAlive);
    return true;
}

bool BusiConnection::Closed()
{
    const bool closed = m_parse.Closed();
    m_dbs.Closed();
    m_tray.DelIcon();
    return closed;
}

QString BusiConnection::GetVersion() const
{
    return QStringLiteral("3.0.0");
}

QString BusiConnection::ReplyGetName(qint32 index)
{
    const QString name = m_parse.moXmlIn().GetSchemaName(index);
    return name.size() >= 8 ? name.chopped(8) : QString();
}

QString BusiConnection::ActionGetName(qint32 index)
{
    const QString name = m_parse.moXmlOut().GetSchemaName(index);
    return name.size() >= 8 ? name.chopped(8) : QString();
}

bool BusiConnection::ActionSend(const QString &name)
{
    const bool sent = m_parse.ActionSend(name);
    if (sent)
        WriteMessLine(QStringLiteral("--> ") + m_parse.moXmlOut().Xml(false));
    return sent;
}

void BusiConnection::onComm(const QString &record)
{
    XmlDocClass &in = m_parse.moXmlIn();
    const QString name = in.GetElementName().toString();
    WriteMessLine(QStringLiteral("<-- ") + record);
    if (name == u"LinkAlive") {
        // The server's alive check is answered at once.
        XmlDocClass alive;
        alive.Init(QStringLiteral("N"), &m_error);
        CreateLinkXml(alive, QStringLiteral("LinkAlive"));
        m_parse.WriteRec(alive.Xml(true), false);
        return;
    }
    if (name == u"LinkStart" || name == u"LinkEnd")
        return;
    if (m_events.getReply)
        m_events.getReply(name, record);
}

} // namespace qor::busi
