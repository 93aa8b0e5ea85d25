// The shared reply helpers of the payment drivers.
#include "drivers/payment/PaymentReplies.h"

#include "actions/ActionAttributes.h"
#include "actions/ActionValue.h"
#include "core/AmountFormat.h"
#include "core/CheckedArithmetic.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/ValueTests.h"

namespace qor {

namespace {

// A number as a currency value, one beyond its range the overflow error;
// text that is no number counts 0.
qint64 CurrencyOrOverflow(const QString &text)
{
    if (const std::optional<qint64> amount = TextToCurrency(text.trimmed()))
        return *amount;
    if (HasNumber(Variant(text.trimmed()), true))
        RaiseIntegerOverflow();
    return 0;
}

} // namespace

ActionRecord GlobalActionRecord()
{
    return *ActionRecord::create(QStringLiteral("Qor_Gbl_Action"));
}

ActionRecord ReplyFromRequest(const ActionRecord &request, const QString &action)
{
    std::optional<ActionRecord> reply = ActionRecord::create(QStringLiteral("Qor_In_Action_") + action);
    if (!reply)
        throw RaisedError(Parse_Global, QString(), QStringLiteral("Error converting ActionType"));
    ActionValue to(*reply);
    CopyActionRec(ActionValue(request), to);
    return to.record();
}

QString CardUsageOfLetter(QChar letter, const QString &otherwise)
{
    switch (letter.unicode()) {
    case u'B':
        return QStringLiteral("5");
    case u'C':
    case u'D':
        return QStringLiteral("1");
    case u'K':
        return QStringLiteral("3");
    case u'Y':
        return QStringLiteral("0");
    case u'F':
        return QStringLiteral("7");
    case u'L':
        return QStringLiteral("4");
    case u'H':
        return QStringLiteral("6");
    case u'G':
        return QStringLiteral("2");
    default:
        return otherwise;
    }
}

QString TopUpRefusalText(const QString &total, const QString &secondAuth)
{
    const qint64 approval = SubtractOrOverflow<qint64>(CurrencyOrOverflow(total), CurrencyOrOverflow(secondAuth));
    return QStringLiteral("Top-Up not supported, Approval:")
           + FormatAmount(CurrencyToText(approval), QStringLiteral("#0.00##"), 29);
}

} // namespace qor
