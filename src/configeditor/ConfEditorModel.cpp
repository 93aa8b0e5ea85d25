// The configuration editor's rules, without widgets (see the header).
#include "configeditor/ConfEditorModel.h"

#include "actions/ActionAttributes.h"
#include "actions/ActionNames.h"
#include "actions/ActionRecord.h"
#include "actions/XmlLogicModule.h"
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

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace qor {

const QString ConfEditorModel::RootKey = QStringLiteral("QOR5_ROOT");
const QString ConfEditorModel::LockedMark = QStringLiteral(" (Node not accessible)");
const QString ConfEditorModel::ApplyToolTipLong = QStringLiteral("LeftClick to apply, RightClick to store values");
const QString ConfEditorModel::ApplyToolTipShort = QStringLiteral("LeftClick to apply");
const QString ConfEditorModel::PickerPrompt = QStringLiteral("Via FktLogo");

namespace {

constexpr int OkCancelBox = 1;
constexpr int CriticalBox = 16;
constexpr int ExclamationBox = 48;

const QString Cloned = QStringLiteral("(Cloned)");
const QString Renamed = QStringLiteral("(Renamed)");
const QString Added = QStringLiteral("(Added)");
const QString Deleted = QStringLiteral("(Deleted)");
const QString ConfigName = QStringLiteral("CONFIG");

QString boxTitle(const QString &what)
{
    QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (program.isEmpty())
        program = QStringLiteral("Qor5");
    return what.isEmpty() ? program : program + QStringLiteral(": ") + what;
}

bool hasMark(const QString &name)
{
    return name.contains(Renamed) || name.contains(Cloned) || name.contains(Added);
}

QString withoutAll(QString text, const QString &mark)
{
    return text.remove(mark);
}

QString withoutFirst(QString text, const QString &mark)
{
    const qsizetype at = text.indexOf(mark);
    if (at >= 0)
        text.remove(at, mark.size());
    return text;
}

// The names of the elements a query selects, in document order.
QStringList elementNames(const QString &xpath)
{
    XmlDocClass &doc = GetConfDoc();
    QStringList names;
    if (!doc.SelectItemList(xpath))
        return names;
    const qint32 count = doc.GetItemCount();
    for (qint32 i = 0; i < count; ++i)
        names.append(doc.GetItemName(i));
    return names;
}

bool nodeExists(const QString &xpath)
{
    return GetConfDoc().SelectItemList(xpath) && GetConfDoc().GetItemCount() > 0;
}

ConfValueKind definitionKind(const QString &definitionPath)
{
    const QString kind = ReadConf(definitionPath, QStringLiteral("ValueKind"), true);
    if (kind == QStringLiteral("Secret"))
        return ConfValueKind::Secret;
    if (kind == QStringLiteral("Masked"))
        return ConfValueKind::Masked;
    return ConfValueKind::Plain;
}

// A text pattern where "*" stands for any run of characters (slashes
// included) and everything else for itself; the whole text must match.
bool wildMatch(const QString &text, const QString &pattern)
{
    QStringList parts = pattern.split(QLatin1Char('*'));
    for (QString &part : parts)
        part = QRegularExpression::escape(part);
    const QString expression = parts.join(QStringLiteral(".*"));
    return QRegularExpression(QRegularExpression::anchoredPattern(expression)).match(text).hasMatch();
}

} // namespace

ConfEditorModel::ConfEditorModel(ConfEditorHost *host, QObject *parent)
    : QObject(parent), m_host(host ? host : &m_ownHost), m_applyToolTip(ApplyToolTipLong)
{
}

ConfEditorModel::~ConfEditorModel() = default;

bool ConfEditorModel::Init()
{
    if (!m_declarer.Init())
        return false;
    m_root = std::make_unique<ConfTreeNode>();
    m_root->key = RootKey;
    m_root->text = QStringLiteral("XML Configuration");
    m_root->image = QStringLiteral("FolderClosed");
    m_root->expandedImage = QStringLiteral("FolderOpen");
    m_root->tag = GetRootPath();
    m_selected = m_root.get();
    QString error;
    m_declarer.AddConfNode({Variant(QStringLiteral("FolderClosed")), Variant(QStringLiteral("FolderOpen"))},
                           QStringLiteral("XML Configuration"), GetRootPath(), ConfFolder, error,
                           QStringLiteral("The XmlConfig setup"), QString(), Variant(), Variant(), true);
    m_caption = FormCaption();
    emit changed();
    return true;
}

// ---- Tree ----

void ConfEditorModel::forEachNode(ConfTreeNode *node, const std::function<void(ConfTreeNode *)> &fn)
{
    if (!node)
        return;
    fn(node);
    for (const auto &child : node->children)
        forEachNode(child.get(), fn);
}

ConfTreeNode *ConfEditorModel::findNode(const QString &key) const
{
    ConfTreeNode *found = nullptr;
    const_cast<ConfEditorModel *>(this)->forEachNode(m_root.get(), [&](ConfTreeNode *n) {
        if (!found && n->key == key)
            found = n;
    });
    return found;
}

QString ConfEditorModel::FormCaption() const
{
    const QString general = GetGeneralPath();
    QString caption = ConfExist(general, QStringLiteral("PrgCaption"))
        ? ReadConf(general, QStringLiteral("PrgCaption"), true)
        : QStringLiteral("Qor5 ");
    const QString separator = QStringLiteral("\"|\"");
    const qsizetype cut = caption.indexOf(separator);
    auto trimQuotes = [](QString part) {
        while (part.startsWith(QLatin1Char('"')))
            part.remove(0, 1);
        while (part.endsWith(QLatin1Char('"')))
            part.chop(1);
        return part;
    };
    const QString part0 = trimQuotes(cut < 0 ? caption : caption.left(cut));
    const QString part1 = cut < 0 ? QString() : trimQuotes(caption.mid(cut + separator.size()));
    QString text = part0 + QStringLiteral(" Setup");
    if (!part1.isEmpty())
        return part1 + QStringLiteral(" -> ") + text;
    const QString fktLogo = ReadConf(GetParsePath(QStringLiteral("QOR1")), QStringLiteral("FktLogo"), true);
    if (!fktLogo.isEmpty())
        return GetFktLogoDesc(fktLogo) + QStringLiteral(" -> ") + text;
    return text;
}

void ConfEditorModel::removeChildren(ConfTreeNode *node)
{
    bool selectedGone = false;
    bool currentGone = false;
    forEachNode(node, [&](ConfTreeNode *n) {
        selectedGone = selectedGone || (n != node && n == m_selected);
        currentGone = currentGone || (n != node && n == m_curNode);
    });
    node->children.clear();
    if (selectedGone)
        m_selected = node;
    if (currentGone)
        m_curNode = node;
}

void ConfEditorModel::Collapse(ConfTreeNode *node)
{
    if (!node)
        return;
    removeChildren(node);
    node->expanded = false;
}

void ConfEditorModel::clearRows()
{
    m_rows.clear();
    m_sort = SortColumn::None;
    m_selectedRow = -1;
}

bool ConfEditorModel::pendingEdits() const
{
    if (m_nameEditor || (m_valueEditor && editorChanged()))
        return true;
    // Every edit ends with the rows marked; a row that differs from the
    // document only because a driver wrote to it is no edit.
    for (const ConfItemRow &row : m_rows) {
        if (row.ghosted || hasMark(row.name))
            return true;
    }
    return false;
}

bool ConfEditorModel::NodeClick(ConfTreeNode *node, int button)
{
    if (!node)
        return false;
    // A click would drop what has not been applied: the user decides.
    if (button != 2 && pendingEdits()) {
        const int answer = UserPrompt::current().messageBox(
            QStringLiteral("The changes in the list are not applied yet and will be lost. Continue?"),
            OkCancelBox + ExclamationBox, boxTitle(QStringLiteral("XmlConfig")));
        if (answer != UserPrompt::Ok)
            return false;
    }
    m_cloneItem = false;
    m_valueEditor = false;
    m_nameEditor = false;
    m_selected = node;
    if (button == 2) {
        emit changed();
        return true;
    }
    RefreshItemState();
    clearRows();
    try {
        // Only the clicked node's branch stays open.
        std::vector<ConfTreeNode *> open;
        forEachNode(m_root.get(), [&](ConfTreeNode *n) {
            if (n->expanded && !node->tag.contains(n->tag))
                open.push_back(n);
        });
        for (ConfTreeNode *n : open) {
            // A node inside an already collapsed branch is gone.
            bool alive = false;
            forEachNode(m_root.get(), [&](ConfTreeNode *x) { alive = alive || x == n; });
            if (alive)
                Collapse(n);
        }
        if (node->locked()) {
            m_caption = FormCaption() + LockedMark;
            emit changed();
            return true;
        }
        m_caption = FormCaption();
        if (node->expanded) {
            Collapse(node);
        } else {
            buildChildren(node);
            node->expanded = true;
            fillRows(node);
        }
    } catch (const RaisedError &e) {
        report(e.description());
    }
    emit changed();
    return true;
}

void ConfEditorModel::buildChildren(ConfTreeNode *node)
{
    for (const QString &name : elementNames(node->tag + QStringLiteral("/*"))) {
        if (name == ConfigName || name == QStringLiteral("XmlSchemaDef"))
            continue;
        auto child = std::make_unique<ConfTreeNode>();
        child->key = name;
        child->tag = node->tag + QLatin1Char('/') + name;
        child->parent = node;
        const QString definition = child->tag + QLatin1Char('/') + ConfigName;
        if (nodeExists(definition)) {
            child->text = ReadConf(definition, QStringLiteral("Name"), true);
            child->image = ReadConf(definition, QStringLiteral("Image"), true);
            child->expandedImage = ReadConf(definition, QStringLiteral("ExpandedImage"), true);
        } else {
            child->text = name;
            child->image = QStringLiteral("FolderLocked");
        }
        m_curNode = child.get();
        node->children.push_back(std::move(child));
    }
}

void ConfEditorModel::fillRows(ConfTreeNode *node)
{
    const QString config = node->tag + QLatin1Char('/') + ConfigName;
    for (const QString &name : elementNames(config + QStringLiteral("/*"))) {
        const QString definition = config + QLatin1Char('/') + name;
        const QString image = ReadConf(definition, QStringLiteral("Image"), true);
        if (image.isEmpty())
            continue;
        ConfItemRow row;
        row.key = name;
        row.nameKey = name;
        row.name = name;
        row.image = image;
        row.tag = node->tag;
        row.toolTip = GetLangToolTip(node->tag, name);
        row.kind = definitionKind(definition);
        // A declared item whose attribute is missing ends the filling.
        row.text = ReadConf(node->tag, name);
        m_rows.push_back(row);
    }
    if (!m_rows.empty())
        m_selectedRow = 0;
}

void ConfEditorModel::TreeKey(int key)
{
    if ((key == 13 || key == 40) && m_selected && m_selected->text == m_root->text)
        NodeClick(m_selected);
}

void ConfEditorModel::OpenConfNode(const QString &psXPathIn, bool pbShow, qint32 piErrNum, bool pbWaitOnChange,
                                   const QString &psCaptionIn)
{
    // Callers pass a node's own tag: the walk below removes that node.
    const QString psXPath = psXPathIn;
    const QString psCaption = psCaptionIn;
    if (!m_root)
        Init();
    if (!m_visible && pbShow)
        m_visible = true;
    // Opening from outside is the program's own road (a failing layer, a
    // store, Undo): the list is read anew without asking.
    m_valueEditor = false;
    m_nameEditor = false;
    m_rows.clear();
    NodeClick(m_root.get());
    QString rest = psXPath;
    if (rest.startsWith(QStringLiteral("./")))
        rest.remove(0, 2);
    rest += QLatin1Char('/');
    const qsizetype at = rest.indexOf(QStringLiteral("QOR5/"));
    if (at >= 0)
        rest.replace(at, 5, RootKey + QLatin1Char('/'));
    while (!rest.isEmpty()) {
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        const QString key = rest.left(slash);
        ConfTreeNode *node = findNode(key);
        if (!node)
            throw RaisedError(Config_ElementNotFound, QStringLiteral("PropertyForm/OpenConfNode"),
                              QStringLiteral("Element not found: ") + key);
        m_curNode = node;
        m_selected = node;
        if (!node->expanded)
            NodeClick(node);
        rest.remove(0, slash + 1);
    }
    if (!psCaption.isEmpty() && piErrNum != qint32(0x8004002Cu)) {
        m_caption = psCaption;
        emit focusRequested();
    } else if (piErrNum != 0) {
        m_openedOnError = true;
        const qint32 shown = piErrNum <= qint32(0x800400BBu) && piErrNum < 0 ? piErrNum - qint32(0x80040000u) : 187;
        m_caption = GetErrName(piErrNum) + QLatin1Char('(') + QString::number(shown) + QLatin1Char(')')
            + QStringLiteral(" Error occured, verify incorrect settings in \"") + m_selected->text
            + QLatin1Char('"');
        emit focusRequested();
    }
    emit changed();
    if (pbWaitOnChange)
        waitForChange();
}

void ConfEditorModel::waitForChange()
{
    // The caller's object waits with its start-up while the window and
    // every other event go on; the state timer rests meanwhile.
    m_waitOnChange = true;
    m_okPressed = false;
    m_applyPressed = false;
    m_host->setStateTimerEnable(false);
    auto shutDown = [this] { return (m_host->startStopReq() & 2) != 0; };
    while (!m_applyEnabled && !m_applyPressed && m_visible && !m_okPressed && !shutDown())
        EventLoop::current().pump(100);
    // A window closed without a change has nothing more to wait for.
    while (!m_applyPressed && !m_okPressed && !shutDown() && m_visible)
        EventLoop::current().pump(100);
    m_host->setStateTimerEnable(true);
    m_waitOnChange = false;
}

bool ConfEditorModel::QueryUnload(int unloadMode)
{
    if (m_textMode != TextMode::None)
        endTextMode();
    bool cancel = false;
    if (unloadMode == 0) {
        cancel = true;
    } else if (!m_host->mainWindowVisible()) {
        cancel = true;
    } else if (GetConfChanged()) {
        if (m_host->unattended())
            SaveConf(GetConfFileName());
        else
            Save();
    }
    if (m_host->mainWindowVisible() && !m_waitOnChange)
        m_visible = false;
    emit changed();
    return cancel;
}

void ConfEditorModel::RefreshConfNode(const QString &psXPath)
{
    if (!m_selected || m_selected->tag != psXPath || !m_selected->expanded)
        return;
    ConfTreeNode *node = m_selected;
    m_rows.clear();
    NodeClick(node);
    NodeClick(node);
}

// ---- Item list ----

void ConfEditorModel::selectRow(int index)
{
    if (index < 0 || index >= int(m_rows.size()))
        return;
    if (index != m_selectedRow) {
        m_valueEditor = false;
        m_nameEditor = false;
    }
    m_selectedRow = index;
    emit changed();
}

int ConfEditorModel::rowIndex(const QString &key) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].key == key)
            return int(i);
    return -1;
}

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

