// The configuration editor's item list: editing values and names, and the list's order and help texts.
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

#include <algorithm>

namespace qor {

using namespace confeditormodel;

// ---- Item list ----

void ConfEditorModel::selectRow(int index)
{
    if (index < 0 || index >= int(m_rows.size()))
        return;
    // Moving to another row closes an open editor without taking over its text; choosing the same
    // row again leaves the editor open.
    if (index != m_selectedRow) {
        m_valueEditor = false;
        m_nameEditor = false;
    }
    m_selectedRow = index;
    emit changed();
}

// Searches by key, not by shown name, and gives -1 when no row has it. The key stays the same
// while a name is being edited; storeRows changes it once the new name is written.
int ConfEditorModel::rowIndex(const QString &key) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].key == key)
            return int(i);
    return -1;
}

// Gives the text to display. A filled secret appears as the mask, while an empty value and the
// deletion mark stay visible. SortItemList compares this same text, so masked rows count as equal.
QString ConfEditorModel::shownValue(const ConfItemRow &row)
{
    if (row.kind != ConfValueKind::Plain && !row.text.isEmpty() && row.text != Deleted)
        return ConfDeclarer::MaskedValue();
    return row.text;
}

bool ConfEditorModel::confAllowed() const
{
    return ReadConf(GetGeneralPath(), QStringLiteral("ConfAllowed"), true) == QStringLiteral("Y");
}

QString ConfEditorModel::valueHeader() const
{
    return confAllowed() ? QStringLiteral("Value") : QStringLiteral("Value (not changable)");
}

// With a name, answers for that row alone, and an unknown name counts as unchanged. With an empty
// name, one ghosted row anywhere in the list is enough.
bool ConfEditorModel::ItemHasChanged(const QString &psItemName) const
{
    if (!psItemName.isEmpty()) {
        const int i = rowIndex(psItemName);
        return i >= 0 && m_rows[size_t(i)].ghosted;
    }
    for (const ConfItemRow &row : m_rows)
        if (row.ghosted)
            return true;
    return false;
}

bool ConfEditorModel::ItemExist(const QString &psItemName) const
{
    return !psItemName.isEmpty() && rowIndex(psItemName) >= 0;
}

// True means that a value editor is now open. The text is only prepared here; CommitValue puts it
// into the row and storeRows into the document.
bool ConfEditorModel::EditItem(int index)
{
    if (index < 0 || index >= int(m_rows.size()))
        return false;
    const ConfItemRow &row = m_rows[size_t(index)];
    // The ConfAllowed row stays editable while the others are locked, or the lock could not be
    // lifted from this list.
    if (!confAllowed() && row.key != QStringLiteral("ConfAllowed"))
        return false;
    // The database sheet's items open their own tools, not a value.
    if (row.image.left(8) == QStringLiteral("SheetDbs")) {
        m_selectedRow = index;
        specialItem(index);
        return false;
    }
    m_selectedRow = index;
    m_nameEditor = false;
    m_valueEditor = true;
    // Cleared for each kind of row, because only the plain branch fills it again and a secret
    // would otherwise show the choices of the row edited before.
    m_editorValues.clear();
    if (row.kind == ConfValueKind::Plain) {
        m_editorText = row.text;
        XmlDocClass &doc = GetConfDoc();
        // The choices are the VALUE elements of the item's definition: tag "A/B" with key "Port"
        // gives "A/B/CONFIG/Port/VALUE".
        if (doc.SelectItemList(row.tag + QLatin1Char('/') + ConfigName + QLatin1Char('/') + row.key
                               + QStringLiteral("/VALUE"))) {
            const qint32 count = doc.GetItemCount();
            for (qint32 i = 0; i < count; ++i)
                m_editorValues.append(doc.GetItemNumVal(i).toString());
        }
    } else if (MayBeStoredEmpty(row) && !row.text.isEmpty()) {
        // This key is emptied on purpose (to have a new one built), so an
        // empty field must mean "empty": the field starts with the mask,
        // which keeps the key when it is left as it is.
        m_editorText = ConfDeclarer::MaskedValue();
    } else {
        // A secret is typed anew; neither it nor its stored form is offered.
        m_editorText.clear();
    }
    // While an editor is open nothing may be stored or undone.
    m_applyEnabled = false;
    m_saveEnabled = false;
    m_undoEnabled = false;
    emit changed();
    return true;
}

