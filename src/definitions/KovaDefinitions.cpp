// Options of the Kova record link.
#include "definitions/KovaDefinitions.h"

#include "actions/GuestLanguages.h"
#include "core/CryptMethods.h"
#include "core/DeclarationDefaults.h"
#include "xml/XmlConfigModule.h"
#include "definitions/DefinitionPlatform.h"
#include "definitions/DefinitionRun.h"
#include "definitions/DriverFactory.h"
#include "definitions/DriverOptionItems.h"
#include "definitions/GuestLanguageCodes.h"
#include "definitions/AuthKeyProtection.h"
#include "core/RaisedError.h"

namespace qor {

namespace {

// The options below that use this carry both sheet flags, while others such as ChargeOutMultiply
// carry only the first.
constexpr qint32 SpecInit = ConfSheetSpec | ConfSheetInit;

// Code page 850 is always offered and is the default. The system's ANSI page joins it only if it
// is positive and different, so 1252 gives 850 and 1252, while 850 is not listed twice.
qint32 declareCharSet(DefinitionRun &run, const QString &parsePath)
{
    QList<Variant> pages = {Variant(850)};
    if (const qint32 ansi = DefinitionPlatform::current().ansiCodePage(); ansi != 850 && ansi > 0)
        pages.append(Variant(ansi));
    return run.item(pages, QStringLiteral("ParseCharSet"), parsePath, ConfSheetStd | ConfSheetInit,
                    QStringLiteral("Set the vendor code page definition"), 850);
}

// The guest-language codes the device expects, one "Lang_" item per code
// the user has entered; "Lang_EN" when there is none yet.
void declareLanguages(DefinitionRun &run, const QString &parsePath)
{
    const QString path = parsePath + QStringLiteral("/Language");
    const QString prefix = QStringLiteral("Lang_");
    // Stored as it stands; GetLangToolTip expands it to the full sentence for the language when
    // the help is shown.
    const QString help = QStringLiteral("<ToolTipKovaGuestLanguage>");
    run.folder(QStringLiteral("Language"), path, QStringLiteral("Language Codes"));
    bool found = false;
    QString last;
    for (const QString &name : NodeAttributeNames(path)) {
        if (!name.startsWith(prefix))
            continue;
        // The stored value becomes the item's only suggestion and its default, so declaring it
        // again does not change what the user entered.
        last = ReadConf(path, name, true);
        found = true;
        run.item({Variant(last)}, name, path, ConfSheetSpec, help, last);
    }
    // Also applies if items were found but the last one read is empty. The item then declared has
    // the code of language 0 in its name and as its value.
    if (!found || last.isEmpty()) {
        const QString code = LangNumToCode(0);
        run.item({Variant(code)}, prefix + code, path, ConfSheetSpec, help, code, Variant(), Variant(), false,
                 ResultUse::Ignored);
    }
}

// Each step overwrites the result, and the caller does not use the one returned here. Failures
// therefore count only where the run raises them, apart from the VIP codes, which need a check of
// their own.
qint32 declareDeviceSide(DefinitionRun &run, const DriverNodeRun &node)
{
    const QString &type = node.typePath;
    qint32 result = DefDeviceAuthKey(run, type, QStringLiteral("The Qor5 authorization key for protected KOVA "
                                                                "communication"));
    result = DeclareRequestTimeout(run, type, QStringLiteral("EFT_RequestTimeout"));
    result = DeclareRequestTimeout(run, type, QStringLiteral("DLS_RequestTimeout"));
    result = DeclareDoublePostingSize(run, type, 0);
    // Takes the result of the double-posting size just declared as its input, so no other
    // declaration may come between the two.
    result = DeclareDoublePostingFixAttrWhenOn(run, type, result);
    SetSingleThreadDef(3);
    result = run.item(TextValues({QStringLiteral("Y"), QStringLiteral("N")}), QStringLiteral("PackReRights"), type,
                      SpecInit, QStringLiteral("PackReRights --> Pack unchanged GuestRights in RE records"),
                      QStringLiteral("Y"), Variant(), Variant(), true);
    // The values are sums of the bits 1, 2 and 4, so 0 to 7 covers every combination: 3 trims both
    // PI and RN, 5 trims PI and forces the request type, and 0 corrects nothing.
    result = run.item(NumberValues({0, 1, 2, 3, 4, 5, 6, 7}), QStringLiteral("PostInfoFix"), type, SpecInit,
                      QStringLiteral("Correction of RN & PI fields in Post* actions (bit oriented!) --> "
                                     "PostInfoFix+\"1\" trim the PI field, PostInfoFix+\"2\" trim the RN field, "
                                     "PostInfoFix+\"4\" force the RequestType=PrExtNum (post via TranslationTable)"),
                      0, Variant(), Variant(), true);
    result = DeclareGetInLineSchema(run, type);

    // DefVipCodes sets up a run of its own, so it is handed this run's form, error text and raise
    // setting. "DISABLED" comes first and is thus the default.
    result = DefVipCodes(node.parsePath, run.declarer(), run.errDesc(), run.raises(),
                         QStringLiteral("PMS-->QOR VIP Codes translation"), QStringLiteral("DISABLED|0|1|2|3"));
    // The result did not pass through this run, so its error is raised here. Without raising, the
    // declarations simply go on.
    if (result != 0 && run.raises())
        throw RaisedError(result, QString(), run.errDesc());
    declareLanguages(run, node.parsePath);

    result = DeclareDataResyncOption(run, type, 2);
    result = run.item(TextValues({QStringLiteral("N"), QStringLiteral("Y")}), QStringLiteral("UseKeyCount"), type,
                      SpecInit,
                      QStringLiteral("Use the \"KeyCount(K#)\" attribute if defined in LinkRecord (set this to \"Y\" "
                                     "if the DLS don't support separate Duplicate Keys)"),
                      QStringLiteral("N"), Variant(), Variant(), true);
    return result;
}

// 10 to the power of the currency digits: the default that turns an amount
// into minor units.
qint64 minorUnitFactor()
{
    bool ok = false;
    // If the setting is not a whole number, ok stays false, the loop does not run and the factor
    // is 1.
    const int digits = DefinitionPlatform::current().regionalValue(RegionalItem::CurrDigits).toInt(&ok);
    qint64 factor = 1;
    // Two digits give 100 and none gives 1. The limit of nine steps caps the factor at 1000000000.
    for (int i = 0; ok && i < digits && i < 9; ++i)
        factor *= 10;
    return factor;
}

// The default follows the user's currency digits and need not be among the suggestions: three
// digits make it 1000, while 100, 10, 1 and a tenth are offered.
qint32 declareChargeOutMultiply(DefinitionRun &run, const QString &typePath)
{
    // The tenth is written with the user's decimal separator, as "0,1" or "0.1"; without a setting
    // the point is used.
    QString separator = DefinitionPlatform::current().regionalValue(RegionalItem::NumSeparator);
    if (separator.isEmpty())
        separator = QStringLiteral(".");
    return run.item({Variant(100), Variant(10), Variant(1), Variant(QStringLiteral("0") + separator + u'1')},
                    QStringLiteral("ChargeOutMultiply"), typePath, ConfSheetSpec,
                    QStringLiteral("ChargeOutMultiply --> Multiplyer for ItemAmount(BI), BalanceAmount(BA) & "
                                   "CreditLimit(CL)"),
                    Variant(minorUnitFactor()));
}

} // namespace

// The character set and the charge-out factor are declared for both sides. In between, the side
// "QOR" gets the device options, and any other value gets the PMS key items.
qint32 DefKovaOptions(DriverNodeRun &node)
{
    // The run works on the node's own form, error text and raise setting, so errors reach the
    // caller through the node.
    DefinitionRun run(node.declarer, node.errDesc, node.raise, node.objName);
    declareCharSet(run, node.parsePath);
    if (node.side == QStringLiteral("QOR"))
        declareDeviceSide(run, node);
    else
        DefPmsAuthKeyItems(run, node.typePath, CryptMeth_RsaDes3, true);
    // The result is that of the group's last declaration.
    return declareChargeOutMultiply(run, node.typePath);
}

} // namespace qor