bool ConfEditorModel::EditItem(int index)
{
    if (index < 0 || index >= int(m_rows.size()))
        return false;
    const ConfItemRow &row = m_rows[size_t(index)];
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
    m_editorValues.clear();
    if (row.kind == ConfValueKind::Plain) {
        m_editorText = row.text;
        XmlDocClass &doc = GetConfDoc();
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

bool ConfEditorModel::editorChanged() const
{
    if (!m_valueEditor || m_selectedRow < 0)
        return false;
    const ConfItemRow &row = m_rows[size_t(m_selectedRow)];
    if (row.kind == ConfValueKind::Plain)
        return m_editorText != row.text;
    if (MayBeStoredEmpty(row))
        return m_editorText != ConfDeclarer::MaskedValue() && m_editorText != row.text;
    return !m_editorText.isEmpty();
}

void ConfEditorModel::CommitValue()
{
    if (!m_valueEditor)
        return;
    if (m_selectedRow >= 0 && editorChanged())
        m_rows[size_t(m_selectedRow)].text = m_editorText;
    m_valueEditor = false;
    RefreshItemState();
}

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
        row.key = source.key + Cloned;
        row.nameKey = row.key;
        row.name = row.key;
        row.text = ReadConf(source.tag, source.key);
        row.image = ReadConf(source.tag + QLatin1Char('/') + ConfigName + QLatin1Char('/') + source.key,
                             QStringLiteral("Image"), true);
        row.ghosted = false;
        m_rows.push_back(row);
        current = int(m_rows.size()) - 1;
    }
    m_selectedRow = current;
    QString text = m_rows[size_t(current)].name;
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

bool ConfEditorModel::ApplyItemName()
{
    if (!m_nameEditor || m_selectedRow < 0)
        return false;
    ConfItemRow &row = m_rows[size_t(m_selectedRow)];
    for (const ConfItemRow &other : m_rows) {
        if (other.nameKey == m_nameText && other.key != row.key) {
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
    m_rows[size_t(index)].text = Deleted;
    RefreshItemState();
}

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
    if (ItemExist(m_rows[size_t(index)].key + Cloned)) {
        report(QStringLiteral("Item cannot be cloned twice before applying the change"));
        return;
    }
    try {
        EditItemName(index, true);
    } catch (const RaisedError &e) {
        m_cloneItem = false;
        report(e.description());
    }
}

void ConfEditorModel::CreateSimAttrs()
{
    std::optional<ActionRecord> global = ActionRecord::create(GlobalActionType);
    if (!global)
        return;
    for (const ConfItemRow &row : m_rows) {
        Variant set(QStringLiteral("AlreadySet"));
        SetActionAttr(*global, Variant(row.key), set);
    }
    XmlDocClass out;
    XmlDocClass in;
    out.Init(QStringLiteral("N"), true);
    in.Init(QStringLiteral("N"), true);
    if (!m_host->pmsSchemas(out, in))
        return;
    if (m_selected)
        OpenConfNode(m_selected->tag, true, 0, false);
    AddDefaultSimAttrs(out, *global);
    AddDefaultSimAttrs(in, *global);
    RefreshItemState();
}

void ConfEditorModel::AddDefaultSimAttrs(XmlDocClass &poSchemas, ActionRecord &poGlobal)
{
    const QString title = boxTitle(QString());
    const qint32 count = poSchemas.SchemaItemNum();
    for (qint32 i = 0; i < count; ++i) {
        const QString name = poSchemas.GetSchemaName(i);
        QString shortName = name;
        shortName.replace(QStringLiteral("Schema_"), QStringLiteral("_"));
        const QString action = shortName.left(shortName.size() - 2);
        const QString type = (shortName.endsWith(QStringLiteral("_O")) ? QStringLiteral("Qor_Out_Action_")
                                                                       : QStringLiteral("Qor_In_Action_"))
            + action;
        QString reply;
        QString request;
        if (GetActionReqType(Variant(type), reply, request) == 8)
            UserPrompt::current().messageBox(QStringLiteral("SchemaError: detect unknown Schema/name=\"") + name
                                                 + QStringLiteral("\" definition"),
                                             CriticalBox, title);
        XmlDocClass doc;
        doc.Init(QStringLiteral("N"), true);
        doc.SetSchemaCache(poSchemas.SchemaCache());
        Variant requestType;
        if (!CreateActionXml(name, doc, false, requestType))
            continue;
        doc.SelectRootElement();
        if (doc.GetElementName() != action)
            UserPrompt::current().messageBox(QStringLiteral("SchemaError: detect invalid ElementType/name=\"")
                                                 + doc.GetElementName() + QStringLiteral("\" definition in \"")
                                                 + name + QLatin1Char('"'),
                                             CriticalBox, title);
        QStringList attributes;
        if (doc.SelectItemList(QStringLiteral(".//@*"))) {
            const qint32 n = doc.GetItemCount();
            for (qint32 a = 0; a < n; ++a)
                attributes << doc.GetItemName(a);
        }
        for (const QString &attribute : attributes) {
            Variant value;
            {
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
            if (!value.toString().isEmpty() || attribute.toUpper() == QStringLiteral("XMLNS"))
                continue;
            Variant defaults(QStringLiteral("GetDefaults"));
            SetActionAttr(poGlobal, Variant(QStringLiteral("ActionName")), defaults);
            Variant sample = GetActionAttr(ActionValue(poGlobal), Variant(attribute));
            if (sample.toString().isEmpty())
                continue;
            SetActionAttr(poGlobal, Variant(attribute), sample);
            ConfItemRow row;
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
        if (source.SelectItemList(GetRootPath() + QStringLiteral("/*/PARSE/@FktLogo"))) {
            const qint32 n = source.GetItemCount();
            for (qint32 i = 0; i < n; ++i)
                types << source.GetItemNumVal(i).toString();
        }
        if (types.isEmpty()) {
            report(QStringLiteral("ParseConfig not found in ") + quotedFile);
            return false;
        }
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
                source.SelectItemList(below);
                Element e;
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
            const QString driver = e.path.section(QLatin1Char('/'), 0, 2);
            if (!driverTypes.contains(driver)) {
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
            if (!work.SelectItemList(QStringLiteral("./") + e.path + QLatin1Char('/') + e.name + QStringLiteral("/@*")))
                continue;
            const qint32 n = work.GetItemCount();
            for (qint32 j = 0; j < n; ++j) {
                const QString name = work.GetItemName(j);
                if (e.attributes.contains(name))
                    work.SetItemNumVal(j, Variant(e.attributes.value(name)));
            }
        }
        if (!work.XmlError().isEmpty()) {
            report(QStringLiteral("Invalid ParseConfig detected in ") + quotedFile);
            return false;
        }
        GetConfDoc().LoadXml(work.Xml(false, true));
    } catch (const RaisedError &e) {
        report(QStringLiteral("Error on open file: \"") + e.description() + QLatin1Char('"'));
        return false;
    }
    SetConfChanged(true);
    m_applyRed = true;
    m_applyEnabled = true;
    m_saveEnabled = true;
    m_undoEnabled = false;
    emit changed();
    return true;
}

// ---- Sorting and help texts ----

void ConfEditorModel::SortItemList(SortColumn column)
{
    m_sort = column;
    if (column == SortColumn::None) {
        if (m_selectedRow >= 0)
            OpenConfNode(m_rows[size_t(m_selectedRow)].tag, true, 0, false);
        emit changed();
        return;
    }
    const QString selectedKey = m_selectedRow >= 0 ? m_rows[size_t(m_selectedRow)].key : QString();
    std::stable_sort(m_rows.begin(), m_rows.end(), [column](const ConfItemRow &a, const ConfItemRow &b) {
        return column == SortColumn::Param ? a.name < b.name : shownValue(a) < shownValue(b);
    });
    m_selectedRow = selectedKey.isEmpty() ? -1 : rowIndex(selectedKey);
    emit changed();
}

void ConfEditorModel::ColumnClick(SortColumn column)
{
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

// ---- Items that run a tool ----

void ConfEditorModel::specialItem(int index)
{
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
        if (chosen)
            ImportParseConfig(*chosen);
        return;
    }
    if (row.key == QStringLiteral("DbsConfig") && row.tag.startsWith(general + QStringLiteral("/GlobalDbsConnect"))) {
        if (m_host)
            m_host->openDbsConf(row.tag, row.text);
        return;
    }
    if (row.tag == general + QStringLiteral("/ErrorEMail")) {
        if (row.key == QStringLiteral("EMailZipLog")) {
            const QString stored = ReadConf(row.tag, row.key, true);
            const std::optional<QString> chosen = m_host->askOpenFileName(
                QStringLiteral("Select the ZIP-Tool (only WinZip32 or WinRar is supported)"), QString(),
                QStringLiteral("ZipTools (WinZip32/WinRar)|WinZip32.exe;WinRar.exe"),
                stored == QStringLiteral("N") ? QString() : stored);
            row.text = chosen && QFileInfo(*chosen).isFile() ? QFileInfo(*chosen).absoluteFilePath()
                                                             : QStringLiteral("N");
            WriteConf(row.tag, row.key, true, row.text);
            RefreshItemState();
        } else if (row.key == QStringLiteral("EMailTest")) {
            m_caption = ReadConf(general, QStringLiteral("ErrorEMail"), true).toUpper() == QStringLiteral("BATCHJOB")
                ? QStringLiteral("Set the batch job command line for testing of the ErrorEMail feature")
                : QStringLiteral("Set the EMail-Adress for testing of the ErrorEMail feature");
            m_textMode = TextMode::EMailTest;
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
        if (m_host->serviceInstalled()) {
            m_host->uninstallService();
            if (!m_host->serviceInstalled()) {
                row.text = QStringLiteral("N");
                WriteConf(general, row.key, true, row.text);
            }
        } else {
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

// ---- Schema definition editor ----

const QString ConfEditorModel::SchemaEditCaption = QStringLiteral("Edit the SchemaDefinition part");
const QString ConfEditorModel::SchemaSelectCaption = QStringLiteral("Select a SchemaDefinition part");
const QString ConfEditorModel::LogSchemaRemoved = QStringLiteral("LogFile part from InLineSchema removed:");

void ConfEditorModel::EditSchemaDef(QString psXml)
{
    if (m_selectedRow < 0)
        return;
    try {
        if (psXml.isEmpty())
            psXml = GetXmlSchemaDef(GetObjNameOfPath(m_rows[size_t(m_selectedRow)].tag), -1);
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
        m_editorText = PickerPrompt;
        m_textContent = psXml;
        m_textSelStart = 0;
        m_textSelLength = 0;
    } catch (const RaisedError &) {
        endTextMode();
        return;
    }
    emit changed();
}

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
    if (!ReadRtfLog(data, text, runs))
        text = QString::fromUtf8(data);
    m_textContent = text;
    // From the first link description: the schema elements up to the first
    // link-alive record.
    qsizetype caret = qMax<qsizetype>(0, text.indexOf(QStringLiteral("<LinkDescription")));
    m_textSelStart = int(caret);
    m_textSelLength = 0;
    const qsizetype schema = text.indexOf(QStringLiteral("<Schema name"), caret);
    if (schema >= 0) {
        const qsizetype alive = text.indexOf(QStringLiteral("<LinkAlive"), schema);
        if (alive < 0) {
            report(QStringLiteral("Error on open file: \"No link-alive record follows the schemas\""));
            endTextMode();
            return false;
        }
        m_textSelStart = int(schema);
        m_textSelLength = int(alive - schema);
    }
    emit changed();
    return true;
}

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
        const QString selected = view.mid(start, end + endTag.size() - start);
        QString part;
        try {
            scratch.LoadXml(selected);
            if (scratch.XmlError().isEmpty())
                part = selected;
            else
                throw RaisedError(Xml_Parse, QString(), scratch.XmlError());
        } catch (const RaisedError &e) {
            report(QStringLiteral("Error ") + QString::number(e.number()) + QStringLiteral(" (")
                   + GetErrName(e.number()) + QStringLiteral("): ") + e.description()
                   + QStringLiteral("\r\n") + LogSchemaRemoved + QStringLiteral("\r\n") + selected);
        }
        caret = end + endTag.size();
        // Of several elements with the same head only the last one counts.
        const qsizetype xmlns = part.indexOf(QStringLiteral(" xmlns="));
        const QString head = xmlns < 0 ? QString() : part.left(xmlns + 1);
        if (!head.isEmpty() && view.indexOf(head, caret) < 0)
            collected += part + QStringLiteral("\r\n");
    }
    if (!collected.isEmpty()) {
        try {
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
                result.SelectItemList(QStringLiteral("./XmlSchemaDef"));
                result.NodeAppend(node);
            }
        }
        m_editorText = psFktLogo;
        m_textContent = result.Xml(true, true);
    } catch (const RaisedError &e) {
        // The text stays as it was.
        report(e.description());
    }
    emit changed();
}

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

void ConfEditorModel::storeSchemaDef()
{
    if (m_selectedRow < 0)
        return;
    XmlDocClass def;
    def.Init(QStringLiteral("N"), true);
    try {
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
        doc.RemoveItemSelection(objPath + QStringLiteral("/XmlSchemaDef"));
        def.SelectRootElement();
        const XmlNode node = def.NodeGet(true);
        doc.SelectItemList(objPath);
        doc.NodeAppend(node);
        SetConfChanged(true);
        const bool hasSchemas = def.SelectItemList(QStringLiteral("./XmlSchemaDef/Schema")) && def.GetItemCount() > 0;
        if (hasSchemas && ReadConf(GetParsePath(obj), QStringLiteral("InLineSchema")) != QStringLiteral("Y")) {
            report(QStringLiteral("Set the ") + GetParsePath(obj)
                   + QStringLiteral("/InLineSchema=\"Y\" to use the new InLineSchema definition."));
        } else {
            row.ghosted = true;
        }
    } catch (const RaisedError &e) {
        report(e.description());
    }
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

// ---- Buttons ----

void ConfEditorModel::RefreshItemState()
{
    m_okCaption = QStringLiteral("OK");
    m_applyCaption = QStringLiteral("Apply");
    m_undoCaption = QStringLiteral("Undo");
    m_applyVisible = true;
    m_saveVisible = true;
    m_okEnabled = true;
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
        bool rowChanged = hasMark(row.name);
        if (!rowChanged) {
            try {
                rowChanged = row.text != ReadConf(row.tag, row.key);
            } catch (const RaisedError &) {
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
        if (mainFound && m_applyToolTip == ApplyToolTipLong)
            m_applyToolTip = ApplyToolTipShort;
    }
    emit changed();
}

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
        if (m_okCaption.toUpper() == QStringLiteral("OK") && m_selectedRow >= 0) {
            // The tested recipient stays in the row only: the database
            // sheet's rows are not written by storing.
            m_rows[size_t(m_selectedRow)].text = m_textContent;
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
    if (m_applyEnabled)
        StoreItemValues(1);
    emit changed();
}

void ConfEditorModel::Apply()
{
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
    if (m_applyToolTip == ApplyToolTipLong)
        StoreItemValues(2);
}

void ConfEditorModel::Undo()
{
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

bool ConfEditorModel::IsProtectedItem(const ConfItemRow &row)
{
    if (row.kind == ConfValueKind::Secret)
        return true;
    const QString general = GetGeneralPath();
    const QString &t = row.tag;
    const QString &k = row.key;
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
    for (const Rule &rule : rules)
        if (k == QLatin1String(rule.key) && wildMatch(t, QLatin1String(rule.pattern)))
            return true;
    return MayBeStoredEmpty(row);
}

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
        if (create.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
            create.close();
    }
    QFile::setPermissions(file, ownerOnly);
    const bool saved = SaveConf(file);
    QFile::setPermissions(file, ownerOnly);
    return saved;
}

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
        SetConfChanged(changedBefore);
        report(QStringLiteral("Nothing was stored: ") + e.description());
        RefreshItemState();
        return false;
    }
    emit changed();
    return true;
}

void ConfEditorModel::storeRows(int piMode)
{
    m_caption = FormCaption();
    QString objName;
    QString fktLogo;
    QString parserName;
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
            oldName = withoutAll(row.key, Cloned);
            newName = withoutAll(n, Cloned);
        } else {
            newName = withoutAll(n, Added);
        }
        QString value = row.text;
        if (IsProtectedItem(row) && !value.isEmpty() && !IsCrypted(value))
            value = EncryptText(value, GetDefCryptParam(), CryptForm_Base64);
        WriteConf(row.tag, newName, true, value);
        CopyConfDef(row, oldName, newName);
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
            CopyConfDef(row, oldName, newName);
            GetConfDoc().RemoveItemSelection(row.tag + QLatin1Char('/') + ConfigName + QLatin1Char('/') + oldName);
            row.name = newName;
            row.key = newName;
            row.nameKey = newName;
        }
        if (row.text != ReadConf(row.tag, row.key)) {
            if (row.text == Deleted) {
                GetConfDoc().RemoveItemSelection(row.tag + QLatin1Char('/') + ConfigName + QLatin1Char('/')
                                                 + row.key);
                DeleteConf(row.tag, row.key);
            } else if (row.image.contains(QStringLiteral("Dbs"))) {
                // The database editor's own value is not written here.
            } else if (IsProtectedItem(row) && !IsCrypted(row.text) && !(MayBeStoredEmpty(row) && row.text.isEmpty())) {
                WriteConf(row.tag, row.key, true, EncryptText(row.text, GetDefCryptParam(), CryptForm_Base64));
            } else {
                WriteConf(row.tag, row.key, true, row.text);
            }
        }
        if (row.ghosted) {
            mainChange = mainChange || row.image.contains(QStringLiteral("Main"));
            initChange = initChange || row.image.contains(QStringLiteral("Init"));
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
        if (m_applyRed)
            initChange = true;
        m_openedOnError = false;
        XmlDocClass &doc = GetConfDoc();
        if (piMode == 1)
            doc.RemoveItemSelection(QStringLiteral(".//CONFIG"));
        const QString obj = m_rows.empty() ? QString() : GetObjNameOfPath(m_rows.front().tag);
        auto clearNode = [&doc](const QString &path) {
            doc.RemoveItemSelection(path + QStringLiteral("/*"));
            doc.RemoveItemSelection(path + QStringLiteral("/@*"));
        };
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
            doc.RemoveItemSelection(GetParsePath(objName) + QStringLiteral("/*"));
            WriteConf(options, key, true, v);
        }
        if (GetConfChanged())
            SaveTmpConf();
        if (piMode == 1) {
            m_host->setStartStopReq(initChange ? 29 : 5);
            reopen = false;
        }
    }
    if (reopen && m_selected)
        OpenConfNode(m_selected->tag, m_visible, 0, false);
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

// ---- Node commands ----

ConfEditorModel::NodeMenu ConfEditorModel::NodeMenuState(const ConfTreeNode *node) const
{
    NodeMenu menu;
    if (!node)
        return menu;
    if (node->tag == GetRootPath() || node->tag == GetGeneralPath()) {
        menu.insertNode = true;
    } else {
        const QString last = node->tag.mid(node->tag.lastIndexOf(QLatin1Char('/')) + 1);
        if (last.startsWith(QStringLiteral("QOR")) || last.startsWith(QStringLiteral("PMS"))
            || last.startsWith(QStringLiteral("GlobalDbsConnect"))) {
            menu.deleteNode = true;
            menu.cloneNode = true;
        } else if (last == QStringLiteral("SimAttrDef")) {
            menu.deleteNode = true;
        }
    }
    if (node->image == QStringLiteral("FolderLocked"))
        menu.deleteNode = true;
    return menu;
}

bool ConfEditorModel::DeleteNode()
{
    ConfTreeNode *node = m_selected;
    if (!node || !NodeMenuState(node).deleteNode)
        return false;
    const int answer = UserPrompt::current().messageBox(
        QStringLiteral("Be sure to delete \"") + node->text + QStringLiteral("\"?"), OkCancelBox + ExclamationBox,
        boxTitle(QStringLiteral("Delete XmlConfig Node")));
    if (answer != UserPrompt::Ok)
        return false;
    m_host->terminateAllLinks();
    const QString tag = node->tag;
    GetConfDoc().RemoveItemSelection(tag);
    SetConfChanged(true);
    OpenConfNode(GetRootPath(), true, 0, false);
    SaveTmpConf();
    m_host->setStartStopReq(4);
    return true;
}

bool ConfEditorModel::CloneNode()
{
    ConfTreeNode *node = m_selected;
    if (!node || !node->parent || !NodeMenuState(node).cloneNode)
        return false;
    const QString last = node->key;
    QString base;
    if (last.startsWith(QStringLiteral("QOR")) || last.startsWith(QStringLiteral("PMS")))
        base = last.left(3);
    else if (last.startsWith(QStringLiteral("GlobalDbsConnect")))
        base = QStringLiteral("GlobalDbsConnect");
    else
        return false;
    const QString parentTag = node->parent->tag;
    // A clone is written at once under its name, so it takes a name that no
    // node has.
    const qint32 number = GetFreeNodeNum(parentTag + QStringLiteral("/*"), base);
    QString newName = base + QString::number(number < 0 ? 0 : number);

    XmlDocClass &doc = GetConfDoc();
    doc.LoadXml(StripConfNodes(doc));
    if (!doc.SelectItemList(node->tag) || doc.GetItemCount() == 0)
        return false;
    XmlNode copy = doc.NodeGet(true);
    XmlDocClass renamed;
    renamed.Init(QStringLiteral("N"), true);
    QString text = copy.xml();
    // The copy's start and end tags carry the new name.
    text.replace(0, 1 + last.size(), QLatin1Char('<') + newName);
    const QString endTag = QStringLiteral("</") + last + QLatin1Char('>');
    if (text.trimmed().endsWith(endTag)) {
        text = text.trimmed();
        text.chop(endTag.size());
        text += QStringLiteral("</") + newName + QLatin1Char('>');
    }
    renamed.LoadXml(text);
    renamed.SelectRootElement();
    const XmlNode element = renamed.NodeGet(true);
    doc.SelectItemList(parentTag);
    doc.NodeAppend(element);
    const QString newTag = parentTag + QLatin1Char('/') + newName;
    if (!ReadConf(newTag, QStringLiteral("ObjCaption"), true).isEmpty())
        WriteConf(newTag, QStringLiteral("ObjCaption"), true, newName);
    SetConfChanged(true);
    // The tree's nodes below the root were made from the old document.
    Collapse(m_root.get());
    m_selected = m_root.get();
    clearRows();
    SaveTmpConf();
    m_host->setStartStopReq(29);
    emit changed();
    return true;
}

QString ConfEditorModel::InsertNode()
{
    ConfTreeNode *node = m_selected;
    if (!node || !NodeMenuState(node).insertNode)
        return QString();
    OpenConfNode(node->tag, true, 0, false);
    node = m_selected;
    QString proposal;
    if (node->tag == GetRootPath()) {
        const qint32 n = GetNextNodeNum(GetRootPath() + QStringLiteral("/*"), QStringLiteral("QOR"));
        proposal = QStringLiteral("QOR") + QString::number(n < 0 ? 1 : n);
    } else {
        const qint32 n =
            GetNextNodeNum(GetGeneralPath() + QStringLiteral("/*"), QStringLiteral("GlobalDbsConnect"));
        proposal = QStringLiteral("GlobalDbsConnect") + QString::number(n < 0 ? 0 : n);
    }
    auto child = std::make_unique<ConfTreeNode>();
    child->key = proposal;
    child->text = proposal;
    child->image = QStringLiteral("FolderClosed");
    child->expandedImage = QStringLiteral("FolderOpen");
    child->tag = node->tag + QLatin1Char('/') + proposal;
    child->parent = node;
    m_selected = child.get();
    node->children.push_back(std::move(child));
    emit changed();
    return proposal;
}

bool ConfEditorModel::FinishInsert(const QString &psName)
{
    ConfTreeNode *node = m_selected;
    if (!node || !node->parent)
        return false;
    ConfTreeNode *parent = node->parent;
    auto drop = [&](const QString &why) {
        for (auto it = parent->children.begin(); it != parent->children.end(); ++it) {
            if (it->get() == node) {
                parent->children.erase(it);
                break;
            }
        }
        m_selected = parent;
        report(why);
        emit changed();
        return false;
    };
    static const QRegularExpression elementName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.-]*$"));
    if (!elementName.match(psName).hasMatch())
        return drop(QStringLiteral("Invalid node name: \"") + psName + QLatin1Char('"'));
    bool taken = false;
    forEachNode(m_root.get(), [&](ConfTreeNode *n) { taken = taken || (n != node && n->key == psName); });
    if (taken || nodeExists(parent->tag + QLatin1Char('/') + psName))
        return drop(QStringLiteral("Key is not unique in collection: \"") + psName + QLatin1Char('"'));
    if (!nodeExists(parent->tag))
        return drop(QStringLiteral("Element not found: ") + parent->tag);
    node->key = psName;
    node->text = psName;
    XmlDocClass &doc = GetConfDoc();
    doc.SelectItemList(parent->tag);
    doc.AddElement(psName);
    SetConfChanged(true);
    SaveTmpConf();
    m_host->setStartStopReq(29);
    emit changed();
    return true;
}

namespace {

// The numbers n of the names base<n> among the nodes the query selects, in
// document order.
QList<qint32> nodeNumbers(const QString &psXPath, const QString &psBase)
{
    QList<qint32> numbers;
    QString name;
    for (qint32 i = 0;; ++i) {
        ReadConfItem(psXPath, i, name);
        if (name.isEmpty())
            break;
        if (!name.startsWith(psBase) || name.size() == psBase.size())
            continue;
        bool ok = false;
        const qint32 number = name.mid(psBase.size()).toInt(&ok);
        if (ok && number >= 0)
            numbers.append(number);
    }
    return numbers;
}

} // namespace

qint32 ConfEditorModel::GetNextNodeNum(const QString &psXPath, const QString &psBase)
{
    const QList<qint32> numbers = nodeNumbers(psXPath, psBase);
    return numbers.isEmpty() ? -1 : numbers.last() + 1;
}

qint32 ConfEditorModel::GetFreeNodeNum(const QString &psXPath, const QString &psBase)
{
    const QList<qint32> numbers = nodeNumbers(psXPath, psBase);
    return numbers.isEmpty() ? -1 : *std::max_element(numbers.begin(), numbers.end()) + 1;
}

QString ConfEditorModel::GetObjNameOfPath(const QString &psPath)
{
    QString text = psPath;
    text.remove(GetRootPath());
    const qsizetype first = text.indexOf(QLatin1Char('/'));
    if (first >= 0)
        text.remove(first, 1);
    const qsizetype cut = text.indexOf(QLatin1Char('/'), 1);
    if (cut >= 1)
        text.truncate(cut);
    return text;
}

void ConfEditorModel::CopyConfDef(const ConfItemRow &row, const QString &psFromName, const QString &psNewName)
{
    XmlDocClass &doc = GetConfDoc();
    const QString config = row.tag + QLatin1Char('/') + ConfigName;
    if (!nodeExists(config)) {
        doc.SelectItemList(row.tag);
            doc.AddElement(ConfigName);
    }
    doc.SelectItemList(config);
    doc.AddElement(psNewName);
    const QString target = config + QLatin1Char('/') + psNewName;
    const QString source = config + QLatin1Char('/') + psFromName;
    const bool from = !psFromName.isEmpty();
    WriteConf(target, QStringLiteral("Image"), true, from ? ReadConf(source, QStringLiteral("Image")) : row.image);
    WriteConf(target, QStringLiteral("ToolTip"), true,
              from ? ReadConf(source, QStringLiteral("ToolTip"), true).replace(psFromName, psNewName) : row.toolTip);
    QString type;
    if (from)
        type = ReadConf(source, QStringLiteral("XmlConfAttrType"), true);
    else if (row.image.startsWith(QStringLiteral("Sheet")))
        type = QStringLiteral("4");
    else if (row.image.startsWith(QStringLiteral("Folder")))
        type = QStringLiteral("1");
    else
        type = QStringLiteral("32");
    WriteConf(target, QStringLiteral("XmlConfAttrType"), true, type);
    if (from && row.kind != ConfValueKind::Plain)
        WriteConf(target, QStringLiteral("ValueKind"), true,
                  row.kind == ConfValueKind::Secret ? QStringLiteral("Secret") : QStringLiteral("Masked"));
    QStringList values;
    if (from && doc.SelectItemList(source + QStringLiteral("/VALUE"))) {
        const qint32 count = doc.GetItemCount();
        for (qint32 i = 0; i < count; ++i)
            values.append(doc.GetItemNumVal(i).toString());
    }
    if (!from || values.isEmpty())
        values = QStringList{row.text};
    // The new definition offers the row's value, first when it is not
    // among the values taken over.
    if (!values.contains(row.text))
        values[0] = row.text;
    doc.SelectItemList(target);
    for (const QString &value : values) {
        doc.SelectItemList(target);
            doc.AddElement(QStringLiteral("VALUE"), value);
    }
}

void ConfEditorModel::report(const QString &text) const
{
    UserPrompt::current().messageBox(text, ExclamationBox, boxTitle(QString()));
}

} // namespace qor
