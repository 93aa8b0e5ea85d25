// Driver node definitions and the core of the driver factory.
#include "definitions/ParseDefinitions.h"

#include "core/DeclarationDefaults.h"
#include "core/ObjPropertyCol.h"
#include "xml/XmlConfigModule.h"
#include "definitions/ConfDeclarer.h"
#include "definitions/DefinitionRun.h"
#include "definitions/DriverFactory.h"
#include "definitions/DriverNodeDefaults.h"
#include "definitions/DriverStems.h"
#include "definitions/FktLogoCatalogue.h"
#include "definitions/DefinitionPlatform.h"
#include "layers/ParseMainClass.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "xml/XmlDocClass.h"

namespace qor {

namespace {

const QString Source = QStringLiteral("DefParseObject");

// Creates the driver of a stem; false when the stem names a driver that is
// not built yet. An empty or unknown stem creates nothing and is no error.
bool createDriver(const QString &stem, std::unique_ptr<ParseMainClass> &driver)
{
    if (stem.isEmpty())
        return true;
    const DriverEntry *entry = DriverFactory::instance().find(stem);
    if (entry && entry->create) {
        driver = entry->create();
        return true;
    }
    return false;
}

RaisedError notBuilt(const QString &stem, const QString &fktLogo)
{
    return RaisedError(Parse_NotSupported, QString(),
                       QStringLiteral("No driver is built yet for the interface type \"") + fktLogo
                           + QStringLiteral("\" (driver class ") + GetDriverClassName(stem) + QLatin1Char(')'));
}

} // namespace

qint32 DefParseCommonItems(DriverNodeRun &node)
{
    DefinitionRun run(node.declarer, node.errDesc, node.raise, node.objName);
    const QList<Variant> noYes = TextValues({QStringLiteral("N"), QStringLiteral("Y")});
    const QString path = node.parsePath;
    qint32 result = run.item(noYes, QStringLiteral("Simulation"), path, 4,
                             QStringLiteral("The \"Simulation\" property  --> set this to \"Y\" if the "
                                            "Simulation-Menu in the MainFormular should enabled"),
                             QStringLiteral("Y"), Variant(), Variant(), true);
    result = run.item(noYes, QStringLiteral("XmlPackEmptyAttr"), path, 20,
                      QStringLiteral("Pack empty attributes in Xml?"), QStringLiteral("Y"), Variant(), Variant(), true);
    result = run.item(noYes, QStringLiteral("XmlDecl"), path, 20,
                      QStringLiteral("Enable XmlDeclaration element <?xml version=\"1.0\"?> for Xml-Documents?"),
                      QStringLiteral("N"), Variant(), Variant(), true);
    result = run.item(TextValues({QStringLiteral("Y"), QStringLiteral("N")}), QStringLiteral("InLineSchema"), path,
                      20,
                      QStringLiteral("Set this to \"Y\" for enable Schema definitions in XmlSchemaDef-Element (only "
                                     "for KOVA & SIM-Parser)"),
                      QStringLiteral("N"), Variant(), Variant(), true);
    if (node.side != QStringLiteral("QOR"))
        return result;

    result = run.item({Variant(QStringLiteral("GetParseConfig"))}, QStringLiteral("GetParseConfig"), path, 48,
                      QStringLiteral("Import the Application Layer configuration from other Qor5Config.Xml"),
                      QStringLiteral("GetParseConfig"), Variant(), Variant(), true);
    result = run.item(NumberValues({1000, 3000, 6000, 10000}), QStringLiteral("LA_TimeOut"), path, 20,
                      QStringLiteral("The \"LA_TimeOut\" property  --> define a maximum TimeOut for PMS-LinkAlive "
                                     "status after Vendor StartUp (default: 3000ms)"),
                      3000, 1000, 10000);
    // The double-posting items stand first in the type node's list; the
    // type folder's declaration has just emptied its definitions.
    XmlDocClass &doc = GetConfDoc();
    if (ConfDeclarer::DefinitionsRecorded() && doc.SelectItemList(node.typePath + QStringLiteral("/CONFIG"))) {
        doc.AddElement(QStringLiteral("DoublePostingSize"));
        doc.AddElement(QStringLiteral("DoublePostingType"));
        doc.AddElement(QStringLiteral("DoublePostingFixAttr"));
    }
    return result;
}

qint32 DefParseObject(std::unique_ptr<ParseMainClass> &poParse, ObjPropertyCol &poObjCol,
                      ConfDeclarer *poPropertyForm, QString &psErrDesc, bool pbRaiseErr)
{
    if (!poPropertyForm) {
        // Creation only: the configuration stays untouched.
        const QString fktLogo = poObjCol.value(QStringLiteral("FktLogo")).toString();
        const QString stem = GetParserName(fktLogo);
        std::unique_ptr<ParseMainClass> created;
        if (!createDriver(stem, created)) {
            poParse.reset();
            throw notBuilt(stem, fktLogo).withSource(QStringLiteral("DefObjCol/") + Source);
        }
        poParse = std::move(created);
        return 0;
    }

    psErrDesc.clear();
    poParse.reset();
    const QString objName = poObjCol.value(QStringLiteral("ObjName")).toString();
    DefinitionRun run(*poPropertyForm, psErrDesc, pbRaiseErr, objName);
    DriverNodeRun node{poParse, poObjCol, *poPropertyForm, psErrDesc, pbRaiseErr, objName.left(3), objName,
                       QString(), QString(), QString(), QString()};
    qint32 result = 0;
    try {
        node.parsePath = GetParsePath(objName);

        // Module defaults for the common tail.
        CharPlaceHolderDefaults() = CharPlaceHolderDefs();
        SetSingleThreadDef(0);
        SetDoublePostingSizeDef(0);
        SetDoublePostingTypeDef(QStringLiteral("ProtRec"));
        SetParseCharSetDef(node.side == QStringLiteral("QOR") ? 0 : 1);

        run.folder(QStringLiteral("Application Layer"), node.parsePath, QStringLiteral("The Application layer setup"));
        QStringList types;
        GetFktLogoList(node.side, types);
        // The configuration-definition library only declares: the driver it
        // may create is only asked what it delivers and then dropped, and a
        // driver it does not carry is no error.
        const bool declareOnly = poPropertyForm->policy() == DeclarePolicy::Library;
        const QString defaultType = declareOnly ? GetLibraryDefFktLogo(node.side)
                                                : GetDefFktLogo(node.side, DefinitionPlatform::current().dbsMode());
        result = run.item(TextValues(types), QStringLiteral("FktLogo"), node.parsePath, 24,
                          QStringLiteral("The ParserClass --> set this to one of the suggested values"), defaultType,
                          Variant(), Variant(), true);

        node.fktLogo = ReadConf(node.parsePath, QStringLiteral("FktLogo"));
        node.stem = GetParserName(node.fktLogo);
        node.typePath = node.parsePath + QLatin1Char('/') + node.fktLogo;
        run.folder(node.fktLogo, node.typePath, QStringLiteral("The Application layer setup for ") + node.fktLogo);

        result = DefParseCommonItems(node);

        const bool built = createDriver(node.stem, poParse) || declareOnly;
        const DriverFactory &factory = DriverFactory::instance();
        if (const DriverEntry *entry = factory.find(node.stem); entry && entry->declareOptions)
            result = entry->declareOptions(node);
        if (factory.commonTail())
            factory.commonTail()(node);
        // An option group may hand the object to another driver (a charge
        // port goes to the field-position driver): only an object left
        // without any driver is an error.
        if (declareOnly)
            poParse.reset();
        else if (!built && !poParse) {
            // This error is the call's own: the text of an earlier repair
            // must not stand in for it.
            const RaisedError error = notBuilt(node.stem, node.fktLogo);
            psErrDesc = error.description();
            throw error;
        }
    } catch (...) {
        poParse.reset();
        run.rethrow(Source);
    }
    return result;
}

} // namespace qor
