// Reading all rows of a lookup query through the database transport, for
// lookups whose choice among rows is made here rather than by the
// database's ordering of nulls (which differs between backends).
#pragma once

#include "core/ValueTests.h"
#include "core/Variant.h"
#include "layers/CommMainClass.h"

#include <QHash>
#include <QList>
#include <QStringList>

namespace qor {

using SvrRow = QHash<QString, Variant>;

// The rows of the query in slot 0, each with the named columns (keys as
// given). A row counts while its first column has a value.
inline QList<SvrRow> FetchRows(CommMainClass &comm, const QString &sql, const QStringList &columns,
                               const Variant &params = Variant())
{
    QList<SvrRow> rows;
    if (columns.isEmpty() || !comm.Query(sql, SetQuery, 0, params))
        return rows;
    if (!HasValue(comm.ReadField(Variant(columns.first()))))
        return rows;
    do {
        SvrRow row;
        for (const QString &column : columns)
            row.insert(column, comm.ReadField(Variant(column)));
        rows.append(row);
    } while (comm.NextRec());
    return rows;
}

// Ascending with rows that have no value last, as the PMS database orders.
inline int CompareNullsLast(const Variant &a, const Variant &b)
{
    const bool aNull = !HasValue(a);
    const bool bNull = !HasValue(b);
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? 1 : -1);
    const auto an = a.numericForm();
    const auto bn = b.numericForm();
    if (an && bn && !a.isText() && !b.isText())
        return *an < *bn ? -1 : (*an > *bn ? 1 : 0);
    return a.toString().compare(b.toString());
}

} // namespace qor

namespace qor {

// Runs a writing statement with bound parameters on slot 0 (the transport's
// Send binds at most one value); false when the database refused it, which
// the transport has reported.
inline bool ExecuteBound(CommMainClass &comm, const QString &sql, const Variant &params)
{
    return comm.Query(sql, SetQuery, 0, params);
}

} // namespace qor
