// Result sets of the database-server object.
#include "server/DbsResultSet.h"

namespace qor {

// Holds the rows of one statement in memory and walks them with a single index, m_row. Filling or
// MoveFirst puts it on row 0, MoveNext advances it, and Field and ReadStream read the row it
// stands on. An index equal to the row count means the end, which an empty result has reached from
// the start.
void DbsResultSet::fill(const QString &statement, const Variant &paramInfo, SqlResult result)
{
    m_statement = statement;
    m_paramInfo = paramInfo;
    m_result = std::move(result);
    m_row = 0;
}

qint32 DbsResultSet::Field(const QString &name, Variant &value) const
{
    const qsizetype column = m_result.columns.indexOf(name.toUpper());
    // The name was upper-cased for the search, so it finds only columns stored in upper case.
    if (column < 0 || m_row >= m_result.rows.size()) {
        value = Variant();
        return 1;
    }
    value = m_result.rows.at(m_row).value(column);
    return 0;
}

qint32 DbsResultSet::MoveFirst()
{
    m_row = 0;
    return 0;
}

qint32 DbsResultSet::MoveNext()
{
    // Stops one past the last row: with two rows the index goes 0, 1, 2 and stays at 2, where Eof
    // is true.
    if (m_row < m_result.rows.size())
        ++m_row;
    return 0;
}

qint32 DbsResultSet::Eof(bool &eof) const
{
    eof = m_row >= m_result.rows.size();
    return 0;
}

qint32 DbsResultSet::ColumnName(qint32 index, QString &name) const
{
    if (index < 0 || index >= m_result.columns.size())
        return 1;
    name = m_result.columns.at(index);
    return 0;
}

qint32 DbsResultSet::ColumnCount(qint32 &count) const
{
    count = qint32(m_result.columns.size());
    return 0;
}

qint32 DbsResultSet::RecordCount(qint32 &count) const
{
    count = qint32(m_result.rows.size());
    return 0;
}

qint32 DbsResultSet::Statement(QString &statement) const
{
    statement = m_statement;
    return 0;
}

qint32 DbsResultSet::ParamInfo(Variant &info) const
{
    info = m_paramInfo;
    return 0;
}

qint32 DbsResultSet::ReadStream(QString &buffer) const
{
    if (m_row >= m_result.rows.size() || m_result.columns.isEmpty())
        return 1;
    buffer = m_result.rows.at(m_row).value(0).toString();
    return 0;
}

} // namespace qor
