// The configuration editor's tree: its nodes, opening and refreshing them, and the node commands.
#include "configeditor/ConfEditorModel.h"

#include "actions/ActionAttributes.h"
#include "actions/ActionNames.h"
#include "actions/ActionRecord.h"
#include "actions/XmlLogicModule.h"
#include "configeditor/ConfEditorModelInternal.h"
#include "core/CheckedArithmetic.h"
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

#include <QRegularExpression>

#include <algorithm>

namespace qor {

using namespace confeditormodel;

// ---- Tree ----

void ConfEditorModel::forEachNode(ConfTreeNode *node, const std::function<void(ConfTreeNode *)> &fn)
{
    // A null node ends the walk at once, so a tree that has not been built yet can be passed in.
    if (!node)
        return;
    // A node is handed to fn before its children. The function must not add or remove nodes,
    // because the loops over the child lists are still running; NodeClick therefore collects its
    // nodes first and collapses them afterwards.
    fn(node);
    for (const auto &child : node->children)
        forEachNode(child.get(), fn);
}

// Searches the whole tree by key alone, whatever the parent, and returns the first hit from the
// top, or null. A key that occurs twice would hide its second node, which is what nodeNameTaken
// guards against for new names.
ConfTreeNode *ConfEditorModel::findNode(const QString &key) const
{
    ConfTreeNode *found = nullptr;
    // The cast is needed because forEachNode is not const; the lambda itself changes no node.
    const_cast<ConfEditorModel *>(this)->forEachNode(m_root.get(), [&](ConfTreeNode *n) {
        if (!found && n->key == key)
            found = n;
    });
    return found;
}

// A PrgCaption of "Hotel"|"Front", quotes included, gives "Front -> Hotel Setup". When there is no
// second part, the description of QOR1's logo takes the place in front, and without a logo the
// text stands alone.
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
    // The separator includes the two inner quotes, so the cut leaves one outer quote on each part,
    // which trimQuotes removes.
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

// m_selected and m_curNode are plain pointers into the tree. If one of them points below node it
// is moved up to node, so that it does not outlive the child it pointed to.
void ConfEditorModel::removeChildren(ConfTreeNode *node)
{
    bool selectedGone = false;
    bool currentGone = false;
    // The search has to come before the clear, while the nodes below can still be visited.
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

// A collapsed node keeps no children: buildChildren reads them from the document again when the
// node is next opened.
void ConfEditorModel::Collapse(ConfTreeNode *node)
{
    if (!node)
        return;
    removeChildren(node);
    node->expanded = false;
}

// The selected row is an index into m_rows and must go with them. At -1 EditSchemaDef,
// storeSchemaDef and ImportParseConfig return without doing anything.
void ConfEditorModel::clearRows()
{
    m_rows.clear();
    m_sort = SortColumn::None;
    m_selectedRow = -1;
}

// An open name editor counts as an edit in any case, an open value editor only when its content
// has changed.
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

// Selects a node and toggles it: a closed one is opened with its children and rows read anew, an
// open one is closed and leaves the list empty. False means that no node was given or that the
// user kept the edits; an error while reading is reported and still gives true.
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
    // Button 2 only moves the selection. The tree and the rows stay as they are, which is why the
    // question above is left out for it.
    if (button == 2) {
        emit changed();
        return true;
    }
    RefreshItemState();
    clearRows();
    try {
        // Only the clicked node's branch stays open.
        std::vector<ConfTreeNode *> open;
        // An ancestor's tag is part of node->tag, so no ancestor is closed and node itself
        // survives the collapsing. With QOR5/GENERAL clicked, an open QOR5/QOR1 is closed while
        // QOR5 stays open.
        forEachNode(m_root.get(), [&](ConfTreeNode *n) {
            if (n->expanded && !node->tag.contains(n->tag))
                open.push_back(n);
        });
        for (ConfTreeNode *n : open) {
            // A node inside an already collapsed branch is gone.
            bool alive = false;
            // Only addresses are compared here, so asking about a node that is already destroyed
            // does not read from it.
            forEachNode(m_root.get(), [&](ConfTreeNode *x) { alive = alive || x == n; });
            if (alive)
                Collapse(n);
        }
        // A locked node is selected and marked in the caption, but gets neither children nor rows.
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
            // Set before the rows are read: if a value raises in fillRows, the node counts as open
            // with the rows read so far, and the next click closes it.
            node->expanded = true;
            fillRows(node);
        }
    } catch (const RaisedError &e) {
        report(e.description());
    }
    emit changed();
    return true;
}

