// Pricing calls by the interface's tariffs.
#include "server/SvrTariffs.h"

#include "core/CheckedArithmetic.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "layers/CommMainClass.h"
#include "layers/ParseMainClass.h"
#include "server/SqlNumber.h"
#include "server/SqlParamList.h"
#include "server/SvrInterfaceConfig.h"
#include "server/SvrRows.h"

#include <algorithm>
#include <cmath>

namespace qor {

namespace {

// A window bound as a date: the PostgreSQL driver gives a timestamp, SQLite
// the calendar day number the dialect's date functions compute.
QDate boundDate(const Variant &value)
{
    // The kind is tested first so that a real timestamp is not taken for a day number; the time of
    // day is dropped either way.
    if (value.kind() == Variant::Kind::Date)
        return value.toDateTime().date();
    if (HasNumber(value, true))
        return AutomationDateToDateTime(value.doubleValue()).date();
    // A bound that is neither date nor number becomes an invalid date, and InWindow then matches
    // no call against that window.
    return QDate();
}

constexpr qint32 ParamInteger = 3;

Variant attr(const ActionValue &rec, const char *name)
{
    return PostAttr(rec, QString::fromLatin1(name));
}

// An empty column is a wildcard that fits every value. Otherwise both sides are compared as
// trimmed text, so a padded "3 " equals 3.
bool equalOrOpen(const Variant &column, const Variant &value)
{
    return !HasValue(column) || column.toString().trimmed() == value.toString().trimmed();
}

// Turns "013045" into 1*3600 + 30*60 + 45 = 5445 seconds. Fewer than six characters count as 0
// seconds, and so does a pair of characters that is not a number.
qint32 durationSeconds(const QString &hhnnss)
{
    if (hhnnss.size() < 6)
        return 0;
    return hhnnss.mid(0, 2).toInt() * 3600 + hhnnss.mid(2, 2).toInt() * 60 + hhnnss.mid(4, 2).toInt();
}

const QStringList IctsColumns
    = {QStringLiteral("ICTS_ID"),        QStringLiteral("ICTS_ICTT_ID"),   QStringLiteral("ICTS_EXT_TYPE"),
       QStringLiteral("ICTS_VIP"),       QStringLiteral("ICTS_CAS_TYPE"),  QStringLiteral("ICTS_CAS_TRUNK"),
       QStringLiteral("ICTS_CAS_DIAL"),  QStringLiteral("ICTS_CAS_GRACE"), QStringLiteral("ICTS_CAS_TIME"),
       QStringLiteral("ICTS_PCAS_PRICE")};

// Shared by GetIcts and GetIctsCas, which narrow the rows in code afterwards. The order by ICTS_ID
// matters: both sort stably, so among equally good rows the lowest id wins.
QString ictsQuery(qint32 qorNum)
{
    return QStringLiteral("SELECT * From ICTS WHERE ICTS_ICFG_ID = %1 AND NOT ICTS_ICTT_ID IS NULL ORDER BY ICTS_ID")
        .arg(qorNum);
}

} // namespace

// Walks the steps in order, each taking its count of units at its own price, until one covers the
// rest. With the steps 10 at 0.5 and -1 at 0.3, 25 units cost 10*0.5 + 15*0.3 = 9.5. The order of
// the steps is therefore part of the tariff.
double SvrTariffs::PriceUnits(const QList<SvrTariffStep> &steps, qint32 units)
{
    if (units > 32767 || units < -32768)
        throw RaisedError(6, QStringLiteral("GetIctt"), QStringLiteral("Overflow"));
    // The remaining units and each step's count are 16-bit: a count beyond
    // that width, or a remainder that leaves it, is the overflow error.
    const auto overflow = [] { return RaisedError(6, QStringLiteral("GetIctt"), QStringLiteral("Overflow")); };
    qint16 remaining = qint16(units);
    double total = 0;
    for (const SvrTariffStep &step : steps) {
        const std::optional<qint16> count = CheckedFit<qint16>(step.units);
        if (!count)
            throw overflow();
        // A count of -1 marks an open-ended step that takes whatever is left. A step at least as
        // large as the remainder ends the walk as well, so later steps are not looked at.
        if (*count == -1 || *count >= remaining)
            return total + remaining * step.price;
        total += *count * step.price;
        const std::optional<qint16> rest = CheckedSubtract<qint16>(remaining, *count);
        if (!rest)
            throw overflow();
        remaining = *rest;
    }
    // Reached when the steps run out before the units do: 10 and 5 against 25 units leave 10
    // without a price. GetIctt does not catch this, so it passes on to GetIctt's caller.
    throw RaisedError(DataBase_InvValue, QStringLiteral("GetIctt"),
                      QStringLiteral("Invalid ICTT configuration: no final step for %1 units").arg(units));
}

// The sign of the grace picks the rule. A positive grace is a threshold: with 30, a call of 20
// seconds is free and one of 50 is charged all 50. A negative grace is deducted as well: with -30,
// the call of 50 seconds is charged 20.
qint32 SvrTariffs::ChargedSeconds(qint32 seconds, qint32 grace)
{
    // |grace| in 64 bits: the longest grace a row can give still frees
    // every shorter call.
    if (grace < 0)
        return seconds < *CheckedNegate<qint64>(grace) ? 0 : seconds + grace;
    return seconds < grace ? 0 : seconds;
}

// Counts started units by rounding up: 61 seconds in units of 60 give (61 + 59) / 60 = 2, while 0
// seconds give 0. A unit of zero or less yields 0 units instead of a division by zero.
qint32 SvrTariffs::UnitsOf(qint32 seconds, qint32 unitSeconds)
{
    // In 64 bits, so that a unit near the 32-bit end cannot wrap the sum.
    return unitSeconds <= 0 ? 0 : qint32((qint64(seconds) + unitSeconds - 1) / unitSeconds);
}

// The percentage of the amount, rounded to a whole number: 19 percent of 1234 is 234.46, so 234. A
// result that does not fit 64 bits becomes 0.
qint64 SvrTariffs::Share(qint64 amount, qint64 percent)
{
    return RoundToIntegerWithin<qint64>(double(percent) * double(amount) / 100.0).value_or(0);
}

// Parses items of the form key:percent separated by "|" and gives each its rounded share. The last
// item also takes what rounding left over, so that the parts add up. For 10 split as
// "S1:33|S2:33|T1:34" each share rounds to 3, the sum is 9, and T1 ends up with 4.
QList<std::pair<QString, qint64>> SvrTariffs::SplitShares(const QString &list, qint64 amount)
{
    QList<std::pair<QString, qint64>> shares;
    const QStringList items = list.split(u'|');
    // The running sum and the last share's correction stay checked: an
    // amount near the 64-bit ends would otherwise wrap.
    const auto overflow = [] { return RaisedError(6, QStringLiteral("GetIntSplt"), QStringLiteral("Overflow")); };
    const auto add = [&overflow](qint64 a, qint64 b) {
        const std::optional<qint64> result = CheckedAdd<qint64>(a, b);
        if (!result)
            throw overflow();
        return *result;
    };
    const auto subtract = [&overflow](qint64 a, qint64 b) {
        const std::optional<qint64> result = CheckedSubtract<qint64>(a, b);
        if (!result)
            throw overflow();
        return *result;
    };
    qint64 sum = 0;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString key = items[i].section(u':', 0, 0).trimmed();
        bool ok = false;
        const qint32 percent = items[i].section(u':', 1, 1).trimmed().toInt(&ok);
        // An item without a colon has an empty percentage, fails the conversion and stops the
        // whole split here, as does a percentage outside 16 bits.
        if (!ok || percent < -32768 || percent > 32767)
            throw RaisedError(13, QStringLiteral("GetIntSplt"), QStringLiteral("Type mismatch"));
        qint64 share = Share(amount, percent);
        sum = add(sum, share);
        // The difference may go either way: shares that add up to more than the amount make the
        // last one smaller. It also absorbs percentages that do not total 100.
        if (i == items.size() - 1 && sum != amount) {
            share = add(share, subtract(amount, sum));
            sum = amount;
        }
        // Checked after the correction, because the correction can push the last share out of the
        // 16-bit range.
        if (share < -32768 || share > 32767)
            throw RaisedError(6, QStringLiteral("GetIntSplt"), QStringLiteral("Overflow"));
        // A key that starts with none of these letters is skipped later by GetIntSplt, so its
        // share is taken back out of the sum and falls to the last item. For 100 split as
        // "X1:20|S1:80", S1 gets 100. The separate test for an empty key is needed because
        // contains() is true for an empty string.
        if (!QStringLiteral("SCTD").contains(key.left(1)) || key.isEmpty())
            sum = subtract(sum, share);
        shares.append({key, share});
    }
    return shares;
}

