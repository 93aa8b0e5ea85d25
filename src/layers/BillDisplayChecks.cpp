// Bill display checks.
#include "layers/BillDisplayChecks.h"

#include "actions/ActionRecord.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "core/AmountFormat.h"
#include "core/RegionalSettings.h"
#include "xml/XmlConfigModule.h"

#include <cmath>
#include <exception>

namespace qor {

namespace {

// Decides whether a bill fits a display by formatting its amounts as they would be shown and
// measuring the texts. AmountFormatter carries picture, separator and factor for one check, so
// items and balance are treated alike. CheckBillAmountLen stops at the first item that is too long
// and measures the total last. GetBillViewMultiply reads the factor from the configuration.
struct AmountFormatter
{
    QString picture;
    std::optional<QString> separator;
    double multiplier;

    QString format(const Variant &amount) const
    {
        Variant value = amount;
        // With factor 100, an amount of 1.5 becomes 150. A value that is no number goes to
        // FormatAmount unchanged.
        if (HasNumber(amount))
            value = RoundHalfEven(amount.numericForm().value_or(0) * multiplier * 100.0) / 100.0;
        return FormatAmount(value.toString(), picture, 29, separator);
    }
};

QString withoutMinus(QString text, bool keepMinus)
{
    if (!keepMinus)
        text.remove(QLatin1Char('-'));
    return text;
}

Variant memberOf(const ActionRecord &record, const QString &name)
{
    return record.member(name).value_or(Variant());
}

} // namespace

bool CheckBillAmountLen(const ActionRecord &bill, qint16 itemWidth, qint16 totalWidth, double multiplier,
                        bool keepItemMinus, bool keepTotalMinus, qint16 decimals, bool totalFromRecord,
                        bool allItems)
{
    try {
        const AmountFormatter formatter{decimals == 2 ? QStringLiteral("#0.00") : QStringLiteral("#0"),
                                        decimals == 2 ? std::optional<QString>(GetNumSeparator()) : std::nullopt,
                                        multiplier};
        Decimal sum;
        const QList<ActionRecord> items = bill.itemList(QStringLiteral("GuestBillItem")).value_or(QList<ActionRecord>());
        for (const ActionRecord &item : items) {
            const Variant amount = memberOf(item, QStringLiteral("ItemAmount"));
            if (!HasValue(amount))
                continue;
            // A missing or unreadable flag gives an empty optional, which does not equal 1, so the
            // item is skipped.
            if (!allItems && memberOf(item, QStringLiteral("ItemdisplayFlag")).numericForm() != std::optional(1.0))
                continue;
            const QString text = formatter.format(amount);
            // Adds the amount as formatted, not the raw one, so the total agrees with the rounded
            // items; a text that cannot be read adds 0.
            sum = sum.added(Variant(text).decimalForm().value_or(Decimal()));
            if (itemWidth > 0 && withoutMinus(text, keepItemMinus).size() > itemWidth)
                return true;
        }
        const QString total = totalFromRecord ? formatter.format(memberOf(bill, QStringLiteral("BalanceAmount")))
                                              : Variant(sum).toString();
        // Exactly totalWidth characters still fit: 123456789.00 fills 12, and a kept minus sign
        // would make it 13.
        return totalWidth > 0 && withoutMinus(total, keepTotalMinus).size() > totalWidth;
    } catch (const std::exception &) {
        return false;
    }
}

double GetBillViewMultiply(const QString &nodePath)
{
    try {
        const Variant value = ReadConf(nodePath, QStringLiteral("BillViewMultiply"), false);
        if (HasNumber(value))
            return value.numericForm().value_or(1);
        // With two currency decimals this is 100, so 12.34 is shown as 1234.
        return AmountToMinor(1);
    } catch (const std::exception &) {
        return 1;
    }
}

} // namespace qor
