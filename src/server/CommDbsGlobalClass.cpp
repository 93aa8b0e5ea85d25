// The global database connection.
#include "server/CommDbsGlobalClass.h"

#include "core/CryptMethods.h"
#include "core/FileVersion.h"
#include "xml/XmlConfigModule.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "server/DbsError.h"
#include "server/DbsGlobalStatus.h"
#include "server/DbsServer.h"
#include "server/PmsComponentVersions.h"

namespace qor {

CommDbsGlobalClass::CommDbsGlobalClass(QObject *parent) : QObject(parent) {}

CommDbsGlobalClass::~CommDbsGlobalClass()
{
    delete m_globalStatus;
    delete m_server;
    delete m_error;
}

bool CommDbsGlobalClass::Init(const QString &user, const QString &alias, const QString &password)
{
    try {
        m_user = user;
        m_alias = alias;
        m_password = DecryptText(password, GetDefCryptParam());
        return true;
    } catch (...) {
        return false;
    }
}

void CommDbsGlobalClass::connectSteps(bool reconnect)
{
    if (!reconnect) {
        Closed();
        delete m_globalStatus;
        delete m_server;
        delete m_error;
        m_error = new DbsError(this);
        m_server = new DbsServer(this);
        m_globalStatus = new DbsGlobalStatus(this);
        m_error->Switch(false);
        if (m_server->SetUp(true) != 0)
            throw RaisedError(DataBase_Global, QString(), QString());
        if (m_server->Connect(m_alias, m_user, m_password, m_error) != 0)
            throw RaisedError(DataBase_Global, QString(), QString());
    }
    if (!m_server || !m_globalStatus)
        throw RaisedError(DataBase_NotConnect, QString(), QString());
    // A reconnect opens again a link that was closed or lost.
    if (reconnect && State() == CommOff && m_server->Connect(m_alias, m_user, m_password, m_error) != 0)
        throw RaisedError(DataBase_Global, QString(), QString());
    if (m_server->LogIn() != 0)
        throw RaisedError(DataBase_LogIn, QString(), QString());
    if (m_globalStatus->Attach(m_server) != 0)
        throw RaisedError(DataBase_Global, QString(), QString());
}

qint16 CommDbsGlobalClass::Connect(bool reconnect)
{
    if (State() == CommSync)
        return CommSync;
    try {
        connectSteps(reconnect);
        const qint16 state = State();
        if (CompareVersion(GetComDllVersion(QStringLiteral("MorvaneGlobalStatus.mGlobalStatus")),
                           QStringLiteral("8.7.2.2"))
                >= 0
            && state == CommSync)
            m_globalStatus->Switch(true);
        return state;
    } catch (const RaisedError &error) {
        QString description = error.description();
        if (error.number() == DataBase_Global || error.number() == DataBase_NotConnect
            || error.number() == DataBase_LogIn)
            description = GetMorErr() + QStringLiteral("\r\n On connect with User:\"") + m_user +
                          QStringLiteral("\" Alias:\"") + m_alias + u'"';
        throw RaisedError(error.number(), QStringLiteral("CommDbsGlobalClass/Connect") + error.source(), description);
    }
}

bool CommDbsGlobalClass::Closed()
{
    if (m_globalStatus && m_globalStatus->CloseCheck() != 0)
        return false;
    if (m_server && m_server->Close() != 0)
        return false;
    delete m_globalStatus;
    delete m_server;
    delete m_error;
    return true;
}

qint16 CommDbsGlobalClass::State() const
{
    if (!m_server)
        return CommOff;
    bool connected = false;
    if (m_server->IsConnected(connected) != 0)
        return CommOff;
    if (connected)
        return CommSync;
    bool connecting = false;
    return m_server->IsConnecting(connecting) == 0 && connecting ? CommAsyn : CommOff;
}

void CommDbsGlobalClass::CheckLink()
{
    if (State() != CommSync)
        return;
    if (m_server->LogIn() != 0)
        m_server->Close();
}

QString CommDbsGlobalClass::GetMorErr() const
{
    if (!m_error)
        return QString();
    QString code, dbName, description, additional, unused;
    if (m_error->LastError(code, dbName, description, additional, unused) != 0)
        return QString();
    QString text = QStringLiteral("DbErrorCode:\"") + code + QStringLiteral("\" / DbName:\"") + dbName +
                   QStringLiteral("\" / Description:\"") + description + u'"';
    if (!additional.isEmpty())
        text += QStringLiteral(" /") + additional;
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

GlobalDbsList &GlobalDbsList::instance()
{
    static GlobalDbsList list;
    return list;
}

CommDbsGlobalClass *GlobalDbsList::DbsConnect(qint32 position) const
{
    if (position < 0 || position >= m_list.size() || !m_list.at(position))
        throw RaisedError(DataBase_Global, QStringLiteral("Qor5MDIFORM/DbsConnect"),
                          QStringLiteral("Missing \"GlobalDbsConnect\" element at position ") +
                              QString::number(position) + QStringLiteral(" in \"") + GetConfFileName() + u'"');
    return m_list.at(position);
}

} // namespace qor
