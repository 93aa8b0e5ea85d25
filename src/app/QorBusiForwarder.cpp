// The interface server's forwarding through the in-process workstation
// library.
#include "app/QorBusiForwarder.h"

#include "core/ValueTests.h"
#include "qorbusi/BusiConnection.h"
#include "qorbusi/SqlDbsServer.h"
#include "server/CommDbsClass.h"
#include "server/DbsServer.h"
#include "server/SvrHandlerContext.h"

#include <QSqlDatabase>

namespace qor {

namespace {

int connectionCounter = 0;

} // namespace

std::unique_ptr<BusiForwarder> QorBusiForwarder::Create(SvrHandlerContext &context)
{
    CommDbsClass *dbs = context.dbs();
    DbsServer *server = dbs ? dbs->dbsServer() : nullptr;
    if (!server || !server->database().isOpen())
        return nullptr;
    PmsDatabase &database = server->database();
    // A connection of its own: the library's statements and transactions
    // stay apart from the handler's that forwards.
    const QString name = QStringLiteral("qor_busi_forward_") + QString::number(++connectionCounter);
    QSqlDatabase db = QSqlDatabase::cloneDatabase(database.connectionName(), name);
    // The server that receives the forwarded action lets the library in
    // under the database user the server works as.
    db.setUserName(database.user());
    if (!db.open()) {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        return nullptr;
    }
    return std::unique_ptr<BusiForwarder>(
        new QorBusiForwarder(name, QStringLiteral("QOR5_") + QString::number(context.qorNum())));
}

void QorBusiForwarder::Install()
{
    SvrForwarding::SetForwarderFactory(&QorBusiForwarder::Create);
}

QorBusiForwarder::QorBusiForwarder(QString connectionName, const QString &terminal)
    : m_connectionName(std::move(connectionName))
    , m_busi(std::make_unique<busi::BusiConnection>())
{
    busi::BusiConnection::HostServices services;
    // No user rights and no settings: a channel that needs an authorisation
    // or a site key is refused by the library.
    services.terminalName = [terminal] { return terminal; };
    m_busi->setHostServices(std::move(services));
    m_busi->setDatabase(std::make_unique<busi::SqlDbsServer>(m_connectionName));
    // Initialised once, as the server does it: the array form with True as
    // its option (no balloons, no printer inventory); the result is not
    // looked at.
    QList<qint32> active;
    m_busi->Init({true, 2, Variant(true), Variant()}, active);
}

QorBusiForwarder::~QorBusiForwarder()
{
    m_busi.reset();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

void QorBusiForwarder::ClearError()
{
    m_busi->QorError().SetError(0, QString(), QString());
}

bool QorBusiForwarder::Connect(qint32 icfgId)
{
    return m_busi->Connect(icfgId);
}

qint16 QorBusiForwarder::GetCommState()
{
    return qint16(m_busi->GetCommState());
}

QString QorBusiForwarder::GetVersion()
{
    return m_busi->GetVersion();
}

bool QorBusiForwarder::GetLinkState(const QString &name)
{
    if (name == u"LinkAlive_Received")
        return m_busi->LinkAliveReceived();
    return false;
}

bool QorBusiForwarder::ActionSet(const QString &actionName)
{
    return m_busi->ActionSet(actionName);
}

bool QorBusiForwarder::ActionSend(const QString &actionName, const ActionValue &record)
{
    if (m_busi->ParamListReset()) {
        bool eot = false;
        while (!eot) {
            QString name;
            bool required = false;
            if (!m_busi->ParamGetNext(name, required, eot))
                break;
            Variant value = SvrHandlerContext::attr(record, name);
            if (HasValue(value) && !m_busi->ParamSet(name, value))
                return false;
        }
    }
    return m_busi->ActionSend(actionName);
}

void QorBusiForwarder::Closed()
{
    m_busi->Closed();
}

qint32 QorBusiForwarder::ErrorNumber() const
{
    return m_busi->QorError().Number();
}

QString QorBusiForwarder::ErrorSource() const
{
    return m_busi->QorError().Sorce();
}

QString QorBusiForwarder::ErrorDescription() const
{
    return m_busi->QorError().Description();
}

QString QorBusiForwarder::ErrorAction() const
{
    return m_busi->QorError().Action();
}

} // namespace qor