// A call must pass three tests in turn: calendar date, weekday and time of day. The date window
// recurs each year, since the call's own year is not used.
bool SvrTariffs::InWindow(const SvrDiscountWindow &window, const QDateTime &when)
{
    const QDate callDate = when.date();
    const QDate inYear(window.dateStart.year(), callDate.month(), callDate.day());
    const auto within
        = [&window](const QDate &d) { return d.isValid() && window.dateStart <= d && d <= window.dateStop; };
    // The call's day and month are tried in the window's first year and again a year later, for
    // windows that run across New Year. For 20 December 2000 to 10 January 2001, a call on 5
    // January misses as 2000-01-05 but fits as 2001-01-05.
    if (!within(inYear) && !within(inYear.addMonths(12)))
        return false;
    // Qt counts Monday as 1 to Sunday as 7, and the row's DAY_START is compared on that scale.
    const qint32 w = callDate.dayOfWeek();
    const qint32 ds = window.dayStart;
    // The window's last day in 64 bits: the row's two numbers are added
    // exactly, whatever their size.
    const qint64 last = *CheckedAdd<qint64>(window.dayStart, window.dayDiff);
    // The last day may lie beyond 7, so a weekday before the start is tried again a week later.
    // With start 6 and difference 2 the last day is 8: Monday becomes 1 + 7 = 8 and fits, Tuesday
    // becomes 9 and does not.
    if (!((ds <= w && w <= last) || (w < ds && w + 7 <= last)))
        return false;
    // Four fixed digits compare as text in the order of time, which requires the window's bounds
    // in the same form. Seconds are cut off, so a call at 18:00:59 still lies within a stop of
    // "1800".
    const QString t = when.time().toString(QStringLiteral("HHmm"));
    const QString &ts = window.timeStart;
    const QString &te = window.timeStop;
    // The first case is a window within one day, the other two are the parts of one across
    // midnight. For "2200" to "0600", 01:30 fits the second and 23:30 the third. Equal start and
    // stop match no time.
    return (ts < te && ts <= t && t <= te) || (ts > te && t < ts && t <= te) || (ts > te && t >= ts && t > te);
}

