// Options of the link simulator.
#include "definitions/SimDefinitions.h"

#include "definitions/DefinitionRun.h"
#include "definitions/DriverFactory.h"
#include "definitions/DriverOptionItems.h"
#include "definitions/FktLogoCatalogue.h"

namespace qor {

namespace {

// Declares the options of the simulator for both sides on the type node, after the character set
// on the parse node. The device side gets an extra block in the middle, whose defaults depend on
// whether the type is SIM_EFT. Only the result of the closing schema declaration is returned, so
// the outcome of the items before it does not reach the caller.
constexpr qint32 SpecInit = ConfSheetSpec | ConfSheetInit;

// Both variants declare the same attribute with the same bounds, 0 to 8191. SIM_EFT has 3126 as an
// additional first suggestion and as default, other types start at 4023.
qint32 declareLdReqType(DefinitionRun &run, const DriverNodeRun &node)
{
    const QString name = QStringLiteral("LdReqType");
    // The end of the tip is shared because 3255 and 3254 are offered in both variants.
    const QString common = QStringLiteral("\"3255\" = without RoomPayMethod, \"3254\" = without RoomPayMethod and "
                                          "DC/MA configuratin in DefRef7/DefRef8");
    if (node.fktLogo == QStringLiteral("SIM_EFT"))
        return run.item(NumberValues({3126, 4023, 3255, 3254}), name, node.typePath, SpecInit,
                        QStringLiteral("The RequestType in LinkDescription --> \"3126\" = EFT specific (default), "
                                       "\"4023\" = request all, ")
                            + common,
                        3126, 0, 8191);
    return run.item(NumberValues({4023, 3255, 3254}), name, node.typePath, SpecInit,
                    QStringLiteral("The RequestType in LinkDescription --> \"4023\" = request all(default), ") + common,
                    4023, 0, 8191);
}

// Runs for the side "QOR" only. The items are independent of each other, and their results are
// dropped, including the one declareLdReqType returns.
void declareDeviceSide(DefinitionRun &run, const DriverNodeRun &node)
{
    const QString &type = node.typePath;
    // The default family follows the type: "EF" for SIM_EFT, "PB" for any other.
    run.item(TextValues({QStringLiteral("CA"), QStringLiteral("EF"), QStringLiteral("EM"), QStringLiteral("DL"),
                         QStringLiteral("MB"), QStringLiteral("VI"), QStringLiteral("PO"), QStringLiteral("PB"),
                         QStringLiteral("VM"), QStringLiteral("WW"), QStringLiteral("MS")}),
             QStringLiteral("InterfaceFamily"), type, SpecInit,
             QStringLiteral("The interface type  --> set this to one of the suggested values"),
             node.fktLogo == QStringLiteral("SIM_EFT") ? QStringLiteral("EF") : QStringLiteral("PB"), Variant(),
             Variant(), true);
    // The catalogue fills the list for the node's own side. The default is the node's own type, so
    // an unchanged simulator announces itself under that name.
    QStringList types;
    GetFktLogoList(node.side, types);
    run.item(TextValues(types), QStringLiteral("SimFktLogo"), type, SpecInit,
             QStringLiteral("Send this FktLogo via LinkDescription"), node.fktLogo);
    declareLdReqType(run, node);
    run.item(NumberValues({10000, 15000, 20000}), QStringLiteral("SwipeTimeOut"), type, SpecInit,
             QStringLiteral("The TimeOut for the SwipeCard-PopUp --> set this in Milliseconds"), 10000, 0);
    run.item(TextValues({QStringLiteral("?"), QStringLiteral("^")}), QStringLiteral("Track3Terminator"), type,
             SpecInit, QStringLiteral("The SwipeReader Track3Terminator"), QStringLiteral("?"));
    run.item(TextValues({QStringLiteral(":"), QStringLiteral(";")}), QStringLiteral("Track3Header"), type, SpecInit,
             QStringLiteral("The SwipeReader Track3Header"), QStringLiteral(":"));
}

} // namespace

qint32 DefSimOptions(DriverNodeRun &node)
{
    DefinitionRun run(node.declarer, node.errDesc, node.raise, node.objName);
    const QString &type = node.typePath;
    DeclareFixedCharSet(run, node.parsePath);
    // The value is both switch and interval: 0 turns the automatic mode off, 1000 means one record
    // per second, and 60000 is the upper bound.
    run.item(NumberValues({0, 100, 1000, 5000, 60000}), QStringLiteral("AutoSimMode"), type, SpecInit,
             QStringLiteral("This will activate a automatic simulation mode at startup --> set this in msec/record or "
                            "\"0\" to disable"),
             0, 0, 60000);
    if (node.side == QStringLiteral("QOR"))
        declareDeviceSide(run, node);
    // The default is "N" although "Y" is listed first; the order of the suggestions does not set
    // the default.
    run.item(TextValues({QStringLiteral("Y"), QStringLiteral("N")}), QStringLiteral("EditPopUp"), type, ConfSheetSpec,
             QStringLiteral("Enable the Edit-PopUp --> set this to \"Y\" (enable RecordEdit PopUp to modify the "
                            "default Attr. values) or \"N\" (generate all Attr. values automatically)"),
             QStringLiteral("N"), Variant(), Variant(), true);
    return DeclareGetInLineSchema(run, type);
}

} // namespace qor