// Appends to the child list, so it must be called on a closed node whose list is empty. The
// definition element and XmlSchemaDef are no nodes of the tree; the latter has its own editor.
void ConfEditorModel::buildChildren(ConfTreeNode *node)
{
    for (const QString &name : elementNames(node->tag + QStringLiteral("/*"))) {
        if (name == ConfigName || name == QStringLiteral("XmlSchemaDef"))
            continue;
        auto child = std::make_unique<ConfTreeNode>();
        child->key = name;
        child->tag = node->tag + QLatin1Char('/') + name;
        child->parent = node;
        // A child without a definition element shows its raw name and the locked folder image, and
        // by that image NodeMenuState lets it be deleted.
        const QString definition = child->tag + QLatin1Char('/') + ConfigName;
        if (nodeExists(definition)) {
            child->text = ReadConf(definition, QStringLiteral("Name"), true);
            child->image = ReadConf(definition, QStringLiteral("Image"), true);
            child->expandedImage = ReadConf(definition, QStringLiteral("ExpandedImage"), true);
        } else {
            child->text = name;
            child->image = QStringLiteral("FolderLocked");
        }
        // The pointer is taken before the move, which leaves child empty. After the loop m_curNode
        // stands on the last child.
        m_curNode = child.get();
        node->children.push_back(std::move(child));
    }
}

