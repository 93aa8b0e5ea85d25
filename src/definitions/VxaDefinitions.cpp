// Options of the VXA posting link.
#include "definitions/VxaDefinitions.h"

#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "definitions/DefinitionPlatform.h"
#include "definitions/DefinitionRun.h"
#include "definitions/DriverFactory.h"

#include <cmath>

namespace qor {

namespace {

// Declares the configuration items of the VXA posting link for one PMS object, each with its
// offered values, help text and default. Two defaults are worked out first: the path id from the
// object's name and the amount format from the currency digits of the regional settings. Both are
// also put into the help text, so the text and the value shown agree. Everything goes through one
// DefinitionRun built from the node, and the last item's result is the function's result.
constexpr qint32 SpecInit = ConfSheetSpec | ConfSheetInit;

// Shared by the help of RoomPaymethod and CcPaymethod, which take the same routing syntax.
const QString RoutingFormat =
    QStringLiteral("(Default=\"\", Format=\"[PM1],[SOa]:[SOa]:[SOb]...:[SOz]|[PM2],[SOa]:[SOa]:[SOb]...:[SOz]\")");

// GuestName and RoomNum joined by a quoted blank or a quoted "/".
QStringList postListFormats()
{
    const QString guest = QStringLiteral("GuestName");
    const QString room = QStringLiteral("RoomNum");
    const QString blank = QStringLiteral("\" \"");
    const QString slash = QStringLiteral("\"/\"");
    return {guest + blank + room, room + blank + guest, guest + slash + room, room + slash + guest};
}

} // namespace

int VxaDefaultPathId(const QString &objName)
{
    // Skips the three letters of the object name, so "PMS3" leaves "3". A name without a number
    // after them falls back to 1.
    const Variant number(objName.mid(3));
    if (!HasNumber(number, false))
        return 1;
    const double value = number.numericForm().value_or(0.0);
    if (value <= 0 || value >= 10)
        return 1;
    return RoundToInteger<int>(value).value_or(1);
}

// Puts the format that fits the regional digits first, because the caller takes the first entry as
// default. For "2" the list is "#0.00", "#0.00#", "#0", "#0.0", "#0.000"; for "0" it is "#0",
// "#0.0", "#0.00", "#0.000".
QStringList VxaChargeFormats(const QString &currDigits)
{
    const Variant digitsValue(currDigits);
    // Text that gives no number counts as 0 digits, which leaves "#0" as the default.
    const int digits = RoundToInteger<int>(digitsValue).value_or(0);
    QStringList formats = {QStringLiteral("#0")};
    if (digits > 0) {
        formats[0] = QStringLiteral("#0.") + QString(digits, u'0');
        formats.append(formats.first() + u'#');
    }
    for (const QString &format : {QStringLiteral("#0"), QStringLiteral("#0.0"), QStringLiteral("#0.00"),
                                  QStringLiteral("#0.000")}) {
        // Comparing with the first entry is enough to avoid duplicates: the second one ends in "#"
        // after the decimals, which none of the fixed formats does.
        if (format != formats.first())
            formats.append(format);
    }
    return formats;
}

qint32 DefSvrVxaOptions(DriverNodeRun &node)
{
    DefinitionRun run(node.declarer, node.errDesc, node.raise, node.objName);
    const QString &type = node.typePath;

    const int pathId = VxaDefaultPathId(node.objName);
    run.item(NumberValues({1, 2, 3, 4, 5, 6, 7, 8, 9}), QStringLiteral("PathId"), type, SpecInit,
             QStringLiteral("The \"PathId\" property --> use this to set the \"PathId\" value, default for "
                            "PMS<PmsNum> is \"<PmsNum>\"")
                 .replace(QStringLiteral("<PmsNum>"), QString::number(pathId)),
             pathId, Variant(), Variant(), true);
    run.item(NumberValues({4, 8, 16}), QStringLiteral("SalesItemizerNum"), type, SpecInit,
             QStringLiteral("Number of SalesItemizer fields (default=\"16\")"), 16, Variant(), Variant(), true);
    run.item(NumberValues({16, 19}), QStringLiteral("PostInfoLength"), type, SpecInit,
             QStringLiteral("Length of AccountIDInformation(PostInformation) field (default=\"16\")"), 16, Variant(),
             Variant(), true);
    run.item(TextValues({QString(), QStringLiteral("???"), QStringLiteral("Room unoccupied")}),
             QStringLiteral("GuestNotFoundMess"), type, SpecInit,
             QStringLiteral("Define the InfoMessage in case of an unsuccessful inquiry (default=\"\" automatic "
                            "detection, \"???\" don't handle, \"Room unoccupied\" as example for static definition)"),
             QString());

    // The digits are read each time the items are declared, so the default follows the regional
    // settings of the moment.
    const QStringList formats =
        VxaChargeFormats(DefinitionPlatform::current().regionalValue(RegionalItem::CurrDigits));
    run.item(TextValues(formats), QStringLiteral("ChargeFormat"), type, SpecInit,
             QStringLiteral("Format of outgoing amounts (default based on regional settings=\"<ChargeFormat>\")")
                 .replace(QStringLiteral("<ChargeFormat>"), formats.first()),
             formats.first(), Variant(), Variant(), true);
    run.item(TextValues({QStringLiteral("."), QStringLiteral(",")}), QStringLiteral("ChargeSeparator"), type,
             SpecInit, QStringLiteral("Decimal separator for outgoing amounts (default=\".\")"), QStringLiteral("."),
             Variant(), Variant(), true);
    run.item(NumberValues({0, 60, 120, 180, 240, 300, 360, 420, 600, 60000}), QStringLiteral("PollTimer"), type,
             SpecInit,
             QStringLiteral("Define the timer in sec. for PingRecord --> \"0\" disable PingRecord, default=\"180\""),
             180, 0, 60000);
    const QStringList listFormats = postListFormats();
    run.item(TextValues(listFormats), QStringLiteral("PostListItemFormat"), type, SpecInit,
             QStringLiteral("Define the format of the PMS PostListItem (default=\"GuestName\" \"RoomNum\")"),
             listFormats.first(), Variant(), Variant(), true);
    run.item(TextValues({QString(), QStringLiteral("16"), QStringLiteral("116"), QStringLiteral("16,1:2"),
                         QStringLiteral("16,1:2|116,1:2")}),
             QStringLiteral("RoomPaymethod"), type, SpecInit,
             QStringLiteral("define RoomPaymethods and SalesOutlets for this PMS if used for MultiPmsRouting ")
                 + RoutingFormat,
             QString());
    // Only this item's result goes back to the caller, those of the items before it are dropped.
    // An item added behind it has to take over the return.
    return run.item(TextValues({QString(), QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("101,1:2"),
                                QStringLiteral("101,1:2|102,1:2")}),
                    QStringLiteral("CcPaymethod"), type, SpecInit,
                    QStringLiteral("define Cash/CreditCard Paymethods and SalesOutlets for this PMS if used for "
                                   "MultiPmsRouting ")
                        + RoutingFormat,
                    QString());
}

} // namespace qor