// Decides whether CommitValue takes the field over. It needs the editor still open and a selected
// row, otherwise nothing counts as changed.
bool ConfEditorModel::editorChanged() const
{
    if (!m_valueEditor || m_selectedRow < 0)
        return false;
    const ConfItemRow &row = m_rows[size_t(m_selectedRow)];
    if (row.kind == ConfValueKind::Plain)
        return m_editorText != row.text;
    // For a key that may be empty, the untouched mask means "keep", and an emptied field is a
    // change if the row held a text. If the row was empty already, the field starts empty and
    // counts as unchanged.
    if (MayBeStoredEmpty(row))
        return m_editorText != ConfDeclarer::MaskedValue() && m_editorText != row.text;
    // For other secrets an empty field means "keep", so they cannot be emptied through the editor.
    return !m_editorText.isEmpty();
}

void ConfEditorModel::CommitValue()
{
    if (!m_valueEditor)
        return;
    // This must run before the flag below is cleared, since editorChanged reports no change once
    // the editor is closed.
    if (m_selectedRow >= 0 && editorChanged())
        m_rows[size_t(m_selectedRow)].text = m_editorText;
    m_valueEditor = false;
    RefreshItemState();
}

// The row was not touched while typing, so closing is enough; the refresh brings back the buttons
// that EditItem switched off.
void ConfEditorModel::CancelValue()
{
    m_valueEditor = false;
    RefreshItemState();
}

void ConfEditorModel::EditItemName(int index, bool clone)
{
    if (index < 0 || index >= int(m_rows.size()))
        return;
    m_cloneItem = clone;
    int current = index;
    if (clone) {
        const ConfItemRow source = m_rows[size_t(index)];
        ConfItemRow row = source;
        // The mark keeps the clone's key apart from its source: "Port" becomes "Port(Cloned)".
        // storeRows later strips it to find the source's definition.
        row.key = source.key + Cloned;
        row.nameKey = row.key;
        row.name = row.key;
        // The value comes from the document, so an edit of the source row that is not stored yet
        // is not cloned. This read and the next stand before the row is added: if one raises an
        // error, the list is unchanged.
        row.text = ReadConf(source.tag, source.key);
        row.image = ReadConf(source.tag + QLatin1Char('/') + ConfigName + QLatin1Char('/') + source.key,
                             QStringLiteral("Image"), true);
        row.ghosted = false;
        m_rows.push_back(row);
        current = int(m_rows.size()) - 1;
    }
    m_selectedRow = current;
    QString text = m_rows[size_t(current)].name;
    // The field offers the bare name, "Port" for "Port(Cloned)"; ApplyItemName puts the fitting
    // mark back.
    text = withoutFirst(text, Renamed);
    text = withoutFirst(text, Cloned);
    text = withoutFirst(text, Added);
    m_nameText = text;
    m_valueEditor = false;
    m_nameEditor = true;
    m_applyEnabled = false;
    m_saveEnabled = false;
    m_undoEnabled = false;
    emit changed();
}

// Changes the shown name only. Key and nameKey keep their old values until storeRows has written
// the new name. False means that no name editor was open or the name is taken.
bool ConfEditorModel::ApplyItemName()
{
    if (!m_nameEditor || m_selectedRow < 0)
        return false;
    ConfItemRow &row = m_rows[size_t(m_selectedRow)];
    for (const ConfItemRow &other : m_rows) {
        // The row itself is left out by its key. A clone confirmed under its source's name meets
        // the source here, so it needs a name of its own.
        if (other.nameKey == m_nameText && other.key != row.key) {
            // A refused clone leaves the list, while a refused rename keeps its editor open for
            // another try. After the erase, row and other no longer refer to valid elements, so
            // the function has to return without using them.
            if (row.key.contains(Cloned) && m_cloneItem) {
                m_rows.erase(m_rows.begin() + m_selectedRow);
                m_selectedRow = m_rows.empty() ? -1 : 0;
                m_nameEditor = false;
                m_cloneItem = false;
            }
            report(QStringLiteral("Key is not explicit"));
            emit changed();
            return false;
        }
    }
    m_nameEditor = false;
    // The mark tells storeRows what to do: "Port" changed to "Port2" becomes "Port2(Renamed)".
    // Typing the original name again gives the name without a mark.
    if (m_nameText != row.nameKey) {
        if (row.key.contains(Cloned) || m_cloneItem)
            row.name = m_nameText + Cloned;
        else if (!row.key.contains(Added))
            row.name = m_nameText + Renamed;
        else
            row.name = m_nameText + Added;
    } else {
        row.name = m_nameText;
    }
    RefreshItemState();
    return true;
}

void ConfEditorModel::CancelName()
{
    // Only a clone whose naming is being cancelled is removed. Renaming an older clone runs with
    // m_cloneItem false, so that row stays.
    if (m_selectedRow >= 0 && m_cloneItem && m_rows[size_t(m_selectedRow)].key.contains(Cloned)) {
        m_rows.erase(m_rows.begin() + m_selectedRow);
        m_selectedRow = m_rows.empty() ? -1 : 0;
    }
    m_cloneItem = false;
    m_nameEditor = false;
    RefreshItemState();
}

