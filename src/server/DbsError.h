// The database-error object of a global connection: the last failure of a
// database call, as the connection's error text is built from it.
#pragma once

#include <QObject>
#include <QString>

namespace qor {

class DbsError : public QObject
{
    Q_OBJECT
public:
    explicit DbsError(QObject *parent = nullptr) : QObject(parent) {}

    // Called with False after creation: errors are collected, not shown.
    qint32 Switch(bool on)
    {
        m_show = on;
        return 0;
    }
    // The last error: code, database, description, an additional text and
    // one value the callers do not use.
    qint32 LastError(QString &code, QString &dbName, QString &description, QString &additional, QString &unused) const
    {
        code = m_code;
        dbName = m_dbName;
        description = m_description;
        additional = m_additional;
        unused.clear();
        return 0;
    }
    void set(const QString &code, const QString &dbName, const QString &description, const QString &additional = {})
    {
        m_code = code;
        m_dbName = dbName;
        m_description = description;
        m_additional = additional;
    }

private:
    bool m_show = true;
    QString m_code;
    QString m_dbName;
    QString m_description;
    QString m_additional;
};

} // namespace qor