// Chooses the tariff for calls priced by meter pulses: drops the rows that do not fit, sorts the
// specific ones ahead of the open ones and takes the first. The tariff id in the split is
// overwritten even without a match, when it becomes empty, an error is reported and the result is
// false.
bool SvrTariffs::GetIcts(const SvrLookupContext &ctx, const ActionValue &, SvrPostSplit &split)
{
    const bool vip = ctx.config.mbVipCt;
    QList<SvrRow> rows = FetchRows(ctx.comm, ictsQuery(ctx.qorNum), IctsColumns);
    rows.removeIf([&](const SvrRow &row) {
        // A meter-pulse row's type is empty or 0 itself: 0.4 is no 0.
        const Variant casType = row.value(QStringLiteral("ICTS_CAS_TYPE"));
        const std::optional<double> type = casType.numericForm();
        return (HasValue(casType) && !(type && *type == 0))
               || !equalOrOpen(row.value(QStringLiteral("ICTS_EXT_TYPE")), split.ExtType)
               || (vip && !equalOrOpen(row.value(QStringLiteral("ICTS_VIP")), split.GuestVip));
    });
    // Empty columns sort last, so a row made for this extension type beats one open to all types.
    // The VIP column decides between equals, and only when the interface distinguishes VIP
    // tariffs.
    std::stable_sort(rows.begin(), rows.end(), [vip](const SvrRow &a, const SvrRow &b) {
        if (const int c
            = CompareNullsLast(a.value(QStringLiteral("ICTS_EXT_TYPE")), b.value(QStringLiteral("ICTS_EXT_TYPE"))))
            return c < 0;
        return vip && CompareNullsLast(a.value(QStringLiteral("ICTS_VIP")), b.value(QStringLiteral("ICTS_VIP"))) < 0;
    });
    split.IcttId
        = rows.isEmpty() ? Variant() : Variant(rows.first().value(QStringLiteral("ICTS_ICTT_ID")).toString().trimmed());
    if (HasValue(split.IcttId))
        return true;
    ctx.driver.OnError(DataBase_NotFound, QStringLiteral("GetIcts"),
                       QStringLiteral("No match found by Query:\"%1\" (ExtType=\"%2\"%3)")
                           .arg(ictsQuery(ctx.qorNum), split.ExtType.toString(),
                                vip ? QStringLiteral(", Vip=\"%1\"").arg(split.GuestVip.toString()) : QString()),
                       QString(), 0);
    return false;
}

