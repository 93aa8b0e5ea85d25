// The configuration editor's schema definition editor and the schema type picker.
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

#include <QFile>

#include <algorithm>

namespace qor {

using namespace confeditormodel;

// ---- Schema definition editor ----

const QString ConfEditorModel::SchemaEditCaption = QStringLiteral("Edit the SchemaDefinition part");
const QString ConfEditorModel::SchemaSelectCaption = QStringLiteral("Select a SchemaDefinition part");
const QString ConfEditorModel::LogSchemaRemoved = QStringLiteral("LogFile part from InLineSchema removed:");

// An empty psXml makes the method fetch the definition stored for the object of the selected row;
// a filled one is shown as it is. Nothing is written here, storeSchemaDef takes the edited text
// into the document.
void ConfEditorModel::EditSchemaDef(QString psXml)
{
    if (m_selectedRow < 0)
        return;
    try {
        if (psXml.isEmpty())
            psXml = GetXmlSchemaDef(GetObjNameOfPath(m_rows[size_t(m_selectedRow)].tag), -1);
        // With neither a given text nor a stored definition there is nothing to edit. This return
        // comes before m_textMode changes, so the form stays as it was.
        if (psXml.isEmpty())
            return;
        m_textMode = TextMode::SchemaEdit;
        m_caption = SchemaEditCaption;
        m_okCaption = QStringLiteral("OK");
        m_undoCaption = QStringLiteral("Cancel");
        m_undoEnabled = true;
        m_applyCaption = QStringLiteral("Get from Log");
        m_applyVisible = true;
        m_applyEnabled = true;
        m_saveVisible = false;
        // These patterns and the three plain codes below keep logos out of the picker, and one hit
        // is enough. XML_A falls to XML*, while SIM is matched only as a whole name, so SIM_X
        // would stay in the list.
        static const QStringList left = {QStringLiteral("KOVA*"), QStringLiteral("XML*"), QStringLiteral("VXA_*"),
                                         QStringLiteral("UNI_*"), QStringLiteral("PRN_*")};
        QStringList codes;
        GetFktLogoList(QStringLiteral("QOR"), codes);
        m_pickerValues.clear();
        for (const QString &code : codes) {
            bool skip = code == QStringLiteral("SIM") || code == QStringLiteral("SIM_EFT")
                || code == QStringLiteral("H2N");
            for (const QString &pattern : left)
                skip = skip || wildMatch(code, pattern);
            if (!skip)
                m_pickerValues << code;
        }
        m_pickerOpen = true;
        // The prompt is no logo: PickSchemaType ignores it, and PickerEscape uses it to tell an
        // untouched picker from one with a chosen type.
        m_editorText = PickerPrompt;
        m_textContent = psXml;
        m_textSelStart = 0;
        m_textSelLength = 0;
    } catch (const RaisedError &) {
        // An error raised while the text or the list is fetched takes the form out of text mode
        // again, without a message.
        endTextMode();
        return;
    }
    emit changed();
}

// Shows a log with its schema part preselected, for AssembleSchemaDef to read through
// m_textSelStart and m_textSelLength. False comes from an empty name, a file that does not open,
// or schemas that no link-alive record follows; the last two also report the reason and end text
// mode.
bool ConfEditorModel::SelectLogSchemaPart(const QString &psFileName)
{
    if (psFileName.isEmpty())
        return false;
    m_textMode = TextMode::SchemaSelect;
    m_caption = SchemaSelectCaption;
    m_okCaption = QStringLiteral("OK");
    m_undoCaption = QStringLiteral("Cancel");
    m_undoEnabled = true;
    m_applyVisible = false;
    m_saveVisible = false;
    m_pickerOpen = false;
    QFile file(psFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        report(QStringLiteral("Error on open file: \"") + file.errorString() + QLatin1Char('"'));
        endTextMode();
        return false;
    }
    const QByteArray data = file.readAll();
    QString text;
    QList<MonRun> runs;
    // Data that ReadRtfLog does not accept is shown as plain UTF-8 text.
    if (!ReadRtfLog(data, text, runs))
        text = QString::fromUtf8(data);
    m_textContent = text;
    // From the first link description: the schema elements up to the first
    // link-alive record.
    qsizetype caret = qMax<qsizetype>(0, text.indexOf(QStringLiteral("<LinkDescription")));
    m_textSelStart = int(caret);
    m_textSelLength = 0;
    const qsizetype schema = text.indexOf(QStringLiteral("<Schema name"), caret);
    // A log without schemas still opens successfully. The cursor then stands at the link
    // description with nothing selected, and from an empty selection AssembleSchemaDef returns
    // false.
    if (schema >= 0) {
        const qsizetype alive = text.indexOf(QStringLiteral("<LinkAlive"), schema);
        if (alive < 0) {
            report(QStringLiteral("Error on open file: \"No link-alive record follows the schemas\""));
            endTextMode();
            return false;
        }
        m_textSelStart = int(schema);
        // The selection ends just before the link-alive record: with the first schema at 500 and
        // the record at 2300 it is 1800 characters long.
        m_textSelLength = int(alive - schema);
    }
    emit changed();
    return true;
}

// Cuts the selected log text into single Schema elements, tests each by loading it into scratch,
// and wraps the accepted ones in one XmlSchemaDef. True means that psXml holds the result; on
// false it is empty. Text mode ends in both cases, so the result lives on only in psXml.
bool ConfEditorModel::AssembleSchemaDef(QString &psXml)
{
    bool success = false;
    psXml.clear();
    XmlDocClass scratch;
    scratch.Init(QStringLiteral("N"), true);
    const QString view = m_textContent.mid(m_textSelStart, m_textSelLength);
    QString collected;
    qsizetype caret = 0;
    const QString endTag = QStringLiteral("</Schema>");
    while (true) {
        const qsizetype start = view.indexOf(QStringLiteral("<Schema name"), caret);
        if (start < 0)
            break;
        const qsizetype end = view.indexOf(endTag, start);
        if (end < 0) {
            // An element that never ends is left out, and so is the rest.
            report(QStringLiteral("Error ") + QString::number(Xml_Parse) + QStringLiteral(" (")
                   + GetErrName(Xml_Parse) + QStringLiteral("): ")
                   + LogSchemaRemoved + QStringLiteral("\r\n") + view.mid(start));
            break;
        }
        // The end tag belongs to the element: with start at 100 and end at 340 the nine characters
        // of the tag are added, which gives 249 characters and a next caret of 349.
        const QString selected = view.mid(start, end + endTag.size() - start);
        QString part;
        try {
            scratch.LoadXml(selected);
            // A load can fail by raising or by leaving a text in XmlError. Throwing here sends the
            // second kind into the catch below, so both are reported alike.
            if (scratch.XmlError().isEmpty())
                part = selected;
            else
                throw RaisedError(Xml_Parse, QString(), scratch.XmlError());
        } catch (const RaisedError &e) {
            report(QStringLiteral("Error ") + QString::number(e.number()) + QStringLiteral(" (")
                   + GetErrName(e.number()) + QStringLiteral("): ") + e.description()
                   + QStringLiteral("\r\n") + LogSchemaRemoved + QStringLiteral("\r\n") + selected);
        }
        // A rejected element is stepped over too, so one broken schema does not keep the following
        // ones from being read.
        caret = end + endTag.size();
        // Of several elements with the same head only the last one counts.
        const qsizetype xmlns = part.indexOf(QStringLiteral(" xmlns="));
        // The head is the start tag up to and including the blank before xmlns=, so it carries the
        // schema's name. A rejected element has an empty part and no head, and like an element
        // without xmlns= it is not collected.
        const QString head = xmlns < 0 ? QString() : part.left(xmlns + 1);
        if (!head.isEmpty() && view.indexOf(head, caret) < 0)
            collected += part + QStringLiteral("\r\n");
    }
    if (!collected.isEmpty()) {
        try {
            // XML allows a single top element, so the parts need a common root before they can be
            // loaded together.
            scratch.LoadXml(QStringLiteral("<XmlSchemaDef>") + collected + QStringLiteral("</XmlSchemaDef>"));
            if (scratch.XmlError().isEmpty()) {
                psXml = scratch.Xml(true, true);
                success = true;
            }
        } catch (const RaisedError &e) {
            report(QStringLiteral("Error ") + QString::number(e.number()) + QStringLiteral(" (")
                   + GetErrName(e.number()) + QStringLiteral("): ") + e.description());
        }
    }
    endTextMode();
    return success;
}

// Builds the definition from the driver itself: an object made for the logo is handed two schema
// documents, and their items are gathered under one XmlSchemaDef that replaces the text. A closed
// picker, an empty name and the prompt are ignored.
void ConfEditorModel::PickSchemaType(const QString &psFktLogo)
{
    if (!m_pickerOpen || psFktLogo.isEmpty() || psFktLogo == PickerPrompt)
        return;
    try {
        ObjPropertyCol col;
        SetColItem(col, Variant(psFktLogo), QStringLiteral("FktLogo"));
        XmlDocClass out;
        XmlDocClass in;
        XmlDocClass result;
        out.Init(QStringLiteral("N"), true);
        in.Init(QStringLiteral("N"), true);
        result.Init(QStringLiteral("N"), true);
        // Declared after out and in, the driver is destroyed before them, so the documents it was
        // handed outlive it.
        std::unique_ptr<ParseMainClass> driver;
        QString errDesc;
        DefParseObject(driver, col, nullptr, errDesc, true);
        if (!driver)
            throw RaisedError(Parse_NotSupported, QStringLiteral("PropertyForm/PickSchemaType"),
                              QStringLiteral("No driver for \"") + psFktLogo + QLatin1Char('"'));
        driver->SetSchemaCache(&out, &in);
        result.CreateXml(QStringLiteral("XmlSchemaDef"));
        for (XmlDocClass *set : {&out, &in}) {
            for (qint32 i = 0; i < set->SchemaItemNum(); ++i) {
                XmlDocClass schema;
                schema.Init(QStringLiteral("N"), true);
                schema.LoadXml(set->GetSchemaItemXml(i));
                schema.SelectRootElement();
                const XmlNode node = schema.NodeGet(true);
                // The root is selected anew for every schema, so that each one is appended
                // directly below XmlSchemaDef.
                result.SelectItemList(QStringLiteral("./XmlSchemaDef"));
                result.NodeAppend(node);
            }
        }
        // These fields are set only after all schemas have been appended, which keeps the old text
        // when one of them raises.
        m_editorText = psFktLogo;
        m_textContent = result.Xml(true, true);
    } catch (const RaisedError &e) {
        // The text stays as it was.
        report(e.description());
    }
    emit changed();
}

// Works in two steps: with a chosen type the first call returns to the prompt, and the next one
// closes the picker.
void ConfEditorModel::PickerEscape()
{
    if (!m_pickerOpen)
        return;
    if (m_editorText != PickerPrompt)
        m_editorText = PickerPrompt;
    else
        m_pickerOpen = false;
    emit changed();
}

// Puts the edited text into the configuration document in place of the object's old definition.
// Text that cannot be parsed changes nothing in the document.
void ConfEditorModel::storeSchemaDef()
{
    if (m_selectedRow < 0)
        return;
    XmlDocClass def;
    def.Init(QStringLiteral("N"), true);
    try {
        // Blank text is a way to clear the definition: an empty XmlSchemaDef is stored then.
        if (m_textContent.trimmed().isEmpty())
            def.CreateXml(QStringLiteral("XmlSchemaDef"));
        else
            def.LoadXml(m_textContent);
    } catch (const RaisedError &e) {
        report(e.description());
        return; // the editor stays open with its text
    }
    if (!def.XmlError().isEmpty()) {
        report(def.XmlError());
        return;
    }
    ConfItemRow &row = m_rows[size_t(m_selectedRow)];
    try {
        const QString obj = GetObjNameOfPath(row.tag);
        const QString objPath = GetObjPath(obj);
        XmlDocClass &doc = GetConfDoc();
        // The old element goes first, because NodeAppend adds a child and two definitions would
        // otherwise stand side by side.
        doc.RemoveItemSelection(objPath + QStringLiteral("/XmlSchemaDef"));
        def.SelectRootElement();
        const XmlNode node = def.NodeGet(true);
        doc.SelectItemList(objPath);
        doc.NodeAppend(node);
        SetConfChanged(true);
        const bool hasSchemas = def.SelectItemList(QStringLiteral("./XmlSchemaDef/Schema")) && def.GetItemCount() > 0;
        // Stored schemas take effect only with InLineSchema set to Y. Without it the user is told
        // so and the row is not marked here; a definition without schemas needs no switch and
        // marks the row at once.
        if (hasSchemas && ReadConf(GetParsePath(obj), QStringLiteral("InLineSchema")) != QStringLiteral("Y")) {
            report(QStringLiteral("Set the ") + GetParsePath(obj)
                   + QStringLiteral("/InLineSchema=\"Y\" to use the new InLineSchema definition."));
        } else {
            row.ghosted = true;
        }
    } catch (const RaisedError &e) {
        report(e.description());
    }
    // The mark is read before endTextMode, and the row is looked up again by its index afterwards,
    // so the reference is not relied on once the item state has been refreshed.
    const bool ghosted = row.ghosted;
    endTextMode();
    if (ghosted) {
        // The stored definition is carried to the running objects by Apply.
        m_rows[size_t(m_selectedRow)].ghosted = true;
        m_applyEnabled = true;
        m_saveEnabled = true;
        m_undoEnabled = false;
        emit changed();
    }
}

// The way back from a text mode to the item list, taken after success and failure alike. The text
// and its selection are dropped here, so what is still needed must be copied before the call.
void ConfEditorModel::endTextMode()
{
    m_textMode = TextMode::None;
    m_textContent.clear();
    m_textSelStart = 0;
    m_textSelLength = 0;
    m_pickerOpen = false;
    m_valueEditor = false;
    m_caption = FormCaption();
    RefreshItemState();
}

} // namespace qor
