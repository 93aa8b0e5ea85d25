// XmlDocClass's queries: the item list and its members, the selections kept
// for plain element paths, and removing what a query selects.
#include "xml/XmlDocClass.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "xml/XmlDocClassInternal.h"
#include "xml/XmlTextCoding.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace qor {

using namespace xmldocclass;

// ---------------------------------------------------------------- item list

// Makes item index current and puts the cursor there; only an element can
// be current. An empty list leaves no current item.
void XmlDocClass::moveTo(int index, const char *member)
{
    const ItemList &list = itemList(member);
    if (list.items.empty()) {
        m_current = pugi::xml_node();
        return;
    }
    const XmlItem &item = list.items[std::size_t(index)];
    if (item.attr || item.node.type() != pugi::node_element)
        throw RaisedError(System_IncompatibleType, source(member),
                          QStringLiteral("Only an element can become the current item"));
    m_current = item.node;
    m_list.cursor = index;
}

void XmlDocClass::SelectFirstItem()
{
    moveTo(0, "SelectFirstItem");
}

void XmlDocClass::SelectLastItem()
{
    moveTo(int(itemList("SelectLastItem").items.size()) - 1, "SelectLastItem");
}

bool XmlDocClass::SelectNextItem()
{
    const ItemList &list = itemList("SelectNextItem");
    const int next = m_list.cursor + 1;
    if (next >= int(list.items.size())) {
        m_list.cursor = int(list.items.size());
        m_current = pugi::xml_node();
        return false;
    }
    moveTo(next, "SelectNextItem");
    return true;
}

void XmlDocClass::SelectRootElement()
{
    requireInit("SelectRootElement");
    m_root = m_doc.document_element();
    if (!m_root)
        raiseNothing("SelectRootElement", QStringLiteral("The document has no root element"));
    m_list.exists = true;
    if (m_list.items.size() == 1)
        m_list.items.front() = XmlItem{m_root, {}};
    else
        m_list.items.assign(1, XmlItem{m_root, {}});
    m_list.cursor = 0;
    m_current = m_root;
}

void XmlDocClass::SelectItem(qint32 piItemNum)
{
    const ItemList &list = itemList("SelectItem");
    if (piItemNum < 0) {
        m_current = pugi::xml_node();
        return;
    }
    if (std::size_t(piItemNum) >= list.items.size())
        return;
    moveTo(piItemNum, "SelectItem");
}

QString XmlDocClass::GetItemName(qint32 piItemNum) const
{
    const XmlItem *item = itemAt(piItemNum, "GetItemName");
    if (!item)
        return QString();
    return FromUtf8Name(item->attr ? item->attr.name() : item->node.name());
}

QString XmlDocClass::GetItemPath(qint32 piItemNum) const
{
    const XmlItem *item = itemAt(piItemNum, "GetItemPath");
    if (!item)
        return QString();
    if (item->attr)
        raiseNothing("GetItemPath", QStringLiteral("An attribute has no parent"));
    QStringList names;
    for (pugi::xml_node up = item->node.parent(); up && up.type() == pugi::node_element; up = up.parent())
        names.prepend(FromUtf8(LocalName(up.name())));
    return names.join(QLatin1Char('/'));
}

Variant XmlDocClass::GetItemNumVal(qint32 piItemNum) const
{
    const XmlItem *item = itemAt(piItemNum, "GetItemNumVal");
    if (!item)
        return Variant();
    return Variant(FromCodedUtf8(nodeValue(*item)));
}

Variant XmlDocClass::GetItemNameVal(const QString &psItemName) const
{
    for (const XmlItem &item : itemList("GetItemNameVal").items) {
        if (NameEquals(psItemName, item.attr ? item.attr.name() : item.node.name()))
            return Variant(FromCodedUtf8(nodeValue(item)));
    }
    return Variant::null();
}

void XmlDocClass::replaceContent(pugi::xml_node element, const QString &text)
{
    noteChange(true);
    forgetNodesWithin(element, false);
    while (element.first_child())
        element.remove_child(element.first_child());
    if (!text.isEmpty())
        element.append_child(pugi::node_pcdata).set_value(utf8(text).c_str());
}

void XmlDocClass::setItemValue(const XmlItem &item, const Variant &value)
{
    noteChange(false);
    const QByteArray coded = ToCodedUtf8(value.toString());
    if (item.attr) {
        pugi::xml_attribute(item.attr).set_value(coded.constData());
    } else if (item.node.type() == pugi::node_element) {
        // Items are copied first: the list may lose entries below.
        replaceContent(item.node, QString::fromUtf8(coded));
    } else {
        pugi::xml_node(item.node).set_value(coded.constData());
    }
}