// Rates a call from its duration and dialled digits. It stores either a finished TotalAmount or a
// computed MeterPulse, together with the tariff id that GetIctt reads next, so it has to run
// before GetIctt. False means that no tariff was chosen here.
bool SvrTariffs::GetIctsCas(const SvrLookupContext &ctx, ActionValue &rec, SvrPostSplit &split)
{
    const Variant dialled = attr(rec, "DialedDigits");
    const QString ownType = attr(rec, "PostType").toString();
    if (!HasValue(dialled) || ownType == QLatin1String("E") || ownType == QLatin1String("M")
        || ctx.config.miCasType == 0)
        return false;
    try {
        const bool vip = ctx.config.mbVipCt;
        const QString digits = dialled.toString().trimmed();
        QList<SvrRow> rows = FetchRows(ctx.comm, ictsQuery(ctx.qorNum), IctsColumns);
        rows.removeIf([&](const SvrRow &row) {
            const Variant casType = row.value(QStringLiteral("ICTS_CAS_TYPE"));
            const Variant prefix = row.value(QStringLiteral("ICTS_CAS_DIAL"));
            // Takes rows with a type above 0, the counterpart of GetIcts, which keeps those that
            // are empty or 0. A row therefore serves one of the two methods, not both.
            return !(HasNumber(casType) && casType.doubleValue() > 0)
                   || !equalOrOpen(row.value(QStringLiteral("ICTS_EXT_TYPE")), split.ExtType)
                   || !equalOrOpen(row.value(QStringLiteral("ICTS_CAS_TRUNK")), attr(rec, "PostRoute"))
                   || (HasValue(prefix) && !digits.startsWith(prefix.toString().trimmed()))
                   || (vip && !equalOrOpen(row.value(QStringLiteral("ICTS_VIP")), split.GuestVip));
        });
        // The extension type ranks above the prefix: a row for this very type wins over an open
        // row with a longer prefix.
        std::stable_sort(rows.begin(), rows.end(), [vip](const SvrRow &a, const SvrRow &b) {
            if (const int c
                = CompareNullsLast(a.value(QStringLiteral("ICTS_EXT_TYPE")), b.value(QStringLiteral("ICTS_EXT_TYPE"))))
                return c < 0;
            const auto dial = [](const SvrRow &row) {
                const Variant prefix = row.value(QStringLiteral("ICTS_CAS_DIAL"));
                // A row without a prefix sorts as a blank, which lies below every digit and so
                // comes last in the descending order.
                return HasValue(prefix) ? prefix.toString() : QStringLiteral(" ");
            };
            // Descending text order is enough to find the longest prefix, because all prefixes
            // left are beginnings of the same number: "0044" sorts ahead of "004" and "00".
            if (const int c = dial(a).compare(dial(b)))
                return c > 0; // the longest prefix first
            if (const int c = CompareNullsLast(a.value(QStringLiteral("ICTS_CAS_TRUNK")),
                                               b.value(QStringLiteral("ICTS_CAS_TRUNK"))))
                return c < 0;
            return vip
                   && CompareNullsLast(a.value(QStringLiteral("ICTS_VIP")), b.value(QStringLiteral("ICTS_VIP"))) < 0;
        });
        if (rows.isEmpty())
            return false;
        const SvrRow &row = rows.first();
        const Variant casType = row.value(QStringLiteral("ICTS_CAS_TYPE"));
        if (!HasNumber(casType) || casType.doubleValue() > 4)
            throw RaisedError(DataBase_InvValue, QString(),
                              QStringLiteral("Unnown ICTS_CAS_TYPE=\"%1\"").arg(casType.toString()));
        const bool priced = HasNumber(attr(rec, "TotalAmount"));
        const bool pulses = HasNumber(attr(rec, "MeterPulse"));
        // Only the whole types name a case: 1.4 is none of them.
        const qint64 kind = WholeToInteger<qint64>(casType).value_or(0);
        // The type says when to calculate: 4 in every case, 1 when the posting has no amount, 2
        // when it has no pulses, 3 when it has neither.
        const bool applies
            = kind == 4 || (kind == 1 && !priced) || (kind == 2 && !pulses) || (kind == 3 && !priced && !pulses);
        // Just the best row is asked. If its type does not apply, the next row is not tried and
        // the posting keeps its values.
        if (!applies)
            return false;
        const Variant grace = row.value(QStringLiteral("ICTS_CAS_GRACE"));
        // Grace comes off before the seconds are divided into units. A duration of "000130" is 90
        // seconds; a grace of -30 leaves 60, which is one unit of 60 instead of two. An unusable
        // grace counts as 0.
        const qint32 seconds = ChargedSeconds(durationSeconds(attr(rec, "Duration").toString()),
                                              RoundToIntegerWithin<qint32>(grace).value_or(0));
        const QString prefix = ctx.config.miCasType == 2   ? QStringLiteral("FCA:")
                               : ctx.config.miCasType == 1 ? QStringLiteral("PCA:")
                                                           : QString();
        split.CasInfo = Variant(prefix + row.value(QStringLiteral("ICTS_ID")).toString() + u'/'
                                + row.value(QStringLiteral("ICTS_CAS_DIAL")).toString());
        // In this mode the row itself holds the price of the call, so neither units nor tariff
        // steps are involved.
        if (ctx.config.miCasType == 1) {
            const Variant price = row.value(QStringLiteral("ICTS_PCAS_PRICE"));
            if (!HasValue(price))
                throw RaisedError(DataBase_InvValue, QString(),
                                  QStringLiteral("Invalid ICTS_PCAS_PRICE in ICTS_ID=\"%1\"")
                                      .arg(row.value(QStringLiteral("ICTS_ID")).toString()));
            SetPostAttr(rec, QStringLiteral("TotalAmount"), price);
            // The id -1 is the mark by which GetIctt knows that the amount is final and must not
            // be calculated again.
            split.IcttId = Variant(qint32(-1));
            return true;
        }
        const Variant unit = row.value(QStringLiteral("ICTS_CAS_TIME"));
        if (!HasNumber(unit))
            throw RaisedError(DataBase_InvValue, QString(),
                              QStringLiteral("Invalid ICTS_CAS_TIME=\"%1\"").arg(unit.toString()));
        // The units are stored as if they were counted pulses, replacing a delivered count, so
        // that GetIctt can price both kinds of call in the same way.
        SetPostAttr(rec, QStringLiteral("MeterPulse"),
                    Variant(UnitsOf(seconds, RoundToIntegerWithin<qint32>(unit).value_or(0))));
        split.IcttId = row.value(QStringLiteral("ICTS_ICTT_ID"));
        return true;
    } catch (const RaisedError &error) {
        ctx.driver.OnError(error.number(), QStringLiteral("ParseSvrClass/GetIctsCas/") + error.source(),
                           error.description(), QStringLiteral("CallAccounting not possible!"), 0);
        return false;
    }
}

