// Building the definable-reference views and copying their columns.
#include "server/SvrDefRefs.h"

#include "actions/ActionAttributes.h"
#include "actions/ActionNames.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "layers/CommMainClass.h"
#include "layers/ParseMainClass.h"
#include "server/CommDbsClass.h"

namespace qor {

namespace {

// Builds the database views that offer definable references for reservations and accounts, and
// copies their columns into actions. GetIDRF collects the definitions of one interface in moIdrf,
// turns them into view statements and sends them. GetDefRef later walks the same moIdrf to know
// which columns to read from the current row, so GetIDRF has to run first. GetGuestFormattedname
// works from the row alone and tests whether its column exists. For key actions, values are piled
// up in a list separated by "|" instead of being set once.
const QString ResSearch = QStringLiteral("Y6_QOR_RESERVATIONSEARCH");
const QString AccSearch = QStringLiteral("Y6_QOR_ACCOUNTSEARCH");

// Thrown and caught within GetIDRF. An empty detail leaves the bracketed part out of the message.
struct ConfigError
{
    qint32 number;
    QString detail;
};

bool hasRows(CommMainClass &comm, qint32 slot = 0)
{
    return HasQueryRows(comm, slot);
}

// KeyDelete piles up even an empty value, KeydataChange needs a value to add.
bool isAccumulating(const QString &action, const Variant &value)
{
    return action == QLatin1String("KeyDelete") || (action == QLatin1String("KeydataChange") && HasValue(value));
}

} // namespace

// Both statements are complete before the first is sent, so a forbidden definition is found while
// the views are still as they were. Errors are reported through the driver and not passed on to
// the caller.
void SvrDefRefs::GetIDRF(CommMainClass &comm, qint32 qorNum, const Variant &hotelId, qint32 tr2Mode, bool accView,
                         ParseMainClass &driver)
{
    const QString n = QString::number(qorNum);
    // Names the view being worked on, for the error messages; it changes to the account view once
    // the reservation view has been sent.
    QString viewName = QStringLiteral("Y6_QOR_RES_") + n;
    // Null for a connection of another class; the work then runs without a transaction.
    auto *dbs = qobject_cast<CommDbsClass *>(&comm);
    bool inTransaction = false;
    try {
        // Starts the list afresh on each call. DefRef0 is fixed to the guest number here, which is
        // why a configured condition that mentions DefRef0 is rejected below.
        moIdrf = {{ResSearch, QStringLiteral("Y6_QOR_RESERVATIONSEARCH.GUESTNUMBER DefRef0"), {}, {}}};
        // The (+) marks are Oracle outer joins: a reservation without a matching active card stays
        // in the view, with an empty ICRD_TRACK2.
        if (tr2Mode == 4)
            moIdrf.append({QStringLiteral("Y6_QOR_CARD"),
                           QStringLiteral("ICRD_TRACK2 WHERE Y6_QOR_CARD.YRES_ID(+)=RESERVATIONNUMBER AND "
                                          "Y6_QOR_CARD.XCMS_ID(+)=GUESTNUMBER AND ICRD_ACTIVE(+)=1 AND "
                                          "ICRD_ANSWERSTAT(+)='OK'"),
                           {},
                           {}});
        if (!comm.Query(QStringLiteral("SELECT * FROM IDRF WHERE IDRF.IDRF_ICFG_ID = ") + n))
            return;
        if (hasRows(comm) && HasValue(comm.ReadField(Variant(QStringLiteral("IDRF_ID"))))) {
            do {
                const QString condition = comm.ReadField(Variant(QStringLiteral("IDRF_CONDITION"))).toString();
                if (condition.contains(QStringLiteral("DefRef0")))
                    throw ConfigError{DataBase_InvValue,
                                      QStringLiteral("IDRF_ID=") + comm.ReadField(Variant(QStringLiteral("IDRF_ID"))).toString()
                                          + QStringLiteral(" \"DefRef0\" definition not allowed in IDRF_CONDITION")};
                moIdrf.append({comm.ReadField(Variant(QStringLiteral("IDRF_VIEW_NAME"))).toString(), condition, {}, {}});
            } while (comm.NextRec());
        }
        // The account view uses the same definitions with the search view swapped:
        // "Y6_QOR_RESERVATIONSEARCH.GUESTNUMBER DefRef0" becomes "Y6_QOR_ACCOUNTSEARCH.GUESTNUMBER
        // DefRef0". The copy leaves moIdrf with the reservation names.
        QList<IdrfViewDef> accounts = moIdrf;
        for (IdrfViewDef &def : accounts) {
            def.ViewName.replace(ResSearch, AccSearch);
            def.Condition.replace(ResSearch, AccSearch);
        }
        // The hotel id becomes a constant column: interface 7 with hotel 3 starts as CREATE OR
        // REPLACE VIEW Y6_QOR_RES_7 AS SELECT DISTINCT 3 PATHID, and the columns follow.
        const QString head = QStringLiteral(" AS SELECT DISTINCT ") + hotelId.toString() + QStringLiteral(" PATHID, ");
        const QString resSql = QStringLiteral("CREATE OR REPLACE VIEW ") + viewName + head + SvrIdrfSql::GetIdrfSql(moIdrf, ResSearch);
        const QString accName = QStringLiteral("Y6_QOR_ACC_") + n;
        const QString accSql =
            accView ? QStringLiteral("CREATE OR REPLACE VIEW ") + accName + head + SvrIdrfSql::GetIdrfSql(accounts, AccSearch)
                    : QString();
        inTransaction = dbs && dbs->BeginTrans();
        qint32 result = 0;
        if (!comm.Send(resSql, result))
            throw ConfigError{DataBase_NotFoundFatal, QString()};
        viewName = accName;
        // With accView off, an account view left from an earlier configuration is dropped. COL,
        // Oracle's column dictionary, is asked first, so that no DROP is sent for a view that does
        // not exist.
        if (accView) {
            result = 0;
            if (!comm.Send(accSql, result))
                throw ConfigError{DataBase_NotFoundFatal, QString()};
        } else if (comm.Query(QStringLiteral("SELECT /*+RULE*/ CNAME FROM COL C WHERE TNAME='") + viewName
                              + QStringLiteral("'"))
                   && hasRows(comm) && HasValue(comm.ReadField(Variant(QStringLiteral("CNAME"))))) {
            result = 0;
            comm.Send(QStringLiteral("DROP VIEW ") + viewName, result);
        }
        // The flag is still set when the commit fails, so the catch rolls back; it is cleared
        // after a successful commit.
        if (inTransaction && !dbs->CommitTrans())
            throw ConfigError{DataBase_NotFoundFatal, QString()};
        inTransaction = false;
        return;
    } catch (const ConfigError &error) {
        if (inTransaction)
            dbs->RollBackTrans();
        driver.OnError(error.number, QStringLiteral("GetIDRF"),
                       QStringLiteral("Invalid IDRF configuration")
                           + (error.detail.isEmpty() ? QString() : QStringLiteral(" (") + error.detail + u')'),
                       QStringLiteral("Cannot create \"") + viewName
                           + QStringLiteral("\" view\r\n This issue needs to be fixed manually in the database configuration"),
                       50);
    } catch (const RaisedError &error) {
        if (inTransaction)
            dbs->RollBackTrans();
        driver.OnError(error.number(), QStringLiteral("GetIDRF"),
                       QStringLiteral("Invalid IDRF configuration (") + error.description() + u')',
                       QStringLiteral("Cannot create \"") + viewName
                           + QStringLiteral("\" view\r\n This issue needs to be fixed manually in the database configuration"),
                       50);
    }
}

// Gathers the columns of the current row by index first and writes them to the action afterwards,
// so that the choice between an action's own column and the general one is made before any
// attribute changes.
bool SvrDefRefs::GetDefRef(ActionValue &action, CommMainClass &comm, qint32 queryIdx, const Variant &firstIdx,
                           ParseMainClass &driver) const
{
    const QString name = GetActionName(action);
    const auto report = [&] {
        driver.OnError(DataBase_InvValue, QStringLiteral("GetDefRef"),
                       QStringLiteral("Invalid IDRF configuration for \"%1\"").arg(name), QString(), -1);
    };
    QList<Variant> values(64);
    for (const IdrfViewDef &def : moIdrf) {
        if (!def.Alias.startsWith(QStringLiteral("DefRef")))
            continue;
        bool ok = false;
        const int k = QString(def.Alias).remove(QStringLiteral("DefRef")).toInt(&ok);
        // The index must fit the 64 slots, 0 to 63. An alias such as "DefRef64" or "DefRefX" is
        // reported and skipped, and the other definitions still count.
        if (!ok || k < 0 || k > 63) {
            report();
            continue;
        }
        // A column made for this action, such as KeydataChange_DefRef3, wins over the general
        // DefRef3 in either order when it has a value: it overwrites the slot, while the general
        // one fills an empty slot.
        if (def.AliasPrefix == name)
            values[k] = comm.ReadField(Variant(name + QStringLiteral("_DefRef") + QString::number(k)), queryIdx);
        else if (def.AliasPrefix.isEmpty() && !HasValue(values[k]))
            values[k] = comm.ReadField(Variant(QStringLiteral("DefRef") + QString::number(k)), queryIdx);
    }
    // Without a usable start index the copy begins at DefRef0. GuestBillRequest_I passes 1 to
    // leave DefRef0 alone.
    int first = 0;
    if (HasNumber(firstIdx))
        first = RoundToIntegerWithin<int>(firstIdx, 0, 64).value_or(0);
    for (int i = first; i < 64; ++i) {
        const Variant attr(QStringLiteral("DefRef") + QString::number(i));
        const Variant own = GetActionAttr(action, attr);
        if (isAccumulating(name, values[i])) {
            // Joins the new value to what the action holds: "A" and then "B" gives "A|B".
            Variant piled(AddListItem(own.toString(), values[i].toString(), QStringLiteral("|")));
            SetActionAttr(action, attr, piled);
        } else if (!HasValue(own) && HasValue(values[i])) {
            // For other actions a value already in the action is kept, and the column fills gaps.
            Variant value = values[i];
            SetActionAttr(action, attr, value);
        }
    }
    return true;
}

// Looks for the action's own column first, then the general one, and falls back to GuestName. The
// result tells whether the action ends up with a name.
bool SvrDefRefs::GetGuestFormattedname(ActionValue &action, CommMainClass &comm, qint32 queryIdx,
                                       ParseMainClass &driver) const
{
    const QString name = GetActionName(action);
    const Variant attr(QStringLiteral("GuestFormattedname"));
    try {
        QString column;
        if (comm.FieldExist(Variant(name + QStringLiteral("_GuestFormattedname")), queryIdx))
            column = name + QStringLiteral("_GuestFormattedname");
        else if (comm.FieldExist(attr, queryIdx))
            column = attr.toString();
        if (!column.isEmpty()) {
            const Variant value = comm.ReadField(Variant(column), queryIdx);
            // Key actions add the name to their list. For any other action the column replaces the
            // name already there, even with an empty value, which the GuestName step below then
            // fills.
            Variant next = name == QLatin1String("KeydataChange") || name == QLatin1String("KeyDelete")
                               ? Variant(AddListItem(GetActionAttr(action, attr).toString(), value.toString(),
                                                     QStringLiteral("|")))
                               : value;
            SetActionAttr(action, attr, next);
        }
        if (!HasValue(GetActionAttr(action, attr))) {
            Variant guest = GetActionAttr(action, Variant(QStringLiteral("GuestName")));
            SetActionAttr(action, attr, guest);
        }
        return HasValue(GetActionAttr(action, attr));
    } catch (const RaisedError &) {
        driver.OnError(DataBase_InvValue, QStringLiteral("GetGuestFormattedname"),
                       QStringLiteral("Invalid IDRF configuration for \"%1.GuestFormattedname\"").arg(name), QString(), -1);
        return false;
    }
}

} // namespace qor
