// The misc component: hands out new row ids by table from the sequence table
// ISEQ, never below the highest id the table already holds.
#pragma once

#include "core/Variant.h"

#include <QObject>
#include <QPointer>

namespace qor {

class DbsGlobalStatus;
class PmsDatabase;
class DbsServer;

class PmsMisc : public QObject
{
    Q_OBJECT
public:
    explicit PmsMisc(QObject *parent = nullptr) : QObject(parent) {}

    qint32 Init(DbsServer *server, DbsGlobalStatus *globalStatus);
    qint32 NextId(const QString &table, Variant &id);
    // The same on a database directly; why (when given) takes the reason of
    // a failure.
    static qint32 NextId(PmsDatabase &db, const QString &table, Variant &id, QString *why = nullptr);

private:
    QPointer<DbsServer> m_server;
    QPointer<DbsGlobalStatus> m_globalStatus;
};

} // namespace qor
