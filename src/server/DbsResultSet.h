// A result set of the database-server object: the rows of one statement,
// read in full, with a current record, the statement text and the
// description of its bound parameters.
#pragma once

#include "server/PmsDatabase.h"

#include <QObject>

namespace qor {

class DbsResultSet : public QObject
{
    Q_OBJECT
public:
    explicit DbsResultSet(QObject *parent = nullptr) : QObject(parent) {}

    void fill(const QString &statement, const Variant &paramInfo, SqlResult result);

    // Every member answers 0 or a failure code (1: no such field or record).
    qint32 Field(const QString &name, Variant &value) const;
    qint32 MoveFirst();
    qint32 MoveNext();
    qint32 Eof(bool &eof) const;
    qint32 ColumnName(qint32 index, QString &name) const;
    qint32 ColumnCount(qint32 &count) const;
    qint32 RecordCount(qint32 &count) const;
    qint32 Statement(QString &statement) const;
    // Empty when the statement had no bound parameters, else the names,
    // values and third list it was opened with.
    qint32 ParamInfo(Variant &info) const;
    // The first column of the current record as text.
    qint32 ReadStream(QString &buffer) const;

private:
    QString m_statement;
    Variant m_paramInfo;
    SqlResult m_result;
    qsizetype m_row = 0;
};

} // namespace qor
