// Kova link options.
#include "definitions/KovaLinkDefinitions.h"

#include "actions/GuestLanguages.h"
#include "actions/ValueTests.h"
#include "core/CryptMethods.h"
#include "core/DeclarationDefaults.h"
#include "core/XmlConfigModule.h"
#include "definitions/DefinitionLists.h"
#include "definitions/DefinitionPlatform.h"
#include "definitions/DefinitionRun.h"
#include "definitions/DriverFactory.h"
#include "definitions/GuestLanguageCodes.h"
#include "definitions/LinkAuthKeys.h"

#include <cmath>

namespace qor {

namespace {

const QString PercentOrSeconds = QStringLiteral(
    " --> with \"%\" as relative to PMS-EftTimeOut value in percent or in seconds as absolute value");

void declareDeviceItems(DefinitionRun &run, DriverNodeRun &node)
{
    const QString path = node.typePath;
    const QString keyName = QStringLiteral("QorAuthKey");
    QString key = ReadConf(path, keyName, true);
    if (HasValue(key) && GetCryptTagId(key) == 10) {
        key = ConvConfCrypt(key);
        WriteConf(path, keyName, true, key);
    }
    const bool configured = HasValue(key);
    run.item({Variant(key)}, keyName, path, 18,
             configured ? QStringLiteral("The Qor5 authorization key for protected KOVA communication")
                        : QStringLiteral("The Qor5 authorization key for protected Xml communication (to enable enter "
                                         "the \"QorAuthKey\" of the connected PMS object here)"),
             key, Variant(), Variant(), false, configured ? ResultUse::Examined : ResultUse::Ignored,
             ConfValueKind::Masked);
    for (const char16_t *name : {u"EFT_RequestTimeout", u"DLS_RequestTimeout"}) {
        const QString item = QString::fromUtf16(name);
        run.item(TextValues({QStringLiteral("80%"), QStringLiteral("90")}), item, path, 18, item + PercentOrSeconds,
                 QStringLiteral("80%"));
    }
    QList<Variant> sizes;
    GetDoublePostingList(sizes, 5);
    run.item(sizes, QStringLiteral("DoublePostingSize"), path, 18,
             QStringLiteral("Size of Double Posting Array by PosRef (e.g. WSNum), \"0\" = no double posting check "
                            "(default), use negative values for exclamation only, use \"1\" as default size if "
                            "enabled, use values > \"1\" to increase array size"),
             0, -5, 5);
    const std::optional<double> size = Variant(ReadConf(path, QStringLiteral("DoublePostingSize"), true)).numericForm();
    if (size && *size != 0) {
        run.item(TextValues({QString(), QStringLiteral("PostNum"), QStringLiteral("-PostNum"), QStringLiteral("Time"),
                             QStringLiteral("-Time"), QStringLiteral("CheckNum"), QStringLiteral("-CheckNum")}),
                 QStringLiteral("DoublePostingFixAttr"), path, 18,
                 QStringLiteral("Use double posting check which ignores the specified field: \"\"=check is disabled "
                                "(default), \"[AttrName]\"=check is enabled, double postings are not processed, "
                                "\"-[AttrName]\"=check is enabled, write only warning in logfile, double postings are "
                                "processed"),
                 QString(), Variant(), Variant(), true);
    }
    SetSingleThreadDef(3);
    run.item(TextValues({QStringLiteral("Y"), QStringLiteral("N")}), QStringLiteral("PackReRights"), path, 18,
             QStringLiteral("PackReRights --> Pack unchanged GuestRights in RE records"), QStringLiteral("Y"),
             Variant(), Variant(), true);
    run.item(NumberValues({0, 1, 2, 3, 4, 5, 6, 7}), QStringLiteral("PostInfoFix"), path, 18,
             QStringLiteral("Correction of RN & PI fields in Post* actions (bit oriented!) --> PostInfoFix+\"1\" trim "
                            "the PI field, PostInfoFix+\"2\" trim the RN field, PostInfoFix+\"4\" force the "
                            "RequestType=PrExtNum (post via TranslationTable)"),
             0, Variant(), Variant(), true);
    run.item({Variant(QStringLiteral("InLineSchemaConfig"))}, QStringLiteral("GetInLineSchema"), path, 48,
             QStringLiteral("Get an InLineSchema definition from Qor5 LogFile and/or edit the InLineSchema"),
             QStringLiteral("InLineSchemaConfig"), Variant(), Variant(), true);

    DefVipCodes(node.parsePath, node.declarer, node.errDesc, node.raise,
                QStringLiteral("PMS-->QOR VIP Codes translation"), QStringLiteral("DISABLED|0|1|2|3"));

    const QString languages = node.parsePath + QStringLiteral("/Language");
    run.folder(QStringLiteral("Language"), languages, QStringLiteral("Language Codes"));
    const QString help = QStringLiteral("<ToolTipKovaGuestLanguage>");
    QString last;
    bool found = false;
    for (const QString &name : NodeAttributeNames(languages)) {
        if (!name.startsWith(QStringLiteral("Lang_")))
            continue;
        found = true;
        last = ReadConf(languages, name, true);
        run.item({Variant(last)}, name, languages, 2, help, last);
    }
    if (!found || last.isEmpty()) {
        const QString english = LangNumToCode(0);
        run.item({Variant(english)}, QStringLiteral("Lang_") + english, languages, 2, help, english, Variant(),
                 Variant(), false, ResultUse::Ignored);
    }

    run.item(NumberValues({0, 1, 2}), QStringLiteral("DataResyncOption"), path, 18,
             QStringLiteral("The DataResync options --> \"0\"=process incoming DataResync, \"1\"=ignore incoming "
                            "DataResync, \"2\"=ignore incoming DataResync 60sec. after LA (default)"),
             2, Variant(), Variant(), true);
    run.item(TextValues({QStringLiteral("N"), QStringLiteral("Y")}), QStringLiteral("UseKeyCount"), path, 18,
             QStringLiteral("Use the \"KeyCount(K#)\" attribute if defined in LinkRecord (set this to \"Y\" if the DLS "
                            "don't support separate Duplicate Keys)"),
             QStringLiteral("N"), Variant(), Variant(), true);
}

} // namespace

qint32 DefParseKovaItems(DriverNodeRun &node)
{
    DefinitionRun run(node.declarer, node.errDesc, node.raise, node.objName);
    DefinitionPlatform &platform = DefinitionPlatform::current();
    QList<Variant> codePages = {Variant(850)};
    if (const qint32 ansi = platform.ansiCodePage(); ansi != 850 && ansi > 0)
        codePages.append(Variant(int(ansi)));
    run.item(codePages, QStringLiteral("ParseCharSet"), node.parsePath, 20,
             QStringLiteral("Set the vendor code page definition"), 850);

    if (node.side == QStringLiteral("QOR"))
        declareDeviceItems(run, node);
    else
        DefAuthKeyItems(run, node.typePath, CryptMeth_RsaDes3);

    // Ten to the power of the currency digits.
    const int digits = platform.regionalValue(RegionalItem::CurrDigits).trimmed().toInt();
    const qint64 multiplier = qint64(std::llround(std::pow(10.0, digits)));
    const QString tenth = QStringLiteral("0") + platform.regionalValue(RegionalItem::NumSeparator)
        + QStringLiteral("1");
    return run.item({Variant(100), Variant(10), Variant(1), Variant(tenth)}, QStringLiteral("ChargeOutMultiply"),
                    node.typePath, 2,
                    QStringLiteral("ChargeOutMultiply --> Multiplyer for ItemAmount(BI), BalanceAmount(BA) & "
                                   "CreditLimit(CL)"),
                    Variant(multiplier));
}

} // namespace qor