void ConfEditorModel::DeleteItem(int index)
{
    if (index < 0 || index >= int(m_rows.size()) || !nodeExists(m_rows[size_t(index)].tag))
        return;
    // Only marks the row; the element and its definition stay in the document until storeRows
    // meets this text.
    m_rows[size_t(index)].text = Deleted;
    RefreshItemState();
}

// Starts with everything allowed and takes entries away. Without a valid row only the sort marks
// and simAttrs carry information.
ConfEditorModel::ItemMenu ConfEditorModel::ItemMenuState(int index) const
{
    ItemMenu menu;
    menu.edit = menu.del = menu.rename = menu.clone = true;
    menu.sortParamChecked = m_sort == SortColumn::Param;
    menu.sortValueChecked = m_sort == SortColumn::Value;
    const QString tag = m_selected ? m_selected->tag : QString();
    menu.simAttrs = tag == GetSimAttrPath();
    if (index < 0 || index >= int(m_rows.size())) {
        menu.edit = menu.del = menu.rename = menu.clone = false;
        return menu;
    }
    const ConfItemRow &row = m_rows[size_t(index)];
    // The new name of such a row exists only in the list: the document still has the old name, or
    // nothing at all for a clone.
    if (row.ghosted && hasMark(row.name))
        menu.clone = menu.del = false;
    const QString obj = GetObjNameOfPath(tag);
    // Declared items of the general node, of the objects and of their
    // layer nodes keep their names; options and sample values do not.
    const bool fixed = (obj == QStringLiteral("GENERAL") && tag != GetSimAttrPath())
        || tag == GetObjPath(obj) || tag == GetParsePath(obj) || tag == GetProtPath(obj) || tag == GetCommPath(obj)
        || tag == GetMonPath(obj) || row.image.startsWith(QStringLiteral("SheetDbs"));
    if (!row.image.startsWith(QStringLiteral("SheetSpec")) && fixed)
        menu.rename = menu.del = false;
    return menu;
}

void ConfEditorModel::RenameItem(int index)
{
    if (index < 0 || index >= int(m_rows.size()) || !nodeExists(m_rows[size_t(index)].tag))
        return;
    EditItemName(index, false);
}

void ConfEditorModel::CloneItem(int index)
{
    if (index < 0 || index >= int(m_rows.size()) || !nodeExists(m_rows[size_t(index)].tag))
        return;
    // A second clone would get the same key, "Port(Cloned)", and rowIndex could not tell the two
    // apart.
    if (ItemExist(m_rows[size_t(index)].key + Cloned)) {
        report(QStringLiteral("Item cannot be cloned twice before applying the change"));
        return;
    }
    try {
        EditItemName(index, true);
    } catch (const RaisedError &e) {
        // EditItemName sets the flag before it reads the document. No clone was added when a read
        // fails, so the flag must not stay set for RefreshItemState.
        m_cloneItem = false;
        report(e.description());
    }
}

// ---- Sorting and help texts ----

void ConfEditorModel::SortItemList(SortColumn column)
{
    m_sort = column;
    // Sorting reorders the rows themselves, so the unsorted order can only come from opening the
    // node again.
    if (column == SortColumn::None) {
        if (m_selectedRow >= 0)
            OpenConfNode(m_rows[size_t(m_selectedRow)].tag, true, 0, false);
        emit changed();
        return;
    }
    // The selection is remembered by key, because after sorting the old index may belong to
    // another row.
    const QString selectedKey = m_selectedRow >= 0 ? m_rows[size_t(m_selectedRow)].key : QString();
    // Values are compared as text, so "10" comes before "9". Equal rows keep the order they had
    // before.
    std::stable_sort(m_rows.begin(), m_rows.end(), [column](const ConfItemRow &a, const ConfItemRow &b) {
        return column == SortColumn::Param ? a.name < b.name : shownValue(a) < shownValue(b);
    });
    m_selectedRow = selectedKey.isEmpty() ? -1 : rowIndex(selectedKey);
    emit changed();
}

void ConfEditorModel::ColumnClick(SortColumn column)
{
    // A second click on the sorted column switches sorting off.
    SortItemList(m_sort == column ? SortColumn::None : column);
}

QString ConfEditorModel::NodeToolTip(const ConfTreeNode *node)
{
    return node ? GetNodeToolTip(node->tag) : QString();
}

QString ConfEditorModel::RowToolTip(const ConfItemRow &row)
{
    return GetLangToolTip(row.tag, row.key);
}

} // namespace qor
