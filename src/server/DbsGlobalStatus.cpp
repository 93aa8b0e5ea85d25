// The login state of a connection in the PMS.
#include "server/DbsGlobalStatus.h"

#include "server/DbsServer.h"

#include <QCryptographicHash>

namespace qor {

// Keeps the user and flags of a connection's login, and answers hotel and password questions by
// querying the attached server's database. Attach has to come before Hotel and any password check,
// which return 1 without a server. The return code says only whether a call worked; the verdict on
// a password comes back separately in result.
qint32 DbsGlobalStatus::Attach(DbsServer *server)
{
    if (!server)
        return 1;
    m_server = server;
    return 0;
}

qint32 DbsGlobalStatus::Switch(bool on)
{
    m_switched = on;
    return 0;
}

qint32 DbsGlobalStatus::Debug(bool on)
{
    m_debug = on;
    return 0;
}

// The flags go with the user, so InterfaceUserLogIn has to be set again before the next setUser if
// that login is to check the password.
qint32 DbsGlobalStatus::LogOut()
{
    m_user.clear();
    m_flags.clear();
    return 0;
}

qint32 DbsGlobalStatus::Hotel(Variant &hotel, Variant &name, Variant &unused1, Variant &unused2, Variant &unused3,
                              Variant &unused4)
{
    unused1 = unused2 = unused3 = unused4 = Variant();
    if (!m_server)
        return 1;
    SqlResult result;
    // Without a hotel context NVL compares YHOT_ID with itself, so the condition picks no
    // particular hotel and the ordering puts the lowest id in row 0.
    if (!m_server->database().run(
            QStringLiteral("SELECT YHOT_ID, YHOT_NAME FROM YHOT WHERE YHOT_ID = NVL(SYS_CONTEXT('HT_CTX', 'HOTEL_ID'), "
                           "YHOT_ID) ORDER BY YHOT_ID"),
            result))
        return 1;
    // No matching hotel still counts as success; the caller has to look for empty values.
    if (result.rows.isEmpty()) {
        hotel = name = Variant();
        return 0;
    }
    hotel = result.rows[0].value(0);
    name = result.rows[0].value(1);
    return 0;
}

qint32 DbsGlobalStatus::setFlag(const QString &flagName, qint32 value)
{
    if (value)
        m_flags.insert(flagName);
    else
        m_flags.remove(flagName);
    return 0;
}

QString DbsGlobalStatus::PasswordHash(const QString &salt, const QString &password)
{
    return QString::fromLatin1(
        QCryptographicHash::hash((salt + password).toUtf8(), QCryptographicHash::Sha256).toHex());
}

qint32 DbsGlobalStatus::checkPassword(const QString &loginName, const QString &password, qint32 &result)
{
    // Starts as refused, so neither a failed query nor an unknown login name reads as a match. The
    // unknown name returns 0 with result 1.
    result = 1;
    if (!m_server)
        return 1;
    SqlResult rows;
    if (!m_server->database().run(QStringLiteral("SELECT XCED_PWD_SALT, XCED_PWD_HASH FROM XCED "
                                                 "WHERE XCED_LOGINNAME = :LoginName"),
                                  {{QStringLiteral("LoginName"), Variant(loginName)}}, rows))
        return 1;
    if (rows.rows.isEmpty())
        return 0;
    const QString salt = rows.rows[0].value(0).toString();
    const QString hash = rows.rows[0].value(1).toString();
    // A user without a stored hash has no password.
    const bool valid = hash.isEmpty() ? password.isEmpty() : PasswordHash(salt, password) == hash;
    result = valid ? 0 : 1;
    return 0;
}

qint32 DbsGlobalStatus::isValidUserNPassord(const QString &loginName, const QString &password, qint32 &result)
{
    return checkPassword(loginName, password, result);
}

qint32 DbsGlobalStatus::setUser(const QString &loginName, const QString &password)
{
    if (m_flags.contains(QStringLiteral("InterfaceUserLogIn"))) {
        qint32 result = 1;
        // Both must be 0: the first says the query ran, the second that the password matched. On
        // refusal m_user keeps its earlier value.
        if (checkPassword(loginName, password, result) != 0 || result != 0)
            return 1;
    }
    m_user = loginName;
    return 0;
}

} // namespace qor
