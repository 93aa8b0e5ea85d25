// Options of the Ludra PMS XML link.
#include "definitions/LudraDefinitions.h"

#include "core/CryptMethods.h"
#include "definitions/DefinitionRun.h"
#include "definitions/DriverFactory.h"
#include "definitions/DriverOptionItems.h"
#include "definitions/AuthKeyProtection.h"

namespace qor {

qint32 DefLudraOptions(DriverNodeRun &node)
{
    constexpr qint32 SpecInit = ConfSheetSpec | ConfSheetInit;
    DefinitionRun run(node.declarer, node.errDesc, node.raise, node.objName);
    const QString &type = node.typePath;
    // Unlike the other XML links, Ludra may run on any code page.
    DeclareFixedCharSet(run, node.parsePath, false);
    DeclareQorNum(run, type, 9,
                  QStringLiteral("The \"QorNum\" property  --> set this to the related LUDRA interface ID"));
    DefPmsAuthKeyItems(run, type, CryptMeth_Des3Idx_Ludra_1, true);
    run.item(TextValues({QString(), QStringLiteral("."), QStringLiteral(",")}), QStringLiteral("CcDecSeparator"), type,
             SpecInit,
             QStringLiteral("Overwrites the definition of OS decimal separator for Cc-Currency attributes "
                            "(\".\"=default[LUDRA], Empty=use OS settings for numerics)"),
             QStringLiteral("."), Variant(), Variant(), true);
    run.item({Variant(QString())}, QStringLiteral("CcMerchantId"), type, SpecInit,
             QStringLiteral("Default MerchantId for EFT actions if does not pass from LUDRA Versions<5.0.02.03"),
             QString());
    run.item(NumberValues({-1, 16, 19}), QStringLiteral("MaxTrack2Length"), type, ConfSheetSpec,
             QStringLiteral("The maximum length of the Track2 in KeyAnswer reply (default: -1 -> disabled)"), -1, -1,
             1024);
    return run.item(TextValues({QStringLiteral("N"), QStringLiteral("Y")}), QStringLiteral("Enable_UTF8"), type,
                    SpecInit,
                    QStringLiteral("Enable full UTF-8 support for Physical Layer, (default: \"N\" -> disabled, UniCode "
                                   "characters [&H80...&HFFFF] will be encoded to escape sequences like "
                                   "\"&#xF8E0;\")"),
                    QStringLiteral("N"), Variant(), Variant(), true);
}

} // namespace qor
