// New row ids.
#include "server/PmsMisc.h"

#include "core/CheckedArithmetic.h"
#include "core/Rounding.h"
#include "server/DbsGlobalStatus.h"
#include "server/DbsServer.h"

#include <QRegularExpression>

#include <limits>

namespace qor {

qint32 PmsMisc::Init(DbsServer *server, DbsGlobalStatus *globalStatus)
{
    if (!server || !globalStatus)
        return 1;
    m_server = server;
    m_globalStatus = globalStatus;
    return 0;
}

qint32 PmsMisc::NextId(const QString &table, Variant &id)
{
    id = Variant();
    if (!m_server)
        return 1;
    return NextId(m_server->database(), table, id) == 0 ? 0 : m_server->noteFailure();
}

qint32 PmsMisc::NextId(PmsDatabase &db, const QString &table, Variant &id)
{
    id = Variant();
    // The table name becomes part of a statement: only a plain name passes.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,29}$"));
    const QString name = table.toUpper();
    if (!plainName.match(name).hasMatch())
        return 1;
    if (!db.begin())
        return 1;
    SqlResult seq;
    SqlResult highest;
    const QList<SqlParam> key = {{QStringLiteral("TableName"), Variant(name)}};
    bool ok = db.run(QStringLiteral("SELECT ISEQ_NEXT FROM ISEQ WHERE ISEQ_TABLE = :TableName"), key, seq);
    qint64 next = ok && !seq.rows.isEmpty() ? seq.rows[0].value(0).integerValue() : 1;
    const QString idColumn = name + QStringLiteral("_ID");
    if (ok && db.hasColumn(name, idColumn)) {
        ok = db.run(QStringLiteral("SELECT MAX(") + idColumn + QStringLiteral(") M FROM ") + name, highest);
        // The highest id as read, never through a double; one with no
        // successor in 64 bits leaves the counter as it is.
        const std::optional<qint64> top = ok && !highest.rows.isEmpty() && !highest.rows[0].value(0).isNull()
                                              ? RoundToInteger<qint64>(highest.rows[0].value(0))
                                              : std::nullopt;
        if (top && *top < std::numeric_limits<qint64>::max())
            next = std::max<qint64>(next, *top + 1);
    }
    // The counter moves on past the id handed out; one with no successor in
    // 64 bits has no id left to give, and nothing is written.
    const std::optional<qint64> following = CheckedAdd<qint64>(next, 1);
    SqlResult written;
    ok = ok && following;
    if (ok)
        ok = db.run(
            seq.rows.isEmpty() ? QStringLiteral("INSERT INTO ISEQ (ISEQ_TABLE, ISEQ_NEXT) VALUES (:TableName, :Next)")
                               : QStringLiteral("UPDATE ISEQ SET ISEQ_NEXT = :Next WHERE ISEQ_TABLE = :TableName"),
            {{QStringLiteral("TableName"), Variant(name)}, {QStringLiteral("Next"), Variant(*following)}}, written);
    if (!ok || !db.commit()) {
        db.rollBack();
        return 1;
    }
    id = Variant(next);
    return 0;
}

} // namespace qor