// Turns the posting's meter pulses into TotalAmount by the steps of the tariff in the split, then
// lets GetIctd apply a discount. It returns false, with the amount untouched, when the tariff
// cannot be read or has no first price.
bool SvrTariffs::GetIctt(const SvrLookupContext &ctx, ActionValue &rec, SvrPostSplit &split)
{
    // The amount was already set by GetIctsCas; going on would look for a tariff numbered -1. This
    // path skips the discount too.
    if (split.IcttId.integerValue() == -1 && HasValue(split.IcttId) && ctx.config.miCasType == 1)
        return true;
    const Variant params = AddSqlParam(QStringLiteral("IcttId"), SqlBoundNumberOrZero(split.IcttId), ParamInteger);
    if (!ctx.comm.Query(
            QStringLiteral("SELECT * From ICTT WHERE ICTT_ICFG_ID = %1 AND ICTT_ID = :IcttId").arg(ctx.qorNum),
            SetQuery, 0, params))
        return false;
    if (!HasValue(ctx.comm.ReadField(Variant(QStringLiteral("ICTT_PRICE_0")))))
        return false;
    // Every ICTT field is read before GetIctd runs, because that method sends a query of its own
    // over the same connection.
    if (ctx.config.mvIntSplt.integerValue() == 1 && ctx.config.msIdcoSelect.contains(u'I'))
        split.IntSplit = ctx.comm.ReadField(Variant(QStringLiteral("ICTT_INT_SPLT")));
    QList<SvrTariffStep> steps;
    // All ten steps are passed on, filled or not. An empty one becomes 0 units at price 0, which
    // PriceUnits steps over without cost while units remain.
    for (int n = 0; n < 10; ++n) {
        const Variant units = ctx.comm.ReadField(Variant(QStringLiteral("ICTT_UNIT_%1").arg(n)));
        const Variant price = ctx.comm.ReadField(Variant(QStringLiteral("ICTT_PRICE_%1").arg(n)));
        steps.append({RoundToIntegerWithin<qint32>(units).value_or(0),
                      HasNumber(price, true) ? price.doubleValue() : 0.0});
    }
    const Variant pulses = attr(rec, "MeterPulse");
    SetPostAttr(rec, QStringLiteral("TotalAmount"),
                Variant(PriceUnits(steps, RoundToIntegerWithin<qint32>(pulses).value_or(0))));
    // The result is ignored on purpose of the flow: without a matching discount, or after a failed
    // one, the full price set just above stays valid. The amount must be stored first because
    // GetIctd reads it back from the posting.
    GetIctd(ctx, rec, split);
    return true;
}