// The items come from the definition element below the node, while their values are attributes of
// the node itself, so each row joins two places of the document.
void ConfEditorModel::fillRows(ConfTreeNode *node)
{
    const QString config = node->tag + QLatin1Char('/') + ConfigName;
    for (const QString &name : elementNames(config + QStringLiteral("/*"))) {
        const QString definition = config + QLatin1Char('/') + name;
        // An item without an image is declared but not listed.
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
    // Reached only when all values could be read. After a raise the selected row stays at -1, as
    // clearRows left it in NodeClick.
    if (!m_rows.empty())
        m_selectedRow = 0;
}

// The two keys act only while the selected node shows the same text as the root.
void ConfEditorModel::TreeKey(int key)
{
    if ((key == 13 || key == 40) && m_selected && m_selected->text == m_root->text)
        NodeClick(m_selected);
}

// Walks to a node by its path, opening one level after another, and can end with a caption that
// names an error. A name on the path that the tree lacks raises Config_ElementNotFound. With
// pbWaitOnChange the call returns only when waitForChange is done.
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
    // With the editors closed and the rows gone pendingEdits finds nothing, so the clicks below do
    // not bring up its question.
    m_rows.clear();
    // A click toggles: an open root is closed here and opened again by the loop below, a closed
    // one is opened here and passed over there. Either way its children come fresh from the
    // document.
    NodeClick(m_root.get());
    QString rest = psXPath;
    if (rest.startsWith(QStringLiteral("./")))
        rest.remove(0, 2);
    // The closing slash lets the loop cut every name in the same way. ./QOR5/QOR1/PARSE becomes
    // QOR5/QOR1/PARSE/, QOR5 is exchanged for RootKey, and the loop takes RootKey, QOR1 and PARSE
    // in turn.
    rest += QLatin1Char('/');
    const qsizetype at = rest.indexOf(QStringLiteral("QOR5/"));
    if (at >= 0)
        rest.replace(at, 5, RootKey + QLatin1Char('/'));
    while (!rest.isEmpty()) {
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        const QString key = rest.left(slash);
        // The lookup ignores the parent. That works because only the branch walked so far is open,
        // so the PARSE of another object is not in the tree.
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
    // A caption given by the caller wins over the error text, except with this one error number.
    // With neither caption nor error the caption set by NodeClick stays.
    if (!psCaption.isEmpty() && piErrNum != qint32(0x8004002Cu)) {
        m_caption = psCaption;
        emit focusRequested();
    } else if (piErrNum != 0) {
        m_openedOnError = true;
        // The caption shows the distance from 0x80040000, so 0x8004002A appears as 42. A number
        // that is not negative, such as 5, or one above 0x800400BB appears as 187.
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
    // Presses from before this wait are cleared, or the loops would end at once.
    m_okPressed = false;
    m_applyPressed = false;
    m_host->setStateTimerEnable(false);
    // The bit is tested alone, so a request of 2 or 6 ends the wait while 4 does not.
    auto shutDown = [this] { return (m_host->startStopReq() & 2) != 0; };
    // The first loop waits until something happens at all: a change that enables Apply, a pressed
    // button, a hidden window or a stop request. After a mere change the second loop goes on until
    // Apply or OK is pressed, the window is hidden or the program is to stop.
    while (!m_applyEnabled && !m_applyPressed && m_visible && !m_okPressed && !shutDown())
        EventLoop::current().pump(100);
    // A window closed without a change has nothing more to wait for.
    while (!m_applyPressed && !m_okPressed && !shutDown() && m_visible)
        EventLoop::current().pump(100);
    m_host->setStateTimerEnable(true);
    m_waitOnChange = false;
}

// The result is the cancel answer, so true keeps the window loaded. Mode 0 and a hidden main
// window cancel; otherwise a changed configuration is saved first, straight to its file when the
// host runs unattended, and the unload may go on.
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
    // While waitForChange is running the window is not hidden here, because the loops there take a
    // hidden window as the end of the wait.
    if (m_host->mainWindowVisible() && !m_waitOnChange)
        m_visible = false;
    emit changed();
    return cancel;
}

// Acts only when the node with this path is selected and open; in any other case it is read anew
// when it is next opened.
void ConfEditorModel::RefreshConfNode(const QString &psXPath)
{
    if (!m_selected || m_selected->tag != psXPath || !m_selected->expanded)
        return;
    ConfTreeNode *node = m_selected;
    // The rows go before the first click, as their marks would otherwise bring up the question
    // about unapplied changes. The first click then closes the node and the second opens it with
    // children and rows read again.
    m_rows.clear();
    NodeClick(node);
    NodeClick(node);
}

// ---- Node commands ----

ConfEditorModel::NodeMenu ConfEditorModel::NodeMenuState(const ConfTreeNode *node) const
{
    NodeMenu menu;
    if (!node)
        return menu;
    // Only these two nodes take new children: InsertNode puts QOR objects below the root and
    // GlobalDbsConnect nodes below the general node.
    if (node->tag == GetRootPath() || node->tag == GetGeneralPath()) {
        menu.insertNode = true;
    } else {
        // The last name of the path decides: QOR5/QOR1 can be deleted and cloned, while
        // QOR5/QOR1/PARSE gets neither from this branch.
        const QString last = node->tag.mid(node->tag.lastIndexOf(QLatin1Char('/')) + 1);
        if (last.startsWith(QStringLiteral("QOR")) || last.startsWith(QStringLiteral("PMS"))
            || last.startsWith(QStringLiteral("GlobalDbsConnect"))) {
            menu.deleteNode = true;
            menu.cloneNode = true;
        } else if (last == QStringLiteral("SimAttrDef")) {
            menu.deleteNode = true;
        }
    }
    // A node without a definition element can be deleted whatever its name is.
    if (node->image == QStringLiteral("FolderLocked"))
        menu.deleteNode = true;
    return menu;
}

// Removes the selected node's element after a confirmation. False means that deleting is not
// offered for the node or was declined, and nothing has changed then.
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
    // The links are ended while the document is still complete, before the node's element is taken
    // out.
    m_host->terminateAllLinks();
    const QString tag = node->tag;
    GetConfDoc().RemoveItemSelection(tag);
    SetConfChanged(true);
    // Rebuilds the tree from the changed document. This destroys node, which must not be used any
    // more.
    OpenConfNode(GetRootPath(), true, 0, false);
    SaveTmpConf();
    m_host->setStartStopReq(4);
    return true;
}

