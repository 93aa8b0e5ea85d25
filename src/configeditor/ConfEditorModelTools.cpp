// The configuration editor's tools: simulation attributes, importing a parse configuration, and the items that run a tool.
#include "configeditor/ConfEditorModel.h"

#include "actions/ActionAttributes.h"
#include "actions/ActionNames.h"
#include "actions/ActionRecord.h"
#include "actions/XmlLogicModule.h"
#include "configeditor/ConfEditorModelInternal.h"
#include "core/CryptMethods.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/UserPrompt.h"
#include "definitions/DefinitionLists.h"
#include "definitions/FktLogoCatalogue.h"
#include "definitions/GuestLanguageCodes.h"
#include "definitions/ParseDefinitions.h"
#include "core/CollectionRoutines.h"
#include "core/ObjPropertyCol.h"
#include "layers/ParseMainClass.h"
#include "monitor/MonRtfLog.h"
#include "monitor/QorEMailModule.h"
#include "xml/XmlConfigModule.h"
#include "xml/XmlDocClass.h"

#include <QFileInfo>

namespace qor {

using namespace confeditormodel;

// ---- Simulation attributes and import ----

void ConfEditorModel::CreateSimAttrs()
{
    // The record serves as a notebook of attribute names. The existing rows are entered first, and
    // AddDefaultSimAttrs then skips a name that already has a value in it.
    std::optional<ActionRecord> global = ActionRecord::create(GlobalActionType);
    if (!global)
        return;
    for (const ConfItemRow &row : m_rows) {
        // The text itself has no meaning beyond not being empty, which is enough for the later
        // check to pass the attribute over.
        Variant set(QStringLiteral("AlreadySet"));
        SetActionAttr(*global, Variant(row.key), set);
    }
    XmlDocClass out;
    XmlDocClass in;
    out.Init(QStringLiteral("N"), true);
    in.Init(QStringLiteral("N"), true);
    // Up to this point only the local record has been filled, so leaving here changes neither the
    // list nor the tree.
    if (!m_host->pmsSchemas(out, in))
        return;
    // Opening the node again rebuilds m_rows, so it has to come before the defaults are appended;
    // in the other order they would be cleared away.
    if (m_selected)
        OpenConfNode(m_selected->tag, true, 0, false);
    // Both calls share one record, so an attribute that occurs in both sets gets a single row,
    // from the first call.
    AddDefaultSimAttrs(out, *global);
    AddDefaultSimAttrs(in, *global);
    RefreshItemState();
}

// Builds an action document from each schema and appends a row for every attribute in it that is
// known, has no value yet and has a default. Mistakes in a schema are shown in message boxes and
// do not stop the walk. The rows exist only in the list; the method writes nothing to the
// configuration.
void ConfEditorModel::AddDefaultSimAttrs(XmlDocClass &poSchemas, ActionRecord &poGlobal)
{
    const QString title = boxTitle(QString());
    const qint32 count = poSchemas.SchemaItemNum();
    for (qint32 i = 0; i < count; ++i) {
        const QString name = poSchemas.GetSchemaName(i);
        QString shortName = name;
        // Takes the schema name apart: AbcSchema_Def_O becomes Abc_Def_O, loses its last two
        // characters to give the action Abc_Def, and through its ending _O leads to the type
        // Qor_Out_Action_Abc_Def. Any other ending counts as incoming.
        shortName.replace(QStringLiteral("Schema_"), QStringLiteral("_"));
        const QString action = shortName.left(shortName.size() - 2);
        const QString type = (shortName.endsWith(QStringLiteral("_O")) ? QStringLiteral("Qor_Out_Action_")
                                                                       : QStringLiteral("Qor_In_Action_"))
            + action;
        QString reply;
        QString request;
        // The answer 8 is reported as an unknown schema, but the schema is still worked through.
        if (GetActionReqType(Variant(type), reply, request) == 8)
            UserPrompt::current().messageBox(QStringLiteral("SchemaError: detect unknown Schema/name=\"") + name
                                                 + QStringLiteral("\" definition"),
                                             CriticalBox, title);
        XmlDocClass doc;
        doc.Init(QStringLiteral("N"), true);
        // The new document gets the schema cache of the set being walked before CreateActionXml is
        // asked for the schema by name.
        doc.SetSchemaCache(poSchemas.SchemaCache());
        Variant requestType;
        if (!CreateActionXml(name, doc, false, requestType))
            continue;
        doc.SelectRootElement();
        // The root element has to bear the action name cut out of the schema name. A mismatch is
        // shown, and the attributes are read all the same.
        if (doc.GetElementName() != action)
            UserPrompt::current().messageBox(QStringLiteral("SchemaError: detect invalid ElementType/name=\"")
                                                 + doc.GetElementName() + QStringLiteral("\" definition in \"")
                                                 + name + QLatin1Char('"'),
                                             CriticalBox, title);
        QStringList attributes;
        // The query takes the attributes of all elements in the document, at whatever depth they
        // stand.
        if (doc.SelectItemList(QStringLiteral(".//@*"))) {
            const qint32 n = doc.GetItemCount();
            for (qint32 a = 0; a < n; ++a)
                attributes << doc.GetItemName(a);
        }
        for (const QString &attribute : attributes) {
            Variant value;
            {
                // Asking under the action name Gbl_Action_O separates three cases: null means that
                // the attribute is unknown, a text that it is already present, and an empty text
                // that it is known and still free.
                Variant lookup(QStringLiteral("Gbl_Action_O"));
                SetActionAttr(poGlobal, Variant(QStringLiteral("ActionName")), lookup);
                value = GetActionAttr(ActionValue(poGlobal), Variant(attribute));
            }
            if (value.isNull()) {
                UserPrompt::current().messageBox(QStringLiteral("SchemaError: detect unknown AttributeName=\"")
                                                     + attribute + QStringLiteral("\" definition in \"") + name
                                                     + QLatin1Char('"'),
                                                 ExclamationBox, title);
                continue;
            }
            // A namespace declaration is no setting, so xmlns is left out, in whatever case it is
            // written.
            if (!value.toString().isEmpty() || attribute.toUpper() == QStringLiteral("XMLNS"))
                continue;
            // With the action name switched to GetDefaults the same query yields the sample value.
            // The next round sets the name back to Gbl_Action_O before it asks, so the two lookups
            // do not mix.
            Variant defaults(QStringLiteral("GetDefaults"));
            SetActionAttr(poGlobal, Variant(QStringLiteral("ActionName")), defaults);
            Variant sample = GetActionAttr(ActionValue(poGlobal), Variant(attribute));
            if (sample.toString().isEmpty())
                continue;
            // Once stored, the sample makes the check above skip this attribute when it turns up
            // again, in this schema or in a later one.
            SetActionAttr(poGlobal, Variant(attribute), sample);
            ConfItemRow row;
            // The key, the nameKey and the name all carry the Added suffix; the bare attribute
            // name appears only in the tool tip.
            row.key = attribute + Added;
            row.nameKey = row.key;
            row.name = row.key;
            row.text = sample.toString();
            row.image = QStringLiteral("SheetStd");
            row.tag = GetSimAttrPath();
            row.toolTip = QStringLiteral("The default simulation mode value for \"") + attribute + QStringLiteral("\" ");
            m_rows.push_back(row);
        }
    }
}

// Takes over the driver settings for the selected row's type from another configuration file. A
// value is replaced only where the current configuration already has the same element and
// attribute, so the import adds none. The work is done on a copy, and a file that is turned down
// leaves the current configuration as it was.
bool ConfEditorModel::ImportParseConfig(const QString &psFileName)
{
    if (psFileName.isEmpty() || m_selectedRow < 0)
        return false;
    const QString quotedFile = QLatin1Char('"') + psFileName + QLatin1Char('"');
    try {
        XmlDocClass source;
        XmlDocClass work;
        source.Init(QStringLiteral("N"), true);
        work.Init(QStringLiteral("N"), true);
        source.LoadXmlUrl(psFileName);
        if (!source.XmlError().isEmpty())
            throw RaisedError(Xml_Parse, QStringLiteral("PropertyForm/ImportParseConfig"), source.XmlError());
        QStringList types;
        // Collects the types of the drivers in the file. A file without any driver gets its own
        // message, apart from one that merely lacks the wanted type.
        if (source.SelectItemList(GetRootPath() + QStringLiteral("/*/PARSE/@FktLogo"))) {
            const qint32 n = source.GetItemCount();
            for (qint32 i = 0; i < n; ++i)
                types << source.GetItemNumVal(i).toString();
        }
        if (types.isEmpty()) {
            report(QStringLiteral("ParseConfig not found in ") + quotedFile);
            return false;
        }
        // The wanted type is read from the node that the selected row belongs to.
        const QString type = ReadConf(m_rows[size_t(m_selectedRow)].tag, QStringLiteral("FktLogo"), true);
        const bool typeFound = types.contains(type);
        // Every element below a driver node, with its attributes; the type
        // is compared with each driver's own, never put into a query.
        struct Element
        {
            QString path;
            QString name;
            QHash<QString, QString> attributes;
        };
        QList<Element> elements;
        const QString below = GetRootPath() + QStringLiteral("/*/PARSE//*");
        if (typeFound && source.SelectItemList(below)) {
            const qint32 n = source.GetItemCount();
            for (qint32 i = 0; i < n; ++i) {
                // SelectItem further down moves the selection to a single element so that its
                // attributes can be read. The full list therefore has to be selected again before
                // the next index is used.
                source.SelectItemList(below);
                Element e;
                // The path is that of the parent and lacks the element's own name, which is why
                // the name is kept beside it and both are joined again for the lookup in work.
                e.path = source.GetItemPath(i);
                e.name = source.GetItemName(i);
                source.SelectItem(i);
                const qint32 attrs = source.AttrItemNum();
                for (qint32 a = 0; a < attrs; ++a)
                    e.attributes.insert(source.GetAttrName(a), source.GetAttrNumVal(a).toString());
                elements << e;
            }
        }
        QHash<QString, QString> driverTypes; // "QOR5/QOR1/PARSE" -> its FktLogo
        QList<Element> ofType;
        for (const Element &e : elements) {
            // The first three steps of the path name the driver: QOR5/QOR1/PARSE/ABC gives
            // QOR5/QOR1/PARSE. Its type is looked up once and kept for the other elements below
            // it.
            const QString driver = e.path.section(QLatin1Char('/'), 0, 2);
            if (!driverTypes.contains(driver)) {
                // This query replaces the selection in source, which does no harm because the
                // elements were all collected beforehand.
                source.SelectItemList(QStringLiteral("./") + driver);
                driverTypes.insert(driver, source.GetItemCount() > 0
                                               ? source.GetAttrNameVal(QStringLiteral("FktLogo")).toString()
                                               : QString());
            }
            if (driverTypes.value(driver) == type)
                ofType << e;
        }
        if (!typeFound || ofType.isEmpty()) {
            report(QStringLiteral("No valid ParseConfig found for \"") + type + QStringLiteral("\" in ") + quotedFile);
            return false;
        }
        work.LoadXml(GetConfDoc().Xml(false, true));
        for (const Element &e : ofType) {
            // An element that the current configuration lacks, or has without attributes, is
            // passed over.
            if (!work.SelectItemList(QStringLiteral("./") + e.path + QLatin1Char('/') + e.name + QStringLiteral("/@*")))
                continue;
            const qint32 n = work.GetItemCount();
            for (qint32 j = 0; j < n; ++j) {
                const QString name = work.GetItemName(j);
                // Names decide, not positions: if the file has A=1 and B=2 and the configuration
                // has A=0 and C=3, the result is A=1 and C=3.
                if (e.attributes.contains(name))
                    work.SetItemNumVal(j, Variant(e.attributes.value(name)));
            }
        }
        if (!work.XmlError().isEmpty()) {
            report(QStringLiteral("Invalid ParseConfig detected in ") + quotedFile);
            return false;
        }
        // The finished copy replaces the document in one step, after the last check has passed.
        GetConfDoc().LoadXml(work.Xml(false, true));
    } catch (const RaisedError &e) {
        report(QStringLiteral("Error on open file: \"") + e.description() + QLatin1Char('"'));
        return false;
    }
    SetConfChanged(true);
    // The document has been changed behind the list, so Apply and Save are offered and Undo is
    // switched off.
    m_applyRed = true;
    m_applyEnabled = true;
    m_saveEnabled = true;
    m_undoEnabled = false;
    emit changed();
    return true;
}

// ---- Items that run a tool ----

void ConfEditorModel::specialItem(int index)
{
    // The index must be that of an existing row. The row's text is compared first, then its key
    // and node, and the first match ends the method; a row that fits no case is left alone.
    ConfItemRow &row = m_rows[size_t(index)];
    const QString general = GetGeneralPath();
    if (row.text == QStringLiteral("InLineSchemaConfig")) {
        EditSchemaDef(QString());
        return;
    }
    if (row.text == QStringLiteral("GetParseConfig")) {
        const std::optional<QString> chosen = m_host->askOpenFileName(
            QStringLiteral("Open an Qor5Conf.Xml with valid UNI configuration"), QString(),
            QStringLiteral("QOR5 LogFile (*.xml)|*.xml"), QString());
        // A cancelled dialog gives an empty optional, and nothing is imported.
        if (chosen)
            ImportParseConfig(*chosen);
        return;
    }
    // The test on the start of the tag takes in numbered nodes, so GlobalDbsConnect and
    // GlobalDbsConnect12 are both covered.
    if (row.key == QStringLiteral("DbsConfig") && row.tag.startsWith(general + QStringLiteral("/GlobalDbsConnect"))) {
        if (m_host)
            m_host->openDbsConf(row.tag, row.text);
        return;
    }
    if (row.tag == general + QStringLiteral("/ErrorEMail")) {
        if (row.key == QStringLiteral("EMailZipLog")) {
            // A stored N stands for no tool, and the dialog then opens without a preset path.
            const QString stored = ReadConf(row.tag, row.key, true);
            const std::optional<QString> chosen = m_host->askOpenFileName(
                QStringLiteral("Select the ZIP-Tool (only WinZip32 or WinRar is supported)"), QString(),
                QStringLiteral("ZipTools (WinZip32/WinRar)|WinZip32.exe;WinRar.exe"),
                stored == QStringLiteral("N") ? QString() : stored);
            // A cancelled dialog and a path that is no file both store N; an existing file is kept
            // with its absolute path.
            row.text = chosen && QFileInfo(*chosen).isFile() ? QFileInfo(*chosen).absoluteFilePath()
                                                             : QStringLiteral("N");
            WriteConf(row.tag, row.key, true, row.text);
            RefreshItemState();
        } else if (row.key == QStringLiteral("EMailTest")) {
            // The setting is compared in upper case, so BatchJob counts as well. Only the caption
            // depends on it, the text mode is the same in both cases.
            m_caption = ReadConf(general, QStringLiteral("ErrorEMail"), true).toUpper() == QStringLiteral("BATCHJOB")
                ? QStringLiteral("Set the batch job command line for testing of the ErrorEMail feature")
                : QStringLiteral("Set the EMail-Adress for testing of the ErrorEMail feature");
            m_textMode = TextMode::EMailTest;
            // The text view starts with the row's present value, and with Apply and Save hidden it
            // leaves OK and Cancel as its buttons.
            m_textContent = row.text;
            m_undoCaption = QStringLiteral("Cancel");
            m_undoEnabled = true;
            m_applyVisible = false;
            m_saveVisible = false;
            m_okCaption = QStringLiteral("OK");
            emit changed();
        }
        return;
    }
    if (row.tag == general && row.key == QStringLiteral("ServiceInst")) {
        // The row works as a switch: an installed service is removed and a missing one installed.
        // The state is asked again after the call, and the row and the document change only when
        // the service really has.
        if (m_host->serviceInstalled()) {
            m_host->uninstallService();
            if (!m_host->serviceInstalled()) {
                row.text = QStringLiteral("N");
                WriteConf(general, row.key, true, row.text);
            }
        } else {
            // The flag keeps a refusal apart from a failure, since only a failure is followed by
            // the clean-up below.
            bool cancelled = false;
            m_host->installService(cancelled);
            if (m_host->serviceInstalled()) {
                row.text = QStringLiteral("Y");
                WriteConf(general, row.key, true, row.text);
            } else if (!cancelled) {
                // What a failed installation may have left goes again.
                m_host->uninstallService();
            }
        }
        RefreshItemState();
    }
}

// Puts the table reference into the first DbsConfig row and stops there; without such a row
// nothing changes.
void ConfEditorModel::ReturnFromDbsConf(const QString &psTableRef)
{
    for (ConfItemRow &row : m_rows) {
        if (row.key != QStringLiteral("DbsConfig"))
            continue;
        // Apply leaves the database sheet's own values alone: the view goes
        // into the configuration here, and Save keeps it.
        row.text = psTableRef;
        WriteConf(row.tag, row.key, true, psTableRef);
        m_applyEnabled = true;
        m_saveEnabled = true;
        m_undoEnabled = false;
        emit changed();
        return;
    }
}

} // namespace qor