// Looks for the tariff's discount windows that contain the time of the call and applies the first
// in order of rank. True means that a window matched, even if its row holds no discount and the
// amount stays as it was.
bool SvrTariffs::GetIctd(const SvrLookupContext &ctx, ActionValue &rec, const SvrPostSplit &split)
{
    try {
        Variant params = AddSqlParam(QStringLiteral("IcttId"), SqlBoundNumberOrZero(split.IcttId), ParamInteger);
        QList<SvrRow> rows = FetchRows(
            ctx.comm,
            QStringLiteral("SELECT * FROM Y6_QOR_DISC WHERE ICFG_ID = %1 AND ICTT_ID = :IcttId").arg(ctx.qorNum),
            {QStringLiteral("ICTT_ID"), QStringLiteral("ICTD_DISC"), QStringLiteral("ICTD_DATE"),
             QStringLiteral("ICTD_DAY"), QStringLiteral("ICTD_TIME"), QStringLiteral("DATE_START"),
             QStringLiteral("DATE_STOP"), QStringLiteral("DAY_START"), QStringLiteral("DAY_DIFF"),
             QStringLiteral("TIME_START"), QStringLiteral("TIME_STOP")},
            params);
        const QDateTime when = split.CallDateTime.toDateTime();
        rows.removeIf([&when](const SvrRow &row) {
            SvrDiscountWindow window;
            window.dateStart = boundDate(row.value(QStringLiteral("DATE_START")));
            window.dateStop = boundDate(row.value(QStringLiteral("DATE_STOP")));
            window.dayStart = RoundToIntegerWithin<qint32>(row.value(QStringLiteral("DAY_START"))).value_or(0);
            window.dayDiff = RoundToIntegerWithin<qint32>(row.value(QStringLiteral("DAY_DIFF"))).value_or(0);
            window.timeStart = row.value(QStringLiteral("TIME_START")).toString();
            window.timeStop = row.value(QStringLiteral("TIME_STOP")).toString();
            // Without a valid call time no window can be tested, so every row is dropped and no
            // discount applies.
            return !when.isValid() || !InWindow(window, when);
        });
        // Ranks by date, then day, then time entry, with empty ones last: a row bound to a date
        // goes ahead of one bound only to a weekday.
        std::stable_sort(rows.begin(), rows.end(), [](const SvrRow &a, const SvrRow &b) {
            for (const char *key : {"ICTD_DATE", "ICTD_DAY", "ICTD_TIME"})
                if (const int c
                    = CompareNullsLast(a.value(QString::fromLatin1(key)), b.value(QString::fromLatin1(key))))
                    return c < 0;
            return false;
        });
        if (rows.isEmpty())
            return false;
        const SvrRow &row = rows.first();
        const Variant disc = row.value(QStringLiteral("ICTD_DISC"));
        if (HasValue(disc)) {
            const double old = attr(rec, "TotalAmount").numericForm().value_or(0);
            // The value is the percentage that remains to be paid, not the part taken off: 80 on
            // an amount of 250 gives 200. Halves round to the even number, so 50 on 101 gives 50.5
            // and then 50.
            const double total = RoundHalfEven(disc.doubleValue() * old / 100.0);
            QString line = QStringLiteral("Discount found in ICTD:");
            for (const char *key : {"DATE", "DAY", "TIME"}) {
                const Variant value = row.value(QStringLiteral("ICTD_") + QString::fromLatin1(key));
                if (HasValue(value))
                    line += QStringLiteral(" %1=\"%2\"").arg(QString::fromLatin1(key), value.toString());
            }
            line += QStringLiteral(" / TotalAmount=\"%1\" (%2*%3%)")
                        .arg(Variant(total).toString(), Variant(old).toString(), disc.toString());
            ctx.driver.OnMonDisplay(6, line);
            SetPostAttr(rec, QStringLiteral("TotalAmount"), Variant(total));
        }
        return true;
    } catch (const RaisedError &error) {
        ctx.driver.OnError(error.number(), QStringLiteral("ParseSvrClass/GetIctd/") + error.source(),
                           error.description(), QStringLiteral("TarifDiscount calculation not possible!"), 0);
        return false;
    }
}

