// Options of the interface server, the payment gateway and the VXC converter.
#include "definitions/ServerLinkDefinitions.h"

#include "xml/XmlConfigModule.h"
#include "definitions/DefinitionRun.h"
#include "definitions/DriverFactory.h"
#include "definitions/DriverOptionItems.h"
#include "definitions/AuthKeyProtection.h"

namespace qor {

namespace {

// Declares the options of three drivers. Each entry point opens a DefinitionRun on the node and
// declares the character set under the parse path, then adds its own items under the type path and
// returns the result of the last declaration made. The converter differs in that part of its
// options have no fixed names: the attributes already stored under the type node decide what is
// declared, and starting entries are written where none are found.
constexpr qint32 SpecInit = ConfSheetSpec | ConfSheetInit;

// What follows these prefixes in an attribute name is data, the revenue centre or the tender and
// path. The same constants find the names, take them apart and build the starting entries, so a
// changed prefix would leave stored attributes unrecognised.
const QString PathRevPrefix = QStringLiteral("PathRevId_");
const QString ConvertPrefix = QStringLiteral("ConvertTMRoom_");

// The names of the type node's attributes that start with the prefix.
QStringList attributesStartingWith(const QString &path, const QString &prefix)
{
    // The matches are gathered completely before the callers declare or write anything on the same
    // node.
    QStringList names;
    for (const QString &name : NodeAttributeNames(path)) {
        if (name.startsWith(prefix))
            names.append(name);
    }
    return names;
}

// The revenue centre is cut from the name and used only in the tip: "PathRevId_3" gives "3". The
// routing target is the attribute's value, 1 to 9.
qint32 declarePathRevId(DefinitionRun &run, const QString &path, const QString &name, int defaultPath)
{
    // The copy is needed because replace changes the string it is called on, and the full name is
    // still needed for the declaration.
    const QString revenueCentre = QString(name).replace(PathRevPrefix, QString());
    return run.item(NumberValues({1, 2, 3, 4, 5, 6, 7, 8, 9}), name, path, SpecInit,
                    QStringLiteral("The RevNumRouting --> route the RevenueCenter=\"<PathRevId>\" to this PathId (if "
                                   "VXC_PATH.DBF is used)")
                        .replace(QStringLiteral("<PathRevId>"), revenueCentre),
                    defaultPath, 1, 9, true);
}

// A conversion is named ConvertTMRoom_<TMRoom>_<PathId>; a name with
// another number of parts is not declared.
qint32 declareConversion(DefinitionRun &run, const QString &path, const QString &name, qint32 previous)
{
    // "ConvertTMRoom_16_2" leaves "16_2" and so the parts "16" and "2". "ConvertTMRoom_16" leaves
    // one part, and the previous result is handed back so that the skipped name does not change
    // the outcome.
    const QStringList parts = QString(name).replace(ConvertPrefix, QString()).split(QLatin1Char('_'));
    if (parts.size() != 2)
        return previous;
    return run.item(NumberValues({116}), name, path, ConfSheetSpec,
                    QStringLiteral("Convert the Room-TenderMedia=\"<TMRoom>\" for AddPosting when a CrossPosting on "
                                   "PathId=\"<PathId>\" is detected")
                        .replace(QStringLiteral("<TMRoom>"), parts.at(0))
                        .replace(QStringLiteral("<PathId>"), parts.at(1)),
                    116);
}

// Declares the two switches, then the revenue-centre routes if path routing is on, then the
// conversions in either case. The result is passed along so that the last real declaration
// determines it.
qint32 declareVxcRouting(DefinitionRun &run, const DriverNodeRun &node)
{
    const QString &type = node.typePath;
    const QList<Variant> noYes = TextValues({QStringLiteral("N"), QStringLiteral("Y")});
    qint32 result = run.item(noYes, node.fktLogo + QStringLiteral("_GstChk"), type, SpecInit,
                             QStringLiteral("AddGuestCheck on CrossPosting"), QStringLiteral("N"), Variant(),
                             Variant(), true);
    result = run.item(noYes, node.fktLogo + QStringLiteral("_Path"), type, SpecInit,
                      QStringLiteral("Activate VXC_PATH functionality --> set to \"N\" or \"Y\" (if VXC_PATH.DBF is "
                                     "used)"),
                      QStringLiteral("N"), Variant(), Variant(), true);

    // Any value other than "N" counts as on. The switch was declared just above, so the read comes
    // after that declaration.
    if (ReadConf(type, QStringLiteral("VXCCONV_Path"), true) != QStringLiteral("N")) {
        const QStringList routes = attributesStartingWith(type, PathRevPrefix);
        for (const QString &name : routes)
            result = declarePathRevId(run, type, name, 1);
        // Without a stored route, centres 1 and 2 are written with paths 1 and 2 and then
        // declared. If one route remains stored, nothing is added, so a single deleted route does
        // not come back.
        if (routes.isEmpty()) {
            for (int centre = 1; centre <= 2; ++centre) {
                const QString name = PathRevPrefix + QString::number(centre);
                WriteConf(type, name, true, QString::number(centre));
                result = declarePathRevId(run, type, name, centre);
            }
        }
    }

    const QStringList conversions = attributesStartingWith(type, ConvertPrefix);
    for (const QString &name : conversions)
        result = declareConversion(run, type, name, result);
    // The starting entries are ConvertTMRoom_16_1 and ConvertTMRoom_16_2, both 116. A stored name
    // with the wrong number of parts still makes the list non-empty and so prevents them.
    if (conversions.isEmpty()) {
        for (int pathId = 1; pathId <= 2; ++pathId) {
            const QString name = ConvertPrefix + QStringLiteral("16_") + QString::number(pathId);
            WriteConf(type, name, true, QStringLiteral("116"));
            result = declareConversion(run, type, name, result);
        }
    }
    return result;
}

} // namespace

qint32 DefSvrOptions(DriverNodeRun &node)
{
    DefinitionRun run(node.declarer, node.errDesc, node.raise, node.objName);
    DeclareFixedCharSet(run, node.parsePath);
    return DeclareQorNum(run, node.typePath, 10,
                         QStringLiteral("The \"QorNum\" property  --> set this to the related ICFG_ID"));
}

// The key length result is not used; the caller gets the result of the authentication key
// declaration.
qint32 DefSvrEftOptions(DriverNodeRun &node)
{
    DefinitionRun run(node.declarer, node.errDesc, node.raise, node.objName);
    DeclareFixedCharSet(run, node.parsePath);
    run.item(NumberValues({2048, 1024}), QStringLiteral("RsaKeyBits"), node.typePath, SpecInit,
             QStringLiteral("Length of the RSA key offered to the workstations (default=\"2048\", \"1024\" only for "
                            "point-of-sale systems that cannot take more)"),
             2048, Variant(), Variant(), true);
    return DefEftAuthKey(run, node.typePath);
}

qint32 DefVxcConvOptions(DriverNodeRun &node)
{
    DefinitionRun run(node.declarer, node.errDesc, node.raise, node.objName);
    const qint32 result = DeclareFixedCharSet(run, node.parsePath);
    // Off the PMS side the character set is the only option, so its result is returned.
    if (node.side != QStringLiteral("PMS"))
        return result;
    return declareVxcRouting(run, node);
}

} // namespace qor
