// Account lookups of the interface server over IACC.
#include "server/SvrAccounts.h"

#include "core/QorErrorModule.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "layers/CommMainClass.h"
#include "layers/ParseMainClass.h"
#include "server/SqlParamList.h"
#include "server/SvrInterfaceConfig.h"

#include <QList>

#include <algorithm>

namespace qor {

namespace {

constexpr qint32 ParamText = 5;

Variant field(CommMainClass &comm, const char *name)
{
    return comm.ReadField(Variant(QString::fromLatin1(name)));
}

// Whether the outlet list of a row ("5", "2|5|7") names the outlet.
bool namesOutlet(const QString &list, const QString &outlet)
{
    return list.split(u'|').contains(outlet);
}

} // namespace

QString SvrAccounts::GetIaccPayMeth(const SvrLookupContext &ctx, qint32 destType)
{
    QString list;
    if (!ctx.comm.Query(QStringLiteral("SELECT * From IACC WHERE IACC_ICFG_ID = %1 AND IACC_DEST_TYPE = %2 "
                                       "ORDER BY IACC_ID")
                            .arg(ctx.qorNum)
                            .arg(destType)))
        return list;
    if (!HasValue(field(ctx.comm, "IACC_ID")))
        return list;
    do {
        if (!list.isEmpty())
            list += u',';
        list += field(ctx.comm, "IACC_PAY_METH").toString();
    } while (ctx.comm.NextRec());
    return list;
}

bool SvrAccounts::GetIacc(const SvrLookupContext &ctx, const Variant &payMeth, const Variant &salesOutlet,
                          SvrAccount &account)
{
    if (ctx.config.miAcctType == 0 || !HasValue(payMeth)) {
        account = SvrAccount();
        return false;
    }
    // The outlet lists are matched here, not by a LIKE on the outlet, so an
    // outlet text can never act as a pattern.
    struct Row
    {
        Variant outlets;
        Variant destType;
        Variant destId;
        Variant postType;
    };
    QList<Row> rows;
    const Variant params = AddSqlParam(QStringLiteral("PayMeth"), Variant(payMeth.toString()), ParamText);
    if (ctx.comm.Query(QStringLiteral("SELECT * FROM IACC WHERE IACC_ICFG_ID = %1 AND IACC_PAY_METH = :PayMeth "
                                      "ORDER BY IACC_ID")
                           .arg(ctx.qorNum),
                       SetQuery, 0, params)
        && HasValue(field(ctx.comm, "IACC_ID"))) {
        do {
            rows.append({field(ctx.comm, "IACC_SAL_OUTL"), field(ctx.comm, "IACC_DEST_TYPE"),
                         field(ctx.comm, "IACC_DEST_ID"), field(ctx.comm, "IACC_IDCO_POST_TYPE")});
        } while (ctx.comm.NextRec());
    }
    const bool withOutlet = HasValue(salesOutlet);
    const QString outlet = salesOutlet.toString();
    if (withOutlet)
        rows.removeIf([&outlet](const Row &row) {
            return HasValue(row.outlets) && !namesOutlet(row.outlets.toString(), outlet);
        });
    // With an outlet the row naming it comes before the generic one;
    // without, the generic row comes first.
    std::stable_sort(rows.begin(), rows.end(), [withOutlet](const Row &a, const Row &b) {
        const bool aNull = !HasValue(a.outlets);
        const bool bNull = !HasValue(b.outlets);
        if (aNull != bNull)
            return withOutlet ? bNull : aNull;
        return withOutlet ? a.outlets.toString() < b.outlets.toString() : a.outlets.toString() > b.outlets.toString();
    });
    if (rows.isEmpty() || !HasValue(rows.first().destType)) {
        account.DestType = Variant();
        account.DestId = Variant();
        account.IdcoPostType = Variant();
        account.AcctType = Variant(qint32(ctx.config.miAcctType));
        ctx.driver.OnError(DataBase_NotFound, QStringLiteral("GetIacc"),
                           QStringLiteral("Missing account info in IACC for PaymentMethod=\"%1\"/SalesOutlet=\"%2\"")
                               .arg(payMeth.toString(), outlet),
                           QString(), 0);
        return false;
    }
    const Row &row = rows.first();
    account.DestType = row.destType;
    account.DestId = row.destId;
    account.IdcoPostType = row.postType;
    // The room's type is the whole 0 that the room payment methods are
    // listed by ("IACC_DEST_TYPE = 0"); a fraction is no room type.
    if (WholeToInteger<qint32>(row.destType) == 0) {
        account.AcctType = Variant(qint32(0));
        return false;
    }
    if (HasValue(row.destId) && HasValue(row.postType)) {
        account.AcctType = Variant(qint32(ctx.config.miAcctType));
        return true;
    }
    if (HasValue(row.destId)) {
        account.AcctType = Variant(qint32(1));
        return true;
    }
    return false;
}

} // namespace qor
