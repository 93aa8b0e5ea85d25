// The global-status object of a connection: the program's login state in the
// PMS (user, flags, hotel). Interface users are the rows of XCED; a password
// is kept there only as a salted SHA-256 hash, never in clear.
#pragma once

#include "core/Variant.h"

#include <QObject>
#include <QPointer>
#include <QSet>

namespace qor {

class DbsServer;

class DbsGlobalStatus : public QObject
{
    Q_OBJECT
public:
    explicit DbsGlobalStatus(QObject *parent = nullptr) : QObject(parent) {}

    qint32 Attach(DbsServer *server);
    // Non-zero while a user is logged in through this object.
    qint32 CloseCheck() const { return m_user.isEmpty() ? 0 : 1; }
    qint32 Switch(bool on);
    qint32 Debug(bool on);
    qint32 LogOut();
    // The hotel of the session's hotel context, else the database's first.
    qint32 Hotel(Variant &hotel, Variant &name, Variant &unused1, Variant &unused2, Variant &unused3,
                 Variant &unused4);
    qint32 setFlag(const QString &name, qint32 value);
    // result 0: the login name exists and the password matches.
    qint32 isValidUserNPassord(const QString &loginName, const QString &password, qint32 &result);
    qint32 setUser(const QString &loginName, const QString &password);

    DbsServer *server() const { return m_server; }
    QString user() const { return m_user; }
    bool debugMode() const { return m_debug; }
    bool switchedOn() const { return m_switched; }
    bool hasFlag(const QString &name) const { return m_flags.contains(name); }

    // The stored form of a password: hex SHA-256 of salt and password.
    static QString PasswordHash(const QString &salt, const QString &password);

private:
    qint32 checkPassword(const QString &loginName, const QString &password, qint32 &result);

    QPointer<DbsServer> m_server;
    QString m_user;
    QSet<QString> m_flags;
    bool m_switched = false;
    bool m_debug = false;
};

} // namespace qor
