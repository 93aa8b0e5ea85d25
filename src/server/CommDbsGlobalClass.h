// One open connection of the program to the PMS database, held through the
// database-error, database-server and global-status objects. Every database
// transport naming the connection shares its server and global-status
// objects; GetMorErr turns the database's last error into text.
#pragma once

#include "layers/CommMainClass.h"
#include "server/DbsError.h"
#include "server/DbsGlobalStatus.h"
#include "server/DbsServer.h"

#include <QObject>
#include <QPointer>

namespace qor {


class CommDbsGlobalClass : public QObject
{
    Q_OBJECT
public:
    explicit CommDbsGlobalClass(QObject *parent = nullptr);
    ~CommDbsGlobalClass() override;

    // Keeps the login; a protected password is deciphered here and held only
    // in memory.
    bool Init(const QString &user, const QString &alias, const QString &password);
    // The state reached; raises RaisedError with the source
    // "CommDbsGlobalClass/Connect" on a failure.
    qint16 Connect(bool reconnect);
    bool Closed();
    qint16 State() const;
    // A connected link that no longer answers (its database went away) is
    // closed, so that it reads as Off and the reconnect tick finds it.
    void CheckLink();
    QString GetMorErr() const;

    DbsServer *DbsServer_() const { return m_server; }
    DbsError *DbsError_() const { return m_error; }
    DbsGlobalStatus *DbsGlobalState() const { return m_globalStatus; }

private:
    void connectSteps(bool reconnect);

    QString m_user;
    QString m_alias;
    QString m_password;
    QPointer<DbsError> m_error;
    QPointer<DbsServer> m_server;
    QPointer<DbsGlobalStatus> m_globalStatus;
};

// The program's global connections, by position from 0 in the order of the
// GlobalDbsConnect<n> nodes; the main window fills the list.
class GlobalDbsList
{
public:
    static GlobalDbsList &instance();
    void append(CommDbsGlobalClass *connection) { m_list.append(connection); }
    void clear() { m_list.clear(); }
    qsizetype size() const { return m_list.size(); }
    // Raises DataBase_Global with the source "Qor5MDIFORM/DbsConnect" for a
    // position outside the list.
    CommDbsGlobalClass *DbsConnect(qint32 position) const;

private:
    QList<QPointer<CommDbsGlobalClass>> m_list;
};

} // namespace qor