// Writes a copy of the selected element under a new name below the same parent, together with all
// it contains. The tree is closed afterwards, and the clone shows up when the root is opened
// again.
bool ConfEditorModel::CloneNode()
{
    ConfTreeNode *node = m_selected;
    if (!node || !node->parent || !NodeMenuState(node).cloneNode)
        return false;
    const QString last = node->key;
    // The base is the name without its number: QOR1 gives QOR and GlobalDbsConnect2 gives
    // GlobalDbsConnect. It starts the clone's name and picks the siblings whose numbers are
    // counted.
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
    // A result of -1 means that no sibling carries a number, as when GlobalDbsConnect stands
    // alone; its clone is then GlobalDbsConnect0.
    QString newName = base + QString::number(number < 0 ? 0 : number);

    XmlDocClass &doc = GetConfDoc();
    doc.LoadXml(StripConfNodes(doc));
    // The document has just been loaded anew, so the element is looked up again by its tag.
    if (!doc.SelectItemList(node->tag) || doc.GetItemCount() == 0)
        return false;
    XmlNode copy = doc.NodeGet(true);
    XmlDocClass renamed;
    renamed.Init(QStringLiteral("N"), true);
    QString text = copy.xml();
    // The copy's start and end tags carry the new name.
    text.replace(0, 1 + last.size(), QLatin1Char('<') + newName);
    const QString endTag = QStringLiteral("</") + last + QLatin1Char('>');
    // For QOR1 cloned to QOR8 the first five characters, the bracket and the name, have been
    // exchanged above. An empty element that closes itself has no end tag and is complete with
    // that. White space after the end tag would spoil the comparison, so it is trimmed.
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
    // Only a caption that the original had is replaced, so the clone does not go by the original's
    // caption; a missing or empty one is not created.
    if (!ReadConf(newTag, QStringLiteral("ObjCaption"), true).isEmpty())
        WriteConf(newTag, QStringLiteral("ObjCaption"), true, newName);
    SetConfChanged(true);
    // The tree's nodes below the root were made from the old document.
    Collapse(m_root.get());
    m_selected = m_root.get();
    // The rows belonged to the node that the collapse has destroyed, and their tags still name it.
    clearRows();
    SaveTmpConf();
    m_host->setStartStopReq(29);
    emit changed();
    return true;
}

// The whole tree is searched and not just the part below parentTag, because findNode goes by key
// alone. The document is asked as well, since closed branches have no nodes. The node given as
// except is left out, or a newly inserted one would clash with its own name.
bool ConfEditorModel::nodeNameTaken(const ConfTreeNode *except, const QString &parentTag, const QString &name)
{
    bool taken = false;
    forEachNode(m_root.get(), [&](ConfTreeNode *n) { taken = taken || (n != except && n->key == name); });
    return taken || nodeExists(parentTag + QLatin1Char('/') + name);
}

// The first half of adding a node: it appears in the tree under a proposed name and is selected,
// while the document stays unchanged until FinishInsert. An empty result means that the selected
// node takes no new children.
QString ConfEditorModel::InsertNode()
{
    ConfTreeNode *node = m_selected;
    if (!node || !NodeMenuState(node).insertNode)
        return QString();
    OpenConfNode(node->tag, true, 0, false);
    // Opening the path may have destroyed the old node and made a new one, so the pointer is
    // fetched again.
    node = m_selected;
    const bool underRoot = node->tag == GetRootPath();
    const QString base = underRoot ? QStringLiteral("QOR") : QStringLiteral("GlobalDbsConnect");
    // With QOR1, QOR3 and QOR2 in this order the proposal is 3, one more than the last. That name
    // is taken, so the loop below moves on to QOR4.
    qint32 n = GetNextNodeNum((underRoot ? GetRootPath() : GetGeneralPath()) + QStringLiteral("/*"), base);
    if (n < 0)
        n = underRoot ? 1 : 0;
    // The last object in document order need not hold the largest number:
    // a proposal that is taken would give two objects of one name.
    while (nodeNameTaken(nullptr, node->tag, base + QString::number(n)))
        n = AddOrOverflow<qint32>(n, 1);
    const QString proposal = base + QString::number(n);
    auto child = std::make_unique<ConfTreeNode>();
    child->key = proposal;
    child->text = proposal;
    child->image = QStringLiteral("FolderClosed");
    child->expandedImage = QStringLiteral("FolderOpen");
    child->tag = node->tag + QLatin1Char('/') + proposal;
    child->parent = node;
    // Stored before the move empties child; FinishInsert finds the new node through m_selected.
    m_selected = child.get();
    node->children.push_back(std::move(child));
    emit changed();
    return proposal;
}

