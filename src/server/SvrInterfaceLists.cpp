// Building the configuration lists of the PMS for a device-side link.
#include "server/SvrInterfaceLists.h"

#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "layers/CommMainClass.h"
#include "server/CommDbsClass.h"

#include <optional>

namespace qor {

namespace {

const QString Bar = QStringLiteral("|");

// Runs the query into slot 0; true when it ran and its first row's id
// column has a value.
bool queryRows(CommMainClass &comm, const QString &statement, const QString &idColumn)
{
    return SvrInterfaceLists::QueryRows(comm, statement, idColumn);
}

QStringList columnOf(CommMainClass &comm, const QString &column)
{
    QStringList values;
    do
        values.append(comm.ReadField(Variant(column)).toString());
    while (comm.NextRec());
    return values;
}

std::optional<double> numberOf(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

} // namespace

QString SvrInterfaceLists::CompressRuns(const QStringList &values)
{
    QString list;
    if (values.isEmpty())
        return list;
    QString current = values.first();
    int run = 0;
    list += current;
    for (qsizetype i = 1; i < values.size(); ++i) {
        const QString previous = current;
        current = values.at(i);
        const std::optional<double> a = numberOf(previous);
        const std::optional<double> b = numberOf(current);
        if (a && b && *b - *a == 1) {
            ++run;
            continue;
        }
        if (run > 0)
            list += QStringLiteral("...") + previous + Bar;
        else
            list += Bar;
        run = 0;
        list += current;
    }
    if (run > 0)
        list += QStringLiteral("...") + current;
    return list;
}

bool SvrInterfaceLists::GetIrmsIaccList(CommMainClass &comm, qint32 qorNum, double cmdVn, qint32 acctType,
                                        QString &defRef5, QString &defRef6)
{
    bool rows = false;
    const QString n = QString::number(qorNum);
    if (queryRows(comm,
                  QStringLiteral("SELECT IRMS_EXT_NUM, IRMS_ID FROM IRMS WHERE IRMS_ICFG_ID = ") + n
                      + QStringLiteral(" AND (IRMS_IO = 0 OR IRMS_IO = 1) ORDER BY IRMS_EXT_NUM"),
                  QStringLiteral("IRMS_ID"))) {
        defRef5 += CompressRuns(columnOf(comm, QStringLiteral("IRMS_EXT_NUM")));
        rows = true;
    }
    if (cmdVn > 0
        && queryRows(comm,
                     QStringLiteral("SELECT EQUIPMENT_NUMBER, Y6_QOR_DID_ASSIGNMENTS.ICFG_ID FROM Y6_QOR_DID_POOLS, "
                                    "Y6_QOR_DID_ASSIGNMENTS WHERE Y6_QOR_DID_POOLS.ICFG_ID = ")
                         + n + QStringLiteral(" AND Y6_QOR_DID_ASSIGNMENTS.ICFG_ID = ") + n
                         + QStringLiteral(" AND Y6_QOR_DID_POOLS.INACTIVE = 0 AND Y6_QOR_DID_POOLS.POOL_ID = "
                                          "Y6_QOR_DID_ASSIGNMENTS.POOLID ORDER BY EQUIPMENT_NUMBER"),
                     QStringLiteral("ICFG_ID"))) {
        if (!defRef5.isEmpty())
            defRef5 += Bar;
        defRef5 += CompressRuns(columnOf(comm, QStringLiteral("EQUIPMENT_NUMBER")));
        rows = true;
    }
    if (acctType > 0
        && queryRows(comm,
                     QStringLiteral("SELECT IACC_PAY_METH, IACC_SAL_OUTL, IACC_ID FROM IACC WHERE IACC_ICFG_ID = ") + n
                         + QStringLiteral(" ORDER BY IACC_PAY_METH"),
                     QStringLiteral("IACC_ID"))) {
        do {
            defRef6 = AddListItem(defRef6, comm.ReadField(Variant(QStringLiteral("IACC_PAY_METH"))).toString(), Bar);
            QString outlets = comm.ReadField(Variant(QStringLiteral("IACC_SAL_OUTL"))).toString();
            outlets.replace(u'|', u':');
            defRef6 = AddListItem(defRef6, outlets, QStringLiteral(","));
        } while (comm.NextRec());
        rows = true;
    }
    return rows;
}

static bool codeList(CommMainClass &comm, const QString &statement, const char *id, const char *number,
                     const char *description, QString &list)
{
    if (!queryRows(comm, statement, QString::fromLatin1(id)))
        return false;
    do {
        list = AddListItem(list, comm.ReadField(Variant(QString::fromLatin1(number))).toString(), Bar);
        list = AddListItem(list, comm.ReadField(Variant(QString::fromLatin1(description))).toString(),
                           QStringLiteral("="));
    } while (comm.NextRec());
    return true;
}

bool SvrInterfaceLists::GetZdcoList(CommMainClass &comm, QString &defRef7)
{
    return codeList(comm, QStringLiteral("SELECT * FROM Y6_QOR_ZDCO_ID WHERE ZDCO_ACTIVE=1 ORDER BY ZDCO_NUMERICDESC"),
                    "ZDCO_ID", "ZDCO_NUMERICDESC", "ZDCO_LONGDESC", defRef7);
}

bool SvrInterfaceLists::GetZartList(CommMainClass &comm, QString &defRef8)
{
    return codeList(comm, QStringLiteral("SELECT * FROM Y6_QOR_ZART_ID ORDER BY ZART_NUMERICDESC"), "ZART_ID",
                    "ZART_NUMERICDESC", "ZART_LONGDESC", defRef8);
}

bool SvrInterfaceLists::QueryRows(CommMainClass &comm, const QString &statement, const QString &idColumn)
{
    if (!comm.Query(statement))
        return false;
    if (auto *dbs = qobject_cast<CommDbsClass *>(&comm); dbs && dbs->RecCount(0) == 0)
        return false;
    return HasValue(comm.ReadField(Variant(idColumn)));
}

QStringList SvrInterfaceLists::GetArPayMethods(CommMainClass &comm, qint32 qorNum)
{
    if (!queryRows(comm,
                   QStringLiteral("SELECT IACC_PAY_METH, IACC_ID FROM IACC WHERE IACC_ICFG_ID = %1 AND IACC_DEST_TYPE = 3")
                       .arg(qorNum),
                   QStringLiteral("IACC_ID")))
        return {};
    return columnOf(comm, QStringLiteral("IACC_PAY_METH"));
}

bool SvrInterfaceLists::IsArPayMethod(const QStringList &arPayMeth, const Variant &payMethod)
{
    const std::optional<double> wanted = payMethod.isNumber() ? payMethod.numericForm() : std::nullopt;
    for (const QString &method : arPayMeth) {
        if (wanted) {
            if (const std::optional<double> own = numberOf(method); own && *own == *wanted)
                return true;
        } else if (method == payMethod.toString()) {
            return true;
        }
    }
    return false;
}

} // namespace qor
