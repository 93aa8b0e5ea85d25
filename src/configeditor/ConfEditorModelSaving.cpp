// The configuration editor's buttons and the storing of the edited values.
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
#include <QFileInfo>

namespace qor {

using namespace confeditormodel;

// ---- Buttons ----

void ConfEditorModel::RefreshItemState()
{
    // Everything is first set as for an unchanged list, which also ends the "Close" caption of the
    // e-mail test. The rows then decide whether Apply and Undo are switched on and Save off.
    m_okCaption = QStringLiteral("OK");
    m_applyCaption = QStringLiteral("Apply");
    m_undoCaption = QStringLiteral("Undo");
    m_applyVisible = true;
    m_saveVisible = true;
    m_okEnabled = true;
    // m_applyRed means that a mode 2 store left something to be completed, so Apply stays
    // available even without changed rows.
    m_applyEnabled = m_applyRed;
    m_saveEnabled = true;
    m_undoEnabled = false;
    bool found = false;
    bool mainFound = false;
    for (ConfItemRow &row : m_rows) {
        if (!m_cloneItem && row.ghosted) {
            m_applyEnabled = true;
            continue;
        }
        // A mark is enough, since a renamed row may still hold its stored value.
        bool rowChanged = hasMark(row.name);
        if (!rowChanged) {
            try {
                rowChanged = row.text != ReadConf(row.tag, row.key);
            } catch (const RaisedError &) {
                // A value that cannot be read counts as changed, so the row can still be stored.
                rowChanged = true;
            }
        }
        row.ghosted = rowChanged;
        if (rowChanged) {
            found = true;
            if (row.image.contains(QStringLiteral("Main")) || row.image.isEmpty())
                mainFound = true;
        }
    }
    if (found) {
        m_applyEnabled = true;
        m_saveEnabled = false;
        m_undoEnabled = true;
        // The tool tip also acts as a switch: ApplyRightClick stores only while the long text is
        // set, so after a main change the right click stores nothing.
        if (mainFound && m_applyToolTip == ApplyToolTipLong)
            m_applyToolTip = ApplyToolTipShort;
    }
    emit changed();
}

// One button serves the text modes, the two editors and the form, in this order, and the first
// that is active takes the click. With an editor open, OK therefore only closes the editor;
// storing needs another click.
void ConfEditorModel::Ok()
{
    if (m_textMode == TextMode::SchemaSelect) {
        QString text;
        if (m_textSelLength > 0 && AssembleSchemaDef(text))
            EditSchemaDef(text);
        return;
    }
    if (m_textMode == TextMode::SchemaEdit) {
        storeSchemaDef();
        return;
    }
    if (m_textMode == TextMode::EMailTest) {
        // The caption holds the step: "OK" means the mail is still to be sent, "Close" that the
        // result is showing and the next click ends the mode.
        if (m_okCaption.toUpper() == QStringLiteral("OK") && m_selectedRow >= 0) {
            // The tested recipient stays in the row only: the database
            // sheet's rows are not written by storing.
            m_rows[size_t(m_selectedRow)].text = m_textContent;
            // The result replaces the recipient in the same field, which is why the row had to
            // take the recipient first.
            m_textContent = SendTestEMail(m_textContent);
            m_okCaption = QStringLiteral("Close");
            emit changed();
        } else {
            endTextMode();
        }
        return;
    }
    if (m_nameEditor) {
        ApplyItemName();
        return;
    }
    if (m_valueEditor) {
        CommitValue();
        return;
    }
    m_okPressed = true;
    QueryUnload(0);
    // Checked only after QueryUnload has run, so the state of Apply at that point decides.
    if (m_applyEnabled)
        StoreItemValues(1);
    emit changed();
}

void ConfEditorModel::Apply()
{
    // While a schema is edited, this button picks a log file instead of storing; without a chosen
    // file nothing happens.
    if (m_textMode == TextMode::SchemaEdit) {
        const std::optional<QString> log = m_host->askOpenFileName(
            QStringLiteral("Open the QOR5 LogFile"), QString(), QStringLiteral("QOR5 LogFile (*.rtf)|*.rtf"), QString());
        if (log)
            SelectLogSchemaPart(*log);
        return;
    }
    m_applyPressed = true;
    StoreItemValues(1);
}

void ConfEditorModel::ApplyRightClick()
{
    m_applyPressed = true;
    // Mode 2 writes the values but sends the host no start or stop request; storeRows may then
    // turn Apply red to keep that step open.
    if (m_applyToolTip == ApplyToolTipLong)
        StoreItemValues(2);
}

void ConfEditorModel::Undo()
{
    // In a text mode only that mode ends, and the edited rows stay as they are.
    if (m_textMode != TextMode::None) {
        endTextMode();
        return;
    }
    if (m_selected)
        OpenConfNode(m_selected->tag, m_visible, 0, false);
    m_applyToolTip = ApplyToolTipLong;
    emit changed();
}

bool ConfEditorModel::Save()
{
    return SaveConfAs();
}

// Tells storeRows which values to encipher. The declared kind is asked first, then key and place
// together, so a known password is caught even where its kind is not Secret.
bool ConfEditorModel::IsProtectedItem(const ConfItemRow &row)
{
    if (row.kind == ConfValueKind::Secret)
        return true;
    const QString general = GetGeneralPath();
    const QString &t = row.tag;
    const QString &k = row.key;
    // Here the path may go on after the name, while the e-mail password below needs exactly its
    // node.
    if (k == QStringLiteral("Pwd") && t.startsWith(general + QStringLiteral("/GlobalDbsConnect")))
        return true;
    if (k == QStringLiteral("PassWord") && t == general + QStringLiteral("/ErrorEMail"))
        return true;
    struct Rule { const char *pattern; const char *key; };
    static const Rule rules[] = {
        {"*/PARSE/NK1*", "NK1_Password"}, {"*/PARSE/SL4*", "SL4_Password"}, {"*/PARSE/SL6*", "SL6_Password"},
        {"*/PARSE/SLK*", "SLK_Password"}, {"*/PARSE/TP2*", "TP2_Password"}, {"*/PARSE/VCT*", "VCT_LicenseCode"},
        {"*/PARSE/ZVT*", "ZVT_Password"}, {"*/COMM/WCF*", "HostPwd"},
    };
    // Key and path must both match: "ZVT_Password" below "A/PARSE/ZVT1" is protected by this
    // table, the same key below "A/COMM/ZVT1" is not.
    for (const Rule &rule : rules)
        if (k == QLatin1String(rule.key) && wildMatch(t, QLatin1String(rule.pattern)))
            return true;
    return MayBeStoredEmpty(row);
}

// The pattern asks for a node below PARSE: "A/PARSE/B" fits, "A/PARSE" does not. EditItem,
// editorChanged and storeRows must agree on this answer, or an emptied key would be taken for an
// untouched one.
bool ConfEditorModel::MayBeStoredEmpty(const ConfItemRow &row)
{
    return row.key == QStringLiteral("QorAuthKey") && wildMatch(row.tag, QStringLiteral("*/PARSE/*"));
}

bool ConfEditorModel::SaveTmpConf()
{
    const QString file = GetTmpConfFile();
    // The working copy holds enciphered secrets: it is made readable by its
    // owner only before anything is written into it, and the whole-file
    // write keeps an existing file's permissions.
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!QFileInfo::exists(file)) {
        QFile create(file);
        // NewOnly makes the open fail if the file has appeared since the check, so its content is
        // not cut off.
        if (create.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
            create.close();
    }
    // Covers a file that existed before with wider permissions; the call after the save repeats it
    // on the written file.
    QFile::setPermissions(file, ownerOnly);
    const bool saved = SaveConf(file);
    QFile::setPermissions(file, ownerOnly);
    return saved;
}

// Runs storeRows and turns its RaisedError into a message and false. Mode 1 is the full store with
// a request to the host where needed, mode 2 the store without it.
bool ConfEditorModel::StoreItemValues(int piMode)
{
    // A store either happens whole or not at all: the document is kept as
    // it was and put back when a step fails, so nothing half-stored is
    // saved later, and the user learns why.
    XmlDocClass &doc = GetConfDoc();
    const QString before = doc.Xml(false, false);
    const bool changedBefore = GetConfChanged();
    try {
        storeRows(piMode);
    } catch (const RaisedError &e) {
        doc.LoadXml(before);
        // Writes made before the failure may have set the flag, so it returns to its earlier state
        // along with the document.
        SetConfChanged(changedBefore);
        report(QStringLiteral("Nothing was stored: ") + e.description());
        RefreshItemState();
        return false;
    }
    emit changed();
    return true;
}

// The order matters: new rows, then renames, deletions and values, then the clearing of dependent
// nodes, and last the reopening, which has to see the finished document.
void ConfEditorModel::storeRows(int piMode)
{
    m_caption = FormCaption();
    QString objName;
    QString fktLogo;
    QString parserName;
    // These names serve the port check further down. Without a selected row of a "QOR" object
    // parserName stays empty, and no port change is recognised.
    if (m_selectedRow >= 0) {
        objName = GetObjNameOfPath(m_rows[size_t(m_selectedRow)].tag);
        if (objName.startsWith(QStringLiteral("QOR"))) {
            fktLogo = ReadConf(GetParsePath(objName), QStringLiteral("FktLogo"), true);
            parserName = GetParserName(fktLogo);
        }
    }
    // Added and cloned rows first.
    for (ConfItemRow &row : m_rows) {
        const QString &n = row.name;
        if (!n.contains(Cloned) && !n.contains(Added))
            continue;
        QString oldName;
        QString newName;
        if (n.contains(Cloned)) {
            // Key "Port(Cloned)" and name "Port2(Cloned)" give the old name "Port" and the new
            // name "Port2". An added row has no source, so its old name stays empty.
            oldName = withoutAll(row.key, Cloned);
            newName = withoutAll(n, Cloned);
        } else {
            newName = withoutAll(n, Added);
        }
        QString value = row.text;
        // A clone's value was read from the document and may be enciphered already; the IsCrypted
        // check keeps it from being enciphered twice.
        if (IsProtectedItem(row) && !value.isEmpty() && !IsCrypted(value))
            value = EncryptText(value, GetDefCryptParam(), CryptForm_Base64);
        WriteConf(row.tag, newName, true, value);
        CopyConfDef(row, oldName, newName);
        // The next loop must find the row under its final name. There its value equals the stored
        // one and is not written again, but being ghosted it still counts for the change flags.
        row.key = newName;
        row.name = newName;
        row.nameKey = newName;
        row.ghosted = true;
    }
    bool mainChange = false, initChange = false, commChange = false, protChange = false, parseChange = false,
         portChange = false;
    for (ConfItemRow &row : m_rows) {
        if (row.name.contains(Renamed)) {
            const QString oldName = row.key;
            const QString newName = withoutAll(row.name, Renamed);
            WriteConf(row.tag, newName, true, row.text);
            DeleteConf(row.tag, oldName);
            // The definition is passed on to the new name before the old one is removed in the
            // next step.
            CopyConfDef(row, oldName, newName);
            GetConfDoc().RemoveItemSelection(row.tag + QLatin1Char('/') + ConfigName + QLatin1Char('/') + oldName);
            row.name = newName;
            row.key = newName;
            row.nameKey = newName;
        }
        if (row.text != ReadConf(row.tag, row.key)) {
            // The mark stands for the request to delete, so this text itself cannot be stored as a
            // value. Definition and value both go.
            if (row.text == Deleted) {
                GetConfDoc().RemoveItemSelection(row.tag + QLatin1Char('/') + ConfigName + QLatin1Char('/')
                                                 + row.key);
                DeleteConf(row.tag, row.key);
            } else if (row.image.contains(QStringLiteral("Dbs"))) {
                // The database editor's own value is not written here.
            } else if (IsProtectedItem(row) && !IsCrypted(row.text) && !(MayBeStoredEmpty(row) && row.text.isEmpty())) {
                // Only a protected value still in plain text gets here. One already enciphered, or
                // an authentication key emptied on purpose, is written unchanged by the branch
                // below.
                WriteConf(row.tag, row.key, true, EncryptText(row.text, GetDefCryptParam(), CryptForm_Base64));
            } else {
                WriteConf(row.tag, row.key, true, row.text);
            }
        }
        if (row.ghosted) {
            mainChange = mainChange || row.image.contains(QStringLiteral("Main"));
            initChange = initChange || row.image.contains(QStringLiteral("Init"));
            // The added slash lets the node itself match as well as its children: "A/PARSE"
            // becomes "A/PARSE/", which contains "/PARSE/".
            const QString t = row.tag + QLatin1Char('/');
            commChange = commChange || t.contains(QStringLiteral("/COMM/"));
            protChange = protChange || t.contains(QStringLiteral("/PROT/"));
            parseChange = parseChange || t.contains(QStringLiteral("/PARSE/"));
            if (!parserName.isEmpty() && HasRecFormat(parserName)
                && row.key == fktLogo + QStringLiteral("_PortSelection"))
                portChange = true;
        }
    }
    bool reopen = true;
    if (m_applyRed || m_openedOnError || initChange || mainChange) {
        // An earlier mode 2 store left this open, so the present store counts as an init change
        // even if its own rows are not.
        if (m_applyRed)
            initChange = true;
        m_openedOnError = false;
        XmlDocClass &doc = GetConfDoc();
        // Mode 2 keeps the definitions, because the node is opened again below and EditItem reads
        // its choices from them.
        if (piMode == 1)
            doc.RemoveItemSelection(QStringLiteral(".//CONFIG"));
        const QString obj = m_rows.empty() ? QString() : GetObjNameOfPath(m_rows.front().tag);
        auto clearNode = [&doc](const QString &path) {
            doc.RemoveItemSelection(path + QStringLiteral("/*"));
            doc.RemoveItemSelection(path + QStringLiteral("/@*"));
        };
        // What depends on a changed main value is cleared, but the value itself is read first and
        // written back. A changed PARSE node keeps only its FktLogo and also empties PROT; a PROT
        // or COMM change clears just its own node. The first matching case wins.
        if (mainChange && !obj.isEmpty()) {
            if (parseChange) {
                const QString v = ReadConf(GetParsePath(obj), QStringLiteral("FktLogo"));
                clearNode(GetParsePath(obj));
                WriteConf(GetParsePath(obj), QStringLiteral("FktLogo"), true, v);
                clearNode(GetProtPath(obj));
                doc.RemoveItemSelection(GetMonPath(obj) + QStringLiteral("/@MonCharSet"));
            } else if (protChange) {
                const QString v = ReadConf(GetProtPath(obj), QStringLiteral("Layer2"));
                clearNode(GetProtPath(obj));
                WriteConf(GetProtPath(obj), QStringLiteral("Layer2"), true, v);
            } else if (commChange) {
                const QString v = ReadConf(GetCommPath(obj), QStringLiteral("Layer1"));
                clearNode(GetCommPath(obj));
                WriteConf(GetCommPath(obj), QStringLiteral("Layer1"), true, v);
            }
        } else if (portChange && !objName.isEmpty()) {
            clearNode(GetProtPath(objName));
            const QString options = GetParsePath(objName) + QLatin1Char('/') + fktLogo;
            const QString key = fktLogo + QStringLiteral("_PortSelection");
            const QString v = ReadConf(options, key);
            // Only the child elements go here, the attributes of the PARSE node stay. The port
            // selection lies in one of those children, so it was read before and is written anew.
            doc.RemoveItemSelection(GetParsePath(objName) + QStringLiteral("/*"));
            WriteConf(options, key, true, v);
        }
        if (GetConfChanged())
            SaveTmpConf();
        if (piMode == 1) {
            // The host is asked only in mode 1, and the node is then not opened again.
            m_host->setStartStopReq(initChange ? 29 : 5);
            reopen = false;
        }
    }
    if (reopen && m_selected)
        OpenConfNode(m_selected->tag, m_visible, 0, false);
    // Mode 2 sent no request, so an init change stays pending: Apply remains enabled and red until
    // a mode 1 store completes it. These states are set after the reopening so that they are the
    // ones that last.
    if (piMode == 2 && (m_applyRed || initChange)) {
        m_applyEnabled = true;
        m_applyRed = true;
    } else {
        m_applyRed = false;
        m_applyToolTip = ApplyToolTipLong;
    }
    m_saveEnabled = true;
    m_undoEnabled = false;
    m_cloneItem = false;
}

} // namespace qor