bool XmlDocClass::SetItemNameVal(const QString &psItemName, const Variant &pvValue)
{
    const ItemList &list = itemList("SetItemNameVal");
    if (isEmptyOrNull(pvValue))
        return false;
    for (const XmlItem &item : list.items) {
        if (NameEquals(psItemName, item.attr ? item.attr.name() : item.node.name())) {
            setItemValue(XmlItem(item), pvValue);
            return true;
        }
    }
    return false;
}

bool XmlDocClass::SetItemNumVal(qint32 piItemNum, const Variant &pvValue)
{
    const XmlItem *item = itemAt(piItemNum, "SetItemNumVal");
    if (!item || isEmptyOrNull(pvValue))
        return false;
    setItemValue(XmlItem(*item), pvValue);
    return true;
}

qint32 XmlDocClass::GetItemType(qint32 piElementItemNum) const
{
    const XmlItem *item = itemAt(piElementItemNum, "GetItemType");
    if (!item)
        return 0;
    if (item->attr)
        return AttributeNode;
    switch (item->node.type()) {
    case pugi::node_element: return ElementNode;
    case pugi::node_pcdata: return TextNode;
    case pugi::node_cdata: return CDataNode;
    case pugi::node_pi:
    case pugi::node_declaration: return PINode;
    case pugi::node_comment: return CommentNode;
    case pugi::node_document: return 9;
    default: return 0;
    }
}

// Element paths without predicates, wildcards or attributes select the same
// elements until an element is added or removed, so their results are kept
// until then: the configuration of many objects is walked by such paths
// thousands of times while its values are declared.
namespace {

// How a new element (without children yet) can change the result of a plain
// path: a path "<parent>/<name>" changes only when an element of that name
// is added to a node that <parent> selects; a path that ends in a
// descendant step "//<name>" whenever an element of that name is added.
// Empty: a path that may change otherwise ("." and ".." steps select
// selves and parents) and is not kept.
struct PathShape
{
    QString lastStep;
    QString parent;          // the path without its last step; "." for the document
    bool descendant = false; // the last step follows "//"
};

PathShape shapeOf(const QString &path)
{
    if (path.endsWith(QLatin1Char('/')))
        return {};
    const QStringList steps = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const bool self = steps.at(i) == QLatin1String(".");
        if ((self && i > 0) || steps.at(i) == QLatin1String(".."))
            return {};
    }
    if (steps.isEmpty() || steps.last() == QLatin1String("."))
        return {};
    PathShape shape;
    shape.lastStep = steps.last();
    const qsizetype cut = path.size() - shape.lastStep.size() - 1;
    if (cut < 0 || path.at(cut) != QLatin1Char('/')) {
        shape.parent = QStringLiteral("."); // a path of one step, relative to the document
    } else if (path.startsWith(QLatin1Char('/')) && cut == 0) {
        shape.parent = QStringLiteral(".");
    } else if (cut > 0 && path.at(cut - 1) == QLatin1Char('/')) {
        shape.descendant = true;
    } else {
        shape.parent = path.left(cut);
    }
    return shape;
}

} // namespace

void XmlDocClass::forgetKeptSelections()
{
    m_selections.clear();
    m_selectionsByParent.clear();
    m_descendantSelections.clear();
    m_childSelections.clear();
}

std::vector<XmlItem> XmlDocClass::selectCached(const QString &psXPath)
{
    const bool plainPath = std::all_of(psXPath.cbegin(), psXPath.cend(), [](QChar c) {
        return c.isLetterOrNumber() || c == u'_' || c == u'/' || c == u'.' || c == u'-';
    });
    if (!m_keepsSelections || !plainPath)
        return XslPattern::Compiled(psXPath)->select(m_doc);
    if (m_selectionsAt != m_structure) {
        forgetKeptSelections();
        m_selectionsAt = m_structure;
    }
    if (const auto hit = m_selections.constFind(psXPath); hit != m_selections.constEnd())
        return *hit;
    const PathShape shape = shapeOf(psXPath);
    const bool underParent = !shape.lastStep.isEmpty() && !shape.descendant;
    const bool ofDocument = shape.parent == QLatin1String(".");
    std::vector<XmlItem> parents;
    if (underParent)
        parents = ofDocument ? std::vector<XmlItem>{{m_doc, {}}} : selectCached(shape.parent);
    if (m_selections.size() >= MaxKeptSelections)
        forgetKeptSelections();
    const std::shared_ptr<const XslPattern> pattern = XslPattern::Compiled(psXPath); // refuses what it refuses
    std::vector<XmlItem> items;
    if (underParent && parents.size() == 1 && !parents.front().attr) {
        // The children of that name of the one node the parent path selects,
        // in their order: what the query gives, without walking the document
        // from its root again (the configuration of a large site holds
        // hundreds of objects side by side).
        Utf8Buffer buffer;
        const char *name = ToUtf8Into(shape.lastStep, false, buffer);
        for (pugi::xml_node child = parents.front().node.first_child(); child; child = child.next_sibling())
            if (child.type() == pugi::node_element && std::strcmp(child.name(), name) == 0)
                items.push_back({child, {}});
    } else {
        items = pattern->select(m_doc);
    }
    // A parent path that is no longer kept cannot tell when this one changes.
    if (shape.lastStep.isEmpty() || (underParent && !ofDocument && !m_selections.contains(shape.parent)))
        return items;
    m_selections.insert(psXPath, items);
    if (shape.descendant) {
        m_descendantSelections.insert(shape.lastStep, psXPath);
        return items;
    }
    if (!ofDocument)
        m_childSelections.insert(shape.parent, psXPath);
    for (const XmlItem &parent : parents)
        if (!parent.attr)
            m_selectionsByParent.insert(parent.node.internal_object(), psXPath);
    return items;
}