// Spreads the first line amount over the posting's numbered attributes by the split list that
// GetIctt took from the tariff. An empty list or a split without line amounts is no error, just
// false.
bool SvrTariffs::GetIntSplt(const SvrLookupContext &ctx, ActionValue &rec, const SvrPostSplit &split)
{
    const QString list = split.IntSplit.toString().trimmed();
    if (list.isEmpty() || split.LineAmount.isEmpty())
        return false;
    try {
        const std::optional<qint64> whole = RoundToInteger<qint64>(split.LineAmount.at(0).numericForm().value_or(0));
        if (!whole)
            throw RaisedError(6, QStringLiteral("GetIntSplt"), QStringLiteral("Overflow"));
        const qint64 amount = *whole;
        // The shares go into a copy that replaces the posting after the loop. An error halfway
        // through thus leaves no partly split posting behind.
        ActionValue copy = rec;
        for (const auto &[key, share] : SplitShares(list, amount)) {
            static const QHash<QChar, QString> arrays = {{u'S', QStringLiteral("Subtotal")},
                                                         {u'C', QStringLiteral("ServiceCharge")},
                                                         {u'T', QStringLiteral("Tax")},
                                                         {u'D', QStringLiteral("Discount")}};
            // Keys with another first letter have no attribute to go to; SplitShares has already
            // left their share out of its sum.
            if (key.isEmpty() || !arrays.contains(key.at(0)))
                continue;
            bool ok = false;
            const qint32 index = key.mid(1).toInt(&ok);
            // The rest of the key is the attribute's number, from 0 to 63: "T3" fills Tax3. A
            // letter with no number after it fails here as well.
            if (!ok || index < 0 || index > 63)
                throw RaisedError(9, QStringLiteral("GetIntSplt"), QStringLiteral("Subscript out of range"));
            SetPostAttr(copy, arrays.value(key.at(0)) + QString::number(index), Variant(share));
        }
        rec = copy;
        return true;
    } catch (const RaisedError &error) {
        ctx.driver.OnError(error.number(), QStringLiteral("ParseSvrClass/GetIntSplt/") + error.source(),
                           error.description(), QStringLiteral("Internal split not possible!"), 0);
        return false;
    }
}

} // namespace qor
