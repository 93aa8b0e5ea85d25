// The common tail of every driver node's declaration.
#include "definitions/DriverTailDefinitions.h"

#include "core/ValueTests.h"
#include "core/CodePage.h"
#include "core/DeclarationDefaults.h"
#include "xml/XmlConfigModule.h"
#include "definitions/DefinitionPlatform.h"
#include "definitions/DefinitionRun.h"
#include "definitions/DriverFactory.h"
#include "definitions/DriverNodeDefaults.h"
#include "definitions/DriverOptionItems.h"
#include "layers/ParseMainClass.h"
#include "xml/XmlDocClass.h"

namespace qor {

namespace {

const QString ConfigName = QStringLiteral("CONFIG");
const QStringList DoublePostingItems = {QStringLiteral("DoublePostingSize"), QStringLiteral("DoublePostingType"),
                                        QStringLiteral("DoublePostingFixAttr")};

QString definitionPath(const QString &node, const QString &item)
{
    return node + QLatin1Char('/') + ConfigName + QLatin1Char('/') + item;
}

// True when a group of this call declared the item and it holds a value.
bool declaredWithValue(const QString &node, const QString &item)
{
    return HasValue(ReadConf(node, item, true)) && HasValue(ReadConf(definitionPath(node, item),
                                                                     QStringLiteral("Image"), true));
}

QStringList placeHolderList()
{
    const CharPlaceHolderDefs &defs = CharPlaceHolderDefaults();
    const QString first = QStringList({defs.general, defs.diacritical, defs.control00To08, defs.control09To1F})
                              .join(QLatin1Char('|'));
    const QString none = QStringLiteral("|||");
    return {first, first == none ? QStringLiteral("|GE_UML||") : none, QStringLiteral("63|GE_UML|46|46")};
}

void declareDoublePosting(DefinitionRun &run, const DriverNodeRun &node)
{
    if (!DriverDeliversPostings(node.driver.get()))
        return;
    DeclareDoublePostingSize(run, node.typePath, GetDoublePostingSizeDef());
    if (StoredDoublePostingSize(node.typePath) == 0)
        return;
    DeclareDoublePostingType(run, node.typePath, GetDoublePostingTypeDef());
    DeclareDoublePostingFixAttr(run, node.typePath);
}

QStringList singleThreadList(qint32 singleThreadDef)
{
    if (singleThreadDef == 1)
        return {QStringLiteral("Y")};
    if (singleThreadDef == 2)
        return {QStringLiteral("Y"), QStringLiteral("N")};
    return {QStringLiteral("N"), QStringLiteral("Y")};
}

// Sub-nodes of the driver node without definitions, other than the current
// type node: left by an earlier type code or a folder no longer declared.
void removeStaleFolders(const DriverNodeRun &node)
{
    XmlDocClass &doc = GetConfDoc();
    QStringList stale;
    for (const QString &child : NodeChildNames(node.parsePath)) {
        if (child == ConfigName || child == node.fktLogo)
            continue;
        const QString path = node.parsePath + QLatin1Char('/') + child;
        if (!doc.SelectItemList(path + QLatin1Char('/') + ConfigName))
            stale.append(path);
    }
    for (const QString &path : stale)
        doc.RemoveItemSelection(path);
}

} // namespace

QList<Variant> ParseCharSetList(qint32 parseCharSetDef)
{
    qint32 lcid = -1;
    const qint32 oem = GetLocaleCodePage(lcid, true);
    const qint32 ansi = DefinitionPlatform::current().ansiCodePage();
    if (parseCharSetDef == 2)
        return {Variant(20127), Variant(oem), Variant(ansi)};
    if (parseCharSetDef == 1)
        return {Variant(ansi), Variant(oem)};
    return {Variant(oem), Variant(ansi)};
}

bool DriverDeliversPostings(ParseMainClass *driver)
{
    if (!driver)
        return false;
    // A driver that keeps no documents of its own is asked with two made here.
    XmlDocClass ownOut;
    XmlDocClass ownIn;
    XmlDocClass *out = driver->XmlOut() ? driver->XmlOut() : &ownOut;
    XmlDocClass *in = driver->XmlIn() ? driver->XmlIn() : &ownIn;
    out->Init(QStringLiteral("N"), true);
    in->Init(QStringLiteral("N"), true);
    driver->SetSchemaCache(out, in);
    return in->GetSchemaNum(QStringLiteral("PostSimpleSchema_I")) > -1
           || in->GetSchemaNum(QStringLiteral("PostRequestSchema_I")) > -1;
}

qint32 DefParseCommonTail(DriverNodeRun &node)
{
    DefinitionRun run(node.declarer, node.errDesc, node.raise, node.objName);
    qint32 result = 0;
    if (!declaredWithValue(node.parsePath, QStringLiteral("ParseCharSet"))) {
        const QList<Variant> pages = ParseCharSetList(GetParseCharSetDef());
        result = run.item(pages, QStringLiteral("ParseCharSet"), node.parsePath, ConfSheetStd | ConfSheetInit,
                          QStringLiteral("Set the vendor code page definition"), pages.first());
    }

    if (node.side == QStringLiteral("QOR")) {
        if (!declaredWithValue(node.parsePath, QStringLiteral("CharPlaceHolder_Def"))) {
            const QStringList holders = placeHolderList();
            result = run.item(TextValues(holders), QStringLiteral("CharPlaceHolder_Def"), node.parsePath,
                              ConfSheetStd | ConfSheetInit,
                              QStringLiteral("Set character place holder defaults --> general place "
                                             "holder\"|\"diacritical characters\"|\"control characters "
                                             "00h-08h\"|\"control characters 09h-1Fh"),
                              holders.first());
        }
        if (!ConfExist(definitionPath(node.typePath, DoublePostingItems.first()), QStringLiteral("Image")))
            declareDoublePosting(run, node);
        // The entries reserved at the head of the type node's list for items
        // this driver does not have.
        for (const QString &item : DoublePostingItems) {
            if (!ConfExist(node.typePath, item))
                GetConfDoc().RemoveItemSelection(definitionPath(node.typePath, item));
        }
    }

    if (const qint32 singleThreadDef = GetSingleThreadDef(); singleThreadDef != 0) {
        const QStringList modes = singleThreadList(singleThreadDef);
        result = run.item(TextValues(modes), QStringLiteral("SingleThread"), node.typePath,
                          ConfSheetSpec | ConfSheetInit,
                          QStringLiteral("SingleThread --> QOR object works in SingleThread mode (default=\"N\")"),
                          modes.first(), Variant(), Variant(), true);
    }

    removeStaleFolders(node);
    return result;
}

} // namespace qor