// Drops a kept path and every kept path below it (their parents were
// selected through it).
void XmlDocClass::dropKeptSelection(const QString &path)
{
    if (!m_selections.remove(path))
        return;
    const QStringList children = m_childSelections.values(path);
    m_childSelections.remove(path);
    for (const QString &child : children)
        dropKeptSelection(child);
}

// Only the kept paths that a new element can change are dropped: the
// configuration grows by such elements (a CONFIG mark below every declared
// node) while its objects are declared, and the paths of every other node
// stay kept.
void XmlDocClass::noteElementAdded(pugi::xml_node parent, const QString &name)
{
    m_revision = NextDocRevision();
    if (m_selectionsAt != m_structure)
        return; // cleared before the next query anyway
    QStringList dropped;
    const void *key = parent.internal_object();
    for (auto it = m_selectionsByParent.find(key); it != m_selectionsByParent.end() && it.key() == key;) {
        if (shapeOf(*it).lastStep == name) {
            dropped.append(*it);
            it = m_selectionsByParent.erase(it);
        } else {
            ++it;
        }
    }
    dropped += m_descendantSelections.values(name);
    m_descendantSelections.remove(name);
    for (const QString &path : std::as_const(dropped))
        dropKeptSelection(path);
}

bool XmlDocClass::SelectItemList(const QString &psXPath)
{
    if (!m_initialised || !m_list.exists)
        return false;
    try {
        std::vector<XmlItem> items = selectCached(psXPath);
        if (items.empty())
            return false; // the previous query and its items stay
        m_list.items = std::move(items);
        m_list.cursor = 0;
        const XmlItem &first = m_list.items.front();
        if (!first.attr && first.node.type() == pugi::node_element)
            m_current = first.node;
        return true;
    } catch (const RaisedError &) {
        return false;
    }
}

bool XmlDocClass::SelectElementList()
{
    if (!m_initialised || !m_list.exists)
        return false;
    std::vector<XmlItem> items;
    const pugi::xml_node document = m_doc;
    pugi::xml_node node = document.first_child();
    while (node) {
        if (node.type() == pugi::node_element) {
            items.push_back({node, {}});
            if (pugi::xml_node child = node.first_child()) {
                node = child;
                continue;
            }
        }
        while (node && !node.next_sibling() && node != document)
            node = node.parent();
        if (!node || node == document)
            break;
        node = node.next_sibling();
    }
    if (items.empty())
        return false; // the previous list and its items stay
    m_list.items = std::move(items);
    m_list.cursor = 0;
    m_current = m_list.items.front().node;
    return true;
}

bool XmlDocClass::RemoveItemSelection(const QString &psXPath)
{
    if (!SelectItemList(psXPath))
        return false;
    noteChange(true);
    // Nodes inside an element that goes as well are not removed twice.
    std::unordered_set<const void *> removed;
    std::vector<XmlItem> items = std::move(m_list.items);
    m_list.items.clear();
    m_list.cursor = 0;
    std::vector<XmlItem> todo;
    for (const XmlItem &item : items) {
        bool inside = false;
        for (pugi::xml_node up = item.attr ? item.node : item.node.parent(); up && !inside; up = up.parent())
            inside = removed.count(up.internal_object()) != 0;
        if (inside)
            continue;
        if (!item.attr)
            removed.insert(item.node.internal_object());
        todo.push_back(item);
    }
    for (const XmlItem &item : todo) {
        if (item.attr) {
            pugi::xml_node(item.node).remove_attribute(item.attr);
        } else if (pugi::xml_node parent = item.node.parent()) {
            forgetNodesWithin(item.node, true);
            parent.remove_child(item.node);
        }
    }
    return true;
}

} // namespace qor