// The second half of adding a node: it expects the node made by InsertNode to be selected. The
// name must fit the pattern, be free, and have a parent in the document. A failure takes the
// provisional node out again, so that the tree does not keep a node the document lacks.
bool ConfEditorModel::FinishInsert(const QString &psName)
{
    ConfTreeNode *node = m_selected;
    if (!node || !node->parent)
        return false;
    ConfTreeNode *parent = node->parent;
    auto drop = [&](const QString &why) {
        for (auto it = parent->children.begin(); it != parent->children.end(); ++it) {
            if (it->get() == node) {
                // The erase destroys node and makes the iterator invalid, so the loop has to be
                // left at once. The selection moves to the parent for the same reason.
                parent->children.erase(it);
                break;
            }
        }
        m_selected = parent;
        report(why);
        emit changed();
        return false;
    };
    // The name becomes an XML element name and a step in a path, so QOR_2 passes, while 2QOR with
    // its leading digit and a name with a slash or a blank are refused.
    static const QRegularExpression elementName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.-]*$"));
    if (!elementName.match(psName).hasMatch())
        return drop(QStringLiteral("Invalid node name: \"") + psName + QLatin1Char('"'));
    if (nodeNameTaken(node, parent->tag, psName))
        return drop(QStringLiteral("Key is not unique in collection: \"") + psName + QLatin1Char('"'));
    if (!nodeExists(parent->tag))
        return drop(QStringLiteral("Element not found: ") + parent->tag);
    node->key = psName;
    node->text = psName;
    XmlDocClass &doc = GetConfDoc();
    // The parent is selected first, so that the new, still empty element is added below it.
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
        // Reads by index until the name comes back empty, which marks the end of the selected
        // nodes.
        ReadConfItem(psXPath, i, name);
        if (name.isEmpty())
            break;
        // With the base QOR the names QOR1, QOR, QORX and QOR12 give 1 and 12: QOR has no number
        // and X is none. A number too large for toInt is left out in the same way.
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

// Goes by the last number in document order, so the result can be taken already, and InsertNode
// tests it before use. -1 stands for no number at all.
qint32 ConfEditorModel::GetNextNodeNum(const QString &psXPath, const QString &psBase)
{
    const QList<qint32> numbers = nodeNumbers(psXPath, psBase);
    return numbers.isEmpty() ? -1 : AddOrOverflow<qint32>(numbers.last(), 1);
}

// Goes by the largest number, so the result is free among the nodes the query selects: 1, 7 and 3
// in this order give 8, where GetNextNodeNum gives 4.
qint32 ConfEditorModel::GetFreeNodeNum(const QString &psXPath, const QString &psBase)
{
    const QList<qint32> numbers = nodeNumbers(psXPath, psBase);
    return numbers.isEmpty() ? -1 : AddOrOverflow<qint32>(*std::max_element(numbers.begin(), numbers.end()), 1);
}

// Gives the object that a path runs through: the root path followed by /QOR1/PARSE yields QOR1,
// and the root path alone yields an empty text. The path must begin with the root path, because
// the first slash left over is removed whatever stands before it.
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

// Creates the definition psNewName under the row's node, copied from psFromName or, when that is
// empty, made from the row itself. An image is written in both cases, since fillRows leaves out an
// item that has none.
void ConfEditorModel::CopyConfDef(const ConfItemRow &row, const QString &psFromName, const QString &psNewName)
{
    XmlDocClass &doc = GetConfDoc();
    const QString config = row.tag + QLatin1Char('/') + ConfigName;
    // A node may have no definition element yet, and the new definition needs it as its parent.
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
    // The old item name is exchanged for the new one wherever it occurs in the copied tool tip.
    WriteConf(target, QStringLiteral("ToolTip"), true,
              from ? ReadConf(source, QStringLiteral("ToolTip"), true).replace(psFromName, psNewName) : row.toolTip);
    QString type;
    // A copied definition keeps its type, while a new one gets it from the start of the image
    // name.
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
    // The values are all read before the target is selected, because the document works on one
    // selection at a time.
    if (from && doc.SelectItemList(source + QStringLiteral("/VALUE"))) {
        const qint32 count = doc.GetItemCount();
        for (qint32 i = 0; i < count; ++i)
            values.append(doc.GetItemNumVal(i).toString());
    }
    // From here on the list has at least one entry, so index 0 below exists. If A and B were taken
    // over and the row holds D, the list becomes D and B.
    if (!from || values.isEmpty())
        values = QStringList{row.text};
    // The new definition offers the row's value, first when it is not
    // among the values taken over.
    if (!values.contains(row.text))
        values[0] = row.text;
    doc.SelectItemList(target);
    for (const QString &value : values) {
        // The target is selected again for each value, so that every VALUE is added directly below
        // it.
        doc.SelectItemList(target);
            doc.AddElement(QStringLiteral("VALUE"), value);
    }
}

} // namespace qor
