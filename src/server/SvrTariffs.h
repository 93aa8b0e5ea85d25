// Call tariffs of the interface: the tariff a meter-pulse posting is priced
// by (ICTS), call accounting from the dialled prefix and the duration, the
// stepped unit prices (ICTT), the discounts by date, weekday and time of day
// (view Y6_QOR_DISC over ICTD) and the internal split of a priced call into
// itemizers.
#pragma once

#include "actions/ActionValue.h"
#include "server/SvrLookupContext.h"
#include "server/SvrPostSplit.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace qor {

// One step of a tariff table: its unit count (-1 all remaining units) and
// price per unit.
struct SvrTariffStep
{
    qint32 units = 0;
    double price = 0;
};

// One discount window as the discount view decodes it.
struct SvrDiscountWindow
{
    QDate dateStart;
    QDate dateStop;
    qint32 dayStart = 1;
    qint32 dayDiff = 6;
    QString timeStart = QStringLiteral("0000");
    QString timeStop = QStringLiteral("2359");
};

class SvrTariffs
{
public:
    // True when a meter-pulse tariff fits the posting; sets IcttId.
    static bool GetIcts(const SvrLookupContext &ctx, const ActionValue &rec, SvrPostSplit &split);
    // True when call accounting priced the call (partial) or turned it into
    // units (full); sets CasInfo and IcttId.
    static bool GetIctsCas(const SvrLookupContext &ctx, ActionValue &rec, SvrPostSplit &split);
    // Prices MeterPulse into TotalAmount with the tariff IcttId and applies
    // the discount; false when the tariff does not exist.
    static bool GetIctt(const SvrLookupContext &ctx, ActionValue &rec, SvrPostSplit &split);
    // Applies the discount of the call's date and time to TotalAmount; true
    // when a window matched.
    static bool GetIctd(const SvrLookupContext &ctx, ActionValue &rec, const SvrPostSplit &split);
    // Splits line 0 into the posting's itemizers by IntSplit.
    static bool GetIntSplt(const SvrLookupContext &ctx, ActionValue &rec, const SvrPostSplit &split);

    // The rules on their own.
    // The price of the units over the steps; raises on more than 32767
    // remaining units or a tariff without a final step.
    static double PriceUnits(const QList<SvrTariffStep> &steps, qint32 units);
    // The seconds that count after the grace time (negative: deducted).
    static qint32 ChargedSeconds(qint32 seconds, qint32 grace);
    // The units of the seconds, a started unit counting whole.
    static qint32 UnitsOf(qint32 seconds, qint32 unitSeconds);
    // percent × amount / 100 with halves to the even neighbour.
    static qint64 Share(qint64 amount, qint64 percent);
    // The shares of the split list ("S1:80|T1:20"): key and share, the last
    // corrected so that they add up to the amount; raises on a bad item.
    static QList<std::pair<QString, qint64>> SplitShares(const QString &list, qint64 amount);
    // Whether the window holds the moment.
    static bool InWindow(const SvrDiscountWindow &window, const QDateTime &when);
};

} // namespace qor
