// The XML document class on the pugixml tree.
#include "xml/XmlDocClass.h"

#include "core/ValueTests.h"
#include "core/UserPrompt.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "xml/XmlSourceText.h"
#include "xml/XmlTextCoding.h"
#include "xml/XmlWriter.h"

#include <QFile>
#include <QSaveFile>
#include <QUrl>
#include <QVarLengthArray>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <span>
#include <unordered_set>

namespace qor {

namespace {

const char *const ClassName = "XmlDocClass";
const char *const XmlDeclaration = "<?xml version=\"1.0\"?>";

// Tree, comments, processing instructions and the declaration as written;
// no DOCTYPE and no entities beyond the predefined ones, so nothing is ever
// fetched from outside.
constexpr unsigned ParseOptions = pugi::parse_default | pugi::parse_declaration | pugi::parse_comments
                                  | pugi::parse_pi;

QString source(const char *member)
{
    return QStringLiteral("%1/%2").arg(QLatin1String(ClassName), QLatin1String(member));
}

[[noreturn]] void raiseNothing(const char *member, const QString &what)
{
    throw RaisedError(System_ObjNothing, source(member), what);
}

// A Boolean argument that may also be empty: nullopt for empty and null.
std::optional<bool> flagOf(const Variant &value)
{
    switch (value.kind()) {
    case Variant::Kind::Empty:
    case Variant::Kind::Null:
        return std::nullopt;
    case Variant::Kind::Boolean:
        return value.boolValue();
    case Variant::Kind::Text: {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        break;
    }
    default:
        break;
    }
    const auto number = value.numericForm();
    if (!number)
        return std::nullopt;
    return *number != 0;
}

bool isEmptyOrNull(const Variant &value)
{
    return value.isEmpty() || value.isNull();
}

// Empty, null, empty text, 0 and False count as equal to the empty value.
bool equalsEmptyValue(const Variant &value)
{
    switch (value.kind()) {
    case Variant::Kind::Empty:
    case Variant::Kind::Null:
        return true;
    case Variant::Kind::Boolean:
        return !value.boolValue();
    case Variant::Kind::Text:
        return value.toString().isEmpty();
    default: {
        const auto number = value.numericForm();
        return number && *number == 0;
    }
    }
}

// A name that may stand in a tag. Characters beyond ASCII are admitted as
// name characters without looking closer.
bool isXmlName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool start = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
        const bool more = (c >= '0' && c <= '9') || c == '.' || c == '-';
        if (!(start || (i > 0 && more)))
            return false;
    }
    return true;
}

// isXmlName for a name of ASCII characters only: what the parser takes
// for a tag name as it stands.
bool isAsciiXmlName(const QString &name)
{
    for (const QChar c : name)
        if (c.unicode() >= 0x80)
            return false;
    return isXmlName(name);
}

[[noreturn]] void raiseBadName(const char *member, const QString &name)
{
    throw RaisedError(Xml_Parse, source(member), QStringLiteral("Not a valid XML name: \"%1\"").arg(name));
}

std::string utf8(const QString &text)
{
    return text.toStdString();
}

// Deeper trees are refused when they are loaded: the walks over a tree
// (queries, validation, writing) recurse once per level.
constexpr int MaxNestingDepth = 256;

// The first element that lies deeper than MaxNestingDepth, or none.
pugi::xml_node tooDeep(pugi::xml_node document)
{
    int depth = 0;
    pugi::xml_node node = document.first_child();
    while (node) {
        if (node.type() == pugi::node_element && depth >= MaxNestingDepth)
            return node;
        if (node.first_child()) {
            node = node.first_child();
            ++depth;
            continue;
        }
        while (node && !node.next_sibling()) {
            node = node.parent();
            --depth;
            if (node == document)
                return pugi::xml_node();
        }
        if (node)
            node = node.next_sibling();
    }
    return pugi::xml_node();
}

// Character data outside the root element, which the parser lets pass and
// a written document could not keep; none when the document has none.
pugi::xml_node strayText(pugi::xml_node document)
{
    for (pugi::xml_node child = document.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_cdata || (child.type() == pugi::node_pcdata && !IsBlank(child.value())))
            return child;
    }
    return pugi::xml_node();
}

const QString StrayText = QStringLiteral("Character data outside the root element.\r\n");

// Whether a tree comes back unchanged from its text written on one line: a
// declaration (without the encoding, which the text leaves out) and one
// element tree of elements and attributes only, no deeper than loading lets
// pass. Names need no look: the members take only names that parse. Nor do
// values: the writer references every control character in them, which
// the parser would otherwise turn into a blank. Text (whose blanks and
// line breaks a parse or a one-line text may drop), comments and
// processing instructions are left to the parser.
bool writesBack(const pugi::xml_document &document)
{
    pugi::xml_node top = document.first_child();
    if (top.type() == pugi::node_declaration) {
        if (top.attribute("encoding"))
            return false;
        top = top.next_sibling();
    }
    if (top.type() != pugi::node_element || top.next_sibling())
        return false;
    int depth = 0;
    pugi::xml_node node = top;
    for (;;) {
        if (node.type() != pugi::node_element || depth >= MaxNestingDepth)
            return false;
        if (node.first_child()) {
            node = node.first_child();
            ++depth;
            continue;
        }
        while (!node.next_sibling()) {
            if (node == top)
                return true;
            node = node.parent();
            --depth;
        }
        if (node == top)
            return true;
        node = node.next_sibling();
    }
}

// The texts that documents of this thread wrote last, each while it still
// stands for its document (written at that revision): a record's text is
// asked for several times on its way, and a text handed from one document
// to another is known as the text of the tree it was written from.
// One text often is the text of several forms (a root without children is
// written alike indented or not, a text of ASCII alike with and without
// references): each entry names every form it is the text of.
struct WrittenText
{
    const XmlDocClass *doc = nullptr;
    quint64 at = 0;
    unsigned layouts = 0; // bit 1 << layoutKey: pbFormat unset, False, True
    unsigned escapes = 0; // bit 1 << pbConvUniCode
    QString text;

    bool writes(int layout, bool escape) const { return (layouts >> layout & 1u) && (escapes >> int(escape) & 1u); }
};
constexpr unsigned OneLineLayouts = 3; // pbFormat unset or False
constexpr unsigned IndentedLayout = 4;
constexpr int KeptWrittenTexts = 8;
constexpr qsizetype MaxKeptTextSize = 64 * 1024; // a large text is not held on to
struct WrittenTexts
{
    WrittenText entries[KeptWrittenTexts];
    int next = 0;

    void keep(const XmlDocClass *doc, quint64 at, unsigned layouts, unsigned escapes, const QString &text)
    {
        if (text.size() > MaxKeptTextSize)
            return;
        entries[next] = {doc, at, layouts, escapes, text};
        next = (next + 1) % KeptWrittenTexts;
    }
    void forget(const XmlDocClass *doc)
    {
        for (WrittenText &entry : entries) {
            if (entry.doc == doc)
                entry = WrittenText();
        }
    }
};
// The thread's kept texts, reached through one plain thread-local pointer
// (no guard to pass on every call); made on first use. Once they are gone
// (at the thread's end) a document that outlives them (a static one,
// destroyed after them) neither keeps nor looks up texts.
struct WrittenTextsRef
{
    WrittenTexts *texts = nullptr;
    bool gone = false;
};
thread_local WrittenTextsRef writtenTextsRef;
struct WrittenTextsOwner
{
    ~WrittenTextsOwner()
    {
        delete writtenTextsRef.texts;
        writtenTextsRef.texts = nullptr;
        writtenTextsRef.gone = true;
    }
};

WrittenTexts *keptTexts()
{
    WrittenTextsRef &ref = writtenTextsRef;
    if (ref.texts || ref.gone)
        return ref.texts;
    static thread_local WrittenTextsOwner owner;
    ref.texts = new WrittenTexts;
    return ref.texts;
}

bool isAscii(const std::string &text)
{
    std::uint64_t bits = 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        bits |= word;
    }
    for (; i < text.size(); ++i)
        bits |= static_cast<unsigned char>(text[i]);
    return (bits & 0x8080808080808080ull) == 0;
}

int layoutKey(std::optional<bool> format)
{
    return format ? (*format ? 2 : 1) : 0;
}

int lineAt(const char *buffer, std::ptrdiff_t offset)
{
    if (!buffer || offset < 0)
        return 0;
    return 1 + int(std::count(buffer, buffer + offset, '\n'));
}

const QString NulText = QStringLiteral("The document holds a NUL character or a reference to no character.\r\n");

QString tooDeepText()
{
    return QStringLiteral("Elements are nested deeper than %1 levels.\r\n").arg(MaxNestingDepth);
}

bool isWithin(pugi::xml_node node, pugi::xml_node subtree, bool includingSelf)
{
    if (!node || !subtree)
        return false;
    for (pugi::xml_node up = includingSelf ? node : node.parent(); up; up = up.parent()) {
        if (up == subtree)
            return true;
    }
    return false;
}

std::string serialise(pugi::xml_node node, XmlWriter::Layout layout, bool escape)
{
    XmlWriter writer(layout, escape);
    if (node.type() == pugi::node_document)
        writer.writeDocument(node);
    else
        writer.writeNode(node);
    std::string text = writer.takeText();
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
        text.resize(text.size() - 2);
    return text;
}

void copyElement(pugi::xml_node target, pugi::xml_node element, bool withChilds)
{
    if (withChilds) {
        target.append_copy(element);
        return;
    }
    pugi::xml_node copy = target.append_child(element.name());
    for (pugi::xml_attribute attr = element.first_attribute(); attr; attr = attr.next_attribute())
        copy.append_copy(attr);
}

} // namespace

// ------------------------------------------------------------------ XmlNode

QString XmlNode::name() const
{
    return m_node ? FromUtf8Name(m_node.name()) : QString();
}

QString XmlNode::xml() const
{
    return m_node ? FromUtf8(serialise(m_node, XmlWriter::Layout::AsStored, false)) : QString();
}

// ---------------------------------------------------------------- life cycle

XmlDocClass::XmlDocClass() = default;
XmlDocClass::~XmlDocClass()
{
    if (WrittenTexts *kept = writtenTextsRef.texts) // none made for it
        kept->forget(this);
}

bool XmlDocClass::Init(const QString &psXmlDecl, bool pbPackEmptyAttr)
{
    noteChange(true);
    m_packEmptyAttr = pbPackEmptyAttr;
    m_xmlDecl = psXmlDecl == QLatin1String("N") ? QString() : QString::fromLatin1(XmlDeclaration);
    m_cache = std::make_shared<XmlSchemaCache>();
    forgetSelection();
    m_list = ItemList();
    m_doc.reset();
    m_parseError = ParseError();
    m_initialised = true;
    return true;
}

void XmlDocClass::requireInit(const char *member) const
{
    if (!m_initialised)
        raiseNothing(member, QStringLiteral("The document has not been initialised"));
}

pugi::xml_node XmlDocClass::currentItem(const char *member) const
{
    requireInit(member);
    if (!m_current)
        raiseNothing(member, QStringLiteral("There is no current item"));
    return m_current;
}

const XmlDocClass::ItemList &XmlDocClass::itemList(const char *member) const
{
    requireInit(member);
    if (!m_list.exists)
        raiseNothing(member, QStringLiteral("There is no item list"));
    return m_list;
}

// The item, nullptr at or past the end; a negative number fails.
const XmlItem *XmlDocClass::itemAt(qint32 index, const char *member) const
{
    const ItemList &list = itemList(member);
    if (index < 0)
        raiseNothing(member, QStringLiteral("There is no item number %1").arg(index));
    if (std::size_t(index) >= list.items.size())
        return nullptr;
    return &list.items[std::size_t(index)];
}

// Drops every handle into the tree: before the tree is released.
void XmlDocClass::forgetSelection()
{
    m_root = pugi::xml_node();
    m_current = pugi::xml_node();
    m_list.items.clear();
    m_list.cursor = 0;
    if (!m_keptCopy)
        m_kept = pugi::xml_node();
}

// Drops the handles to nodes inside a subtree that is about to be removed.
void XmlDocClass::forgetNodesWithin(pugi::xml_node subtree, bool includingSelf)
{
    noteChange(true);
    if (isWithin(m_current, subtree, includingSelf))
        m_current = pugi::xml_node();
    if (isWithin(m_root, subtree, includingSelf))
        m_root = pugi::xml_node();
    if (!m_keptCopy && isWithin(m_kept, subtree, includingSelf))
        m_kept = pugi::xml_node();
    auto &items = m_list.items;
    items.erase(std::remove_if(items.begin(), items.end(),
                               [&](const XmlItem &item) { return isWithin(item.node, subtree, includingSelf); }),
                items.end());
    m_list.cursor = std::min(m_list.cursor, int(items.size()));
}

// ------------------------------------------------------------ schema binding

void XmlDocClass::SetSchemaName(const QString &psSchemaName)
{
    requireInit("SchemaName");
    if (psSchemaName.isEmpty() || !m_cache)
        return;
    const QString nameSpace = QLatin1String(SchemaNamespacePrefix) + psSchemaName;
    if (m_cache->indexOf(nameSpace) >= 0)
        SetNameSpace(QString(), nameSpace);
}

QString XmlDocClass::SchemaName() const
{
    const pugi::xml_node root = m_doc.document_element();
    if (!root)
        return QString();
    const char *value = root.attribute("xmlns").value();
    if (std::strncmp(value, SchemaNamespacePrefix, SchemaNamespacePrefixLength) != 0)
        return QString();
    return FromUtf8Name(value + SchemaNamespacePrefixLength);
}

void XmlDocClass::SetNameSpace(const QString &psNameSpaceSuffx, const QString &psNameSpace)
{
    if (!psNameSpace.isEmpty())
        AddAttr(QLatin1String("xmlns") + psNameSpaceSuffx, psNameSpace);
}

QString XmlDocClass::NameSpace(const QString &psNameSpaceSuffx) const
{
    requireInit("NameSpace");
    if (!m_root)
        raiseNothing("NameSpace", QStringLiteral("There is no root element"));
    return FromUtf8(m_root.attribute(utf8(QLatin1String("xmlns") + psNameSpaceSuffx).c_str()).value());
}

// -------------------------------------------------------------------- counts

qint32 XmlDocClass::ElementItemNum() const
{
    return qint32(itemList("ElementItemNum").items.size());
}

qint32 XmlDocClass::GetItemCount() const
{
    return qint32(itemList("GetItemCount").items.size());
}

qint32 XmlDocClass::AttrItemNum() const
{
    const pugi::xml_node current = currentItem("AttrItemNum");
    qint32 count = 0;
    for (pugi::xml_attribute attr = current.first_attribute(); attr; attr = attr.next_attribute())
        ++count;
    return count;
}

qint32 XmlDocClass::SchemaItemNum() const
{
    return m_cache ? m_cache->count() : 0;
}

// --------------------------------------------------------------- kept nodes

void XmlDocClass::NodeClone(bool pbWithChilds)
{
    const pugi::xml_node current = currentItem("NodeClone");
    auto copy = std::make_unique<pugi::xml_document>();
    copyElement(*copy, current, pbWithChilds);
    m_kept = copy->first_child();
    m_keptCopy = std::move(copy);
}

void XmlDocClass::NodeAppend()
{
    noteChange(true);
    pugi::xml_node current = currentItem("NodeAppend");
    if (!m_kept)
        raiseNothing("NodeAppend", QStringLiteral("There is no kept node"));
    if (m_keptCopy) {
        // The first append takes the copy into the document; from then on
        // the kept node is that node and appending it again moves it.
        m_kept = current.append_copy(m_kept);
        m_keptCopy.reset();
        return;
    }
    if (isWithin(current, m_kept, true) || !current.append_move(m_kept))
        throw RaisedError(Xml_Parse, source("NodeAppend"),
                          QStringLiteral("The kept node cannot be appended inside itself"));
}

void XmlDocClass::NodeAppend(const XmlNode &poNode)
{
    noteChange(true);
    if (poNode.isNull()) {
        NodeAppend();
        return;
    }
    currentItem("NodeAppend").append_copy(poNode.m_node);
}

XmlNode XmlDocClass::NodeGet(bool pbWithChilds) const
{
    const pugi::xml_node current = currentItem("NodeGet");
    XmlNode node;
    node.m_owner = std::make_shared<pugi::xml_document>();
    copyElement(*node.m_owner, current, pbWithChilds);
    node.m_node = node.m_owner->first_child();
    return node;
}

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

namespace {
// GetNodeVal: an attribute's or text node's value, an element's text.
std::string nodeValue(const XmlItem &item)
{
    if (item.attr)
        return item.attr.value();
    if (item.node.type() == pugi::node_element) {
        std::string text;
        for (pugi::xml_node node = item.node.first_child(); node; node = node.next_sibling()) {
            if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
                text += node.value();
            else if (node.type() == pugi::node_element)
                text += nodeValue(XmlItem{node, {}});
        }
        return text;
    }
    return item.node.value();
}
} // namespace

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

// Revisions are drawn from one counter for every document of the process, so
// a revision is never handed out twice: a document made where a destroyed one
// lived can never be taken for it by what was kept under (document, revision),
// and a replaced document never looks unchanged to a cache of the old one.
static quint64 NextDocRevision()
{
    static std::atomic<quint64> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

void XmlDocClass::noteChange(bool structure)
{
    m_revision = NextDocRevision();
    if (structure)
        ++m_structure;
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

// ----------------------------------------------------- attributes, elements

// The short ASCII names of records (no NUL) go byte by byte into a buffer
// on the stack: most reads look for such a name.
pugi::xml_attribute XmlDocClass::findAttribute(pugi::xml_node element, const QString &name) const
{
    constexpr qsizetype ShortName = 64;
    const qsizetype size = name.size();
    if (size < ShortName) {
        char bytes[ShortName];
        const QChar *in = name.constData();
        qsizetype i = 0;
        for (; i < size && char16_t(in[i].unicode() - 1) < 0x7F; ++i)
            bytes[i] = char(in[i].unicode());
        if (i == size) {
            bytes[size] = '\0';
            return element.attribute(bytes);
        }
    }
    Utf8Buffer buffer;
    return findAttribute(element, buffer, name);
}

// The name goes into UTF-8 once (left in the buffer for the caller), and
// the tree compares it byte by byte: every attribute written to a record
// is first looked for among those already there. A name holding a NUL
// names no attribute.
pugi::xml_attribute XmlDocClass::findAttribute(pugi::xml_node element, Utf8Buffer &buffer, const QString &name) const
{
    const char *utf8Name = ToUtf8Into(name, false, buffer);
    if (std::memchr(utf8Name, 0, std::size_t(buffer.size() - 1)) != nullptr)
        return pugi::xml_attribute();
    return element.attribute(utf8Name);
}

Variant XmlDocClass::GetAttrNameVal(const QString &psAttrName) const
{
    requireInit("GetAttrNameVal");
    if (!m_current)
        return Variant();
    const pugi::xml_attribute attr = findAttribute(m_current, psAttrName);
    if (!attr)
        return Variant::null();
    return Variant(FromCodedUtf8(attr.value()));
}

QString XmlDocClass::GetAttrNameValueAsString(const QString &psAttribute, const QString &psDefault) const
{
    try {
        const Variant value = GetAttrNameVal(psAttribute);
        if (value.isNull())
            return psDefault;
        return value.toString();
    } catch (const RaisedError &) {
        return psDefault;
    }
}

namespace {
pugi::xml_attribute attributeNumber(pugi::xml_node element, qint32 number)
{
    if (number < 0)
        return pugi::xml_attribute();
    pugi::xml_attribute attr = element.first_attribute();
    for (qint32 i = 0; attr && i < number; ++i)
        attr = attr.next_attribute();
    return attr;
}
} // namespace

Variant XmlDocClass::GetAttrNumVal(qint32 piAttrNum) const
{
    const pugi::xml_attribute attr = attributeNumber(currentItem("GetAttrNumVal"), piAttrNum);
    if (!attr)
        raiseNothing("GetAttrNumVal", QStringLiteral("There is no attribute number %1").arg(piAttrNum));
    return Variant(FromCodedUtf8(attr.value()));
}

QString XmlDocClass::GetAttrName(qint32 piAttrNum) const
{
    const pugi::xml_attribute attr = attributeNumber(currentItem("GetAttrName"), piAttrNum);
    if (!attr)
        raiseNothing("GetAttrName", QStringLiteral("There is no attribute number %1").arg(piAttrNum));
    return FromUtf8Name(attr.name());
}

XmlDocClass::NameUse XmlDocClass::FindName(const QString &psName) const
{
    requireInit("FindName");
    const QByteArray name = psName.toUtf8();
    NameUse use = NameUse::Nowhere;
    struct Finder : pugi::xml_tree_walker
    {
        const char *name = nullptr;
        NameUse *use = nullptr;
        bool for_each(pugi::xml_node &node) override
        {
            if (node.type() == pugi::node_element) {
                for (pugi::xml_attribute attr = node.first_attribute(); attr; attr = attr.next_attribute())
                    if (std::strcmp(attr.name(), name) == 0) {
                        *use = NameUse::AsAttribute;
                        return false;
                    }
            } else if (std::strstr(node.value(), name)) {
                *use = NameUse::InText;
            }
            return true;
        }
    } finder;
    finder.name = name.constData();
    finder.use = &use;
    pugi::xml_node document = m_doc;
    document.traverse(finder);
    return use;
}

Variant XmlDocClass::GetElementVal() const
{
    return Variant(FromUtf8(nodeValue(XmlItem{currentItem("GetElementVal"), {}})));
}

QString XmlDocClass::GetElementName() const
{
    return FromUtf8Name(currentItem("GetElementName").name());
}

QString XmlDocClass::GetElementXml() const
{
    const pugi::xml_node current = currentItem("GetElementXml");
    return FromCodedUtf8(serialise(current, XmlWriter::Layout::AsStored, false));
}

void XmlDocClass::AddElement(const QString &psElementName, const Variant &pvElementValue)
{
    pugi::xml_node current = currentItem("AddElement");
    if (!isXmlName(psElementName))
        raiseBadName("AddElement", psElementName);
    noteElementAdded(current, psElementName);
    // An unprefixed name takes the default namespace in scope, a prefixed
    // one the namespace of its prefix: both follow from where it stands.
    pugi::xml_node element = current.append_child(utf8(psElementName).c_str());
    if (!equalsEmptyValue(pvElementValue))
        element.append_child(pugi::node_pcdata).set_value(utf8(pvElementValue.toString()).c_str());
}

// Sets (creating it when absent) an attribute of the current item, coded.
void XmlDocClass::setAttribute(const QString &name, const Variant &value, const char *member)
{
    noteChange(false);
    pugi::xml_node current = currentItem(member);
    Utf8Buffer buffer;
    pugi::xml_attribute attr = findAttribute(current, buffer, name);
    if (!attr) {
        if (!isXmlName(name))
            raiseBadName(member, name);
        attr = current.append_attribute(buffer.constData());
    }
    attr.set_value(ToUtf8Into(value.toString(), true, buffer));
}

void XmlDocClass::SetAttrNameVal(const QString &psAttrName, const Variant &pvValue)
{
    requireInit("SetAttrNameVal");
    if (!isEmptyOrNull(pvValue))
        setAttribute(psAttrName, pvValue, "SetAttrNameVal");
}

void XmlDocClass::SetAttrNumVal(qint32 piAttrNum, const Variant &pvValue)
{
    requireInit("SetAttrNumVal");
    if (isEmptyOrNull(pvValue))
        return;
    pugi::xml_attribute attr = attributeNumber(currentItem("SetAttrNumVal"), piAttrNum);
    if (!attr)
        raiseNothing("SetAttrNumVal", QStringLiteral("There is no attribute number %1").arg(piAttrNum));
    attr.set_value(ToCodedUtf8(pvValue.toString()).constData());
    noteChange(false);
}

void XmlDocClass::SetElementVal(const Variant &pvElementValue)
{
    replaceContent(currentItem("SetElementVal"), pvElementValue.toString());
}

void XmlDocClass::AddAttr(const QString &psAttrName, const Variant &pvValue)
{
    noteChange(false);
    requireInit("AddAttr");
    if (!isEmptyOrNull(pvValue) && !psAttrName.isEmpty())
        setAttribute(psAttrName, pvValue, "AddAttr");
}

void XmlDocClass::AppendAttr(const QString &psAttrName, const Variant &pvValue)
{
    noteChange(false);
    requireInit("AppendAttr");
    if (isEmptyOrNull(pvValue) || psAttrName.isEmpty())
        return;
    pugi::xml_node current = currentItem("AppendAttr");
    if (!isXmlName(psAttrName))
        raiseBadName("AppendAttr", psAttrName);
    Utf8Buffer buffer;
    pugi::xml_attribute attr = current.append_attribute(ToUtf8Into(psAttrName, false, buffer));
    attr.set_value(ToUtf8Into(pvValue.toString(), true, buffer));
}

// -------------------------------------------------------- loading, writing

QString XmlDocClass::errorText() const
{
    if (m_parseError.reason.isEmpty())
        return QString();
    return m_parseError.reason + QStringLiteral("In Line:") + QString::number(m_parseError.line);
}

void XmlDocClass::validateLoaded(const char *buffer)
{
    const pugi::xml_node root = m_doc.document_element();
    const char *nameSpace = root.attribute("xmlns").value();
    if (std::strncmp(nameSpace, SchemaNamespacePrefix, SchemaNamespacePrefixLength) != 0)
        return;
    const auto schema = m_cache ? m_cache->find(nameSpace) : nullptr;
    if (!schema) {
        m_parseError = {ResourceNotFound,
                        QStringLiteral("The schema '%1' that the document names is not in the schema cache.\r\n")
                            .arg(FromUtf8(nameSpace)),
                        lineAt(buffer, root.offset_debug())};
        return;
    }
    if (const auto violation = schema->Validate(root)) {
        m_parseError = {Xml_Parse, violation->reason, lineAt(buffer, violation->node.offset_debug())};
        return;
    }
    noteValid(schema, nameSpace);
}

// The document passes the schema of its namespace name at this revision,
// with the cache as it stands.
void XmlDocClass::noteValid(std::shared_ptr<const XdrSchema> schema, const char *nameSpace)
{
    m_validSchema = std::move(schema);
    m_validAt = m_revision;
    m_validCache = m_cache.get();
    m_validGeneration = m_cache ? m_cache->generation() : 0;
    m_validNamed = nameSpace[SchemaNamespacePrefixLength] != '\0';
}

// Unchanged since it passed the schema that its name finds in the cache,
// and the cache unchanged since: it passes again.
bool XmlDocClass::stillValid() const
{
    return m_validSchema && m_validAt == m_revision && m_validNamed && m_cache && m_cache.get() == m_validCache
           && m_cache->generation() == m_validGeneration;
}

// Texts and files reach the parser alike, in UTF-8, and pass the same
// checks: the parser would cut a text at a NUL without a word.
void XmlDocClass::loadBuffer(const char *data, std::size_t size, const char *member)
{
    noteChange(true);
    // Whatever the outcome, the old tree is released: no handle may stay.
    forgetSelection();
    m_parseError = ParseError();
    const std::ptrdiff_t nul = CutOffset(data, size);
    const pugi::xml_parse_result result =
        nul >= 0 ? pugi::xml_parse_result() : m_doc.load_buffer(data, size, ParseOptions, pugi::encoding_utf8);
    if (nul >= 0) {
        m_parseError = {Xml_Parse, NulText, lineAt(data, nul)};
    } else if (!result) {
        m_parseError = {Xml_Parse, QString::fromLatin1(result.description()) + QStringLiteral("\r\n"),
                        lineAt(data, std::min<std::ptrdiff_t>(result.offset, std::ptrdiff_t(size)))};
    } else if (const pugi::xml_node deep = tooDeep(m_doc)) {
        m_parseError = {Xml_Parse, tooDeepText(), lineAt(data, deep.offset_debug())};
    } else if (const pugi::xml_node stray = strayText(m_doc)) {
        m_parseError = {Xml_Parse, StrayText, lineAt(data, stray.offset_debug())};
    } else {
        validateLoaded(data);
    }
    if (m_parseError.code != 0)
        refuseLoad(m_parseError, member);
    SelectRootElement();
}

void XmlDocClass::refuseLoad(const ParseError &error, const char *member)
{
    forgetSelection();
    m_doc.reset();
    m_parseError = error;
    throw RaisedError(error.code == ResourceNotFound ? Xml_Schema : Xml_Parse, source(member), errorText());
}

void XmlDocClass::LoadXml(const QString &psXmlDoc)
{
    requireInit("LoadXml");
    // The text that another document wrote on one line and still stands
    // for: when the writer's tree comes back from its text unchanged, this
    // document writes that same text again until it changes, and the
    // writer's tree is copied instead of parsing the text: with its check
    // when the writer has passed, unchanged since, the schema that this
    // document's cache holds under its name, else checked here.
    WrittenTexts *kept = keptTexts();
    const WrittenText *handed = nullptr;
    for (const WrittenText &written : kept ? kept->entries : std::span<const WrittenText>()) {
        if (written.doc && written.doc != this && (written.layouts & OneLineLayouts) && !psXmlDoc.isEmpty()
            && written.text.isSharedWith(psXmlDoc) && written.doc->m_revision == written.at) {
            handed = &written;
            break;
        }
    }
    if (!handed || !writesBack(handed->doc->m_doc)) {
        const QByteArray text = psXmlDoc.toUtf8();
        loadBuffer(text.constData(), std::size_t(text.size()), "LoadXml");
        return;
    }
    const WrittenText written = *handed;
    const XmlDocClass &source = *written.doc;
    const char *nameSpace = source.m_doc.document_element().attribute("xmlns").value();
    std::shared_ptr<const XdrSchema> schema;
    if (source.m_validSchema && source.m_validAt == source.m_revision
        && std::strncmp(nameSpace, SchemaNamespacePrefix, SchemaNamespacePrefixLength) == 0 && m_cache)
        schema = m_cache->find(nameSpace);
    bool sameTree = true;
    if (schema && schema == source.m_validSchema) {
        noteChange(true);
        forgetSelection();
        m_parseError = ParseError();
        m_doc.reset(source.m_doc);
        noteValid(std::move(schema), m_doc.document_element().attribute("xmlns").value());
        SelectRootElement();
    } else if (!copyAndCheck(source, sameTree)) {
        const QByteArray text = psXmlDoc.toUtf8();
        loadBuffer(text.constData(), std::size_t(text.size()), "LoadXml");
        return;
    }
    if (!sameTree)
        return; // defaults filled in: this tree writes texts of its own
    // The same tree writes every text that its writer wrote of it; the
    // indented one also starts with the declaration of Init.
    // (Taken out first: keeping one overwrites the oldest entry.)
    QVarLengthArray<WrittenText, KeptWrittenTexts> sourceTexts;
    const unsigned layouts = m_xmlDecl == source.m_xmlDecl ? OneLineLayouts | IndentedLayout : OneLineLayouts;
    for (const WrittenText &text : kept->entries) {
        if (text.doc == written.doc && text.at == written.at && (text.layouts & layouts)) {
            sourceTexts.append(text);
            sourceTexts.back().layouts &= layouts;
        }
    }
    for (const WrittenText &text : sourceTexts)
        kept->keep(this, m_revision, text.layouts, text.escapes, text.text);
}

// The writer's tree, unchecked since it changed last, copied and checked
// here: what parsing and checking its text gives, for less. False (and
// nothing done that a parse would not undo) where the text is to be parsed
// instead: no schema named or none of that name in the cache (the parse
// reports that), or a violation (the parse reports it with its line).
// sameTree tells whether the copy still is the writer's tree.
bool XmlDocClass::copyAndCheck(const XmlDocClass &source, bool &sameTree)
{
    const char *nameSpace = source.m_doc.document_element().attribute("xmlns").value();
    if (!m_cache || std::strncmp(nameSpace, SchemaNamespacePrefix, SchemaNamespacePrefixLength) != 0)
        return false;
    std::shared_ptr<const XdrSchema> schema = m_cache->find(nameSpace);
    if (!schema)
        return false;
    noteChange(true);
    forgetSelection();
    m_parseError = ParseError();
    m_doc.reset(source.m_doc);
    const pugi::xml_node root = m_doc.document_element();
    bool filledDefaults = false;
    if (schema->Validate(root, filledDefaults))
        return false;
    sameTree = !filledDefaults;
    noteValid(std::move(schema), root.attribute("xmlns").value());
    SelectRootElement();
    return true;
}

void XmlDocClass::LoadXmlUrl(const QString &psXmlUrlDoc)
{
    noteChange(true);
    requireInit("LoadXmlUrl");
    QString path = psXmlUrlDoc;
    const QUrl url(psXmlUrlDoc);
    const bool isFileUrl = url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0;
    // A one-letter scheme is a drive letter; other schemes are not loaded.
    const bool remote = url.isValid() && url.scheme().size() > 1 && !isFileUrl;
    if (isFileUrl)
        path = url.toLocalFile();
    QFile file(path);
    if (remote || !file.open(QIODevice::ReadOnly))
        refuseLoad({ResourceNotFound,
                    (remote ? QStringLiteral("Documents are loaded from files only: %1\r\n")
                            : QStringLiteral("The file could not be opened: %1\r\n"))
                        .arg(psXmlUrlDoc),
                    0},
                   "LoadXmlUrl");
    const XmlFileText text = ReadXmlFileText(file.readAll());
    if (!text.error.isEmpty())
        refuseLoad({Xml_Parse, text.error, text.line}, "LoadXmlUrl");
    loadBuffer(text.utf8.constData(), std::size_t(text.utf8.size()), "LoadXmlUrl");
}

void XmlDocClass::SaveXmlUrl(const QString &psXmlUrlDoc) const
{
    requireInit("SaveXmlUrl");
    QString path = psXmlUrlDoc;
    const QUrl url(psXmlUrlDoc);
    if (url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0)
        path = url.toLocalFile();
    else if (url.isValid() && url.scheme().size() > 1)
        throw RaisedError(Err_Global, source("SaveXmlUrl"),
                          QStringLiteral("Documents are saved to files only: %1").arg(psXmlUrlDoc));
    // Files are written indented, so that people can read and edit them,
    // and in UTF-8: a declaration is written without its encoding.
    XmlWriter writer(XmlWriter::Layout::Indented, false);
    writer.setKeepDeclarationNode(true);
    writer.writeDocument(m_doc);
    const std::string text = writer.takeText();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) != qint64(text.size())
        || !file.commit())
        throw RaisedError(Err_Global, source("SaveXmlUrl"),
                          QStringLiteral("The file could not be written: %1 (%2)").arg(path, file.errorString()));
}

void XmlDocClass::CreateXml(const QString &psXmlName)
{
    noteChange(true);
    requireInit("CreateXml");
    if (psXmlName.isEmpty())
        return;
    forgetSelection();
    m_parseError = ParseError();
    if (isAsciiXmlName(psXmlName)) {
        // What the parse of the declaration and "<name/>" gives, built
        // directly.
        m_doc.reset();
        if (!m_xmlDecl.isEmpty())
            m_doc.append_child(pugi::node_declaration).append_attribute("version").set_value("1.0");
        Utf8Buffer buffer;
        m_doc.append_child(ToUtf8Into(psXmlName, false, buffer));
    } else {
        const QByteArray text = (m_xmlDecl + QLatin1Char('<') + psXmlName + QStringLiteral("/>")).toUtf8();
        if (!m_doc.load_buffer(text.constData(), std::size_t(text.size()), ParseOptions, pugi::encoding_utf8))
            m_doc.reset();
    }
    SelectRootElement();
}

void XmlDocClass::LoadBuilt(const XmlBuiltText &poText)
{
    noteChange(true);
    requireInit("LoadBuilt");
    forgetSelection();
    m_parseError = ParseError();
    const std::string &body = poText.text();
    // Init keeps either no declaration or this one.
    const std::string_view declaration = m_xmlDecl.isEmpty() ? std::string_view() : std::string_view(XmlDeclaration);
    const std::size_t size = declaration.size() + body.size();
    // The document owns the buffer it is parsed in: no second copy.
    auto *buffer = static_cast<char *>(pugi::get_memory_allocation_function()(size ? size : 1));
    if (!buffer)
        throw std::bad_alloc();
    if (!declaration.empty())
        std::memcpy(buffer, declaration.data(), declaration.size());
    if (!body.empty())
        std::memcpy(buffer + declaration.size(), body.data(), body.size());
    const pugi::xml_parse_result result =
        m_doc.load_buffer_inplace_own(buffer, size, ParseOptions, pugi::encoding_utf8);
    if (!result) {
        m_doc.reset();
        m_parseError = {Xml_Parse, QString::fromLatin1(result.description()) + QStringLiteral("\r\n"), 1};
        throw RaisedError(Xml_Parse, source("LoadBuilt"), errorText());
    }
    SelectRootElement();
}

bool XmlDocClass::IsXmlName(const QString &psName)
{
    return isXmlName(psName);
}

void XmlDocClass::CheckName(const QString &psName, const char *member)
{
    if (!isXmlName(psName))
        raiseBadName(member, psName);
}

QString XmlDocClass::XmlError()
{
    requireInit("XmlError");
    if (stillValid()) {
        m_parseError = ParseError();
        SelectRootElement();
        return QString();
    }
    const pugi::xml_node root = m_doc.document_element();
    // No root, or no schema named ("x-schema:" and a name).
    const char *named = root.attribute("xmlns").value();
    if (!root || std::strncmp(named, SchemaNamespacePrefix, SchemaNamespacePrefixLength) != 0
        || named[SchemaNamespacePrefixLength] == '\0')
        return errorText();
    // The document names a schema: check it as the members have left it.
    const char *nameSpace = root.attribute("xmlns").value();
    const auto schema = m_cache ? m_cache->find(nameSpace) : nullptr;
    m_parseError = ParseError();
    pugi::xml_node offending = root;
    if (schema && schema == m_validSchema && m_validAt == m_revision) {
        // Unchanged since it passed this very schema.
        SelectRootElement();
        return QString();
    }
    if (!schema) {
        m_parseError = {ResourceNotFound,
                        QStringLiteral("The schema '%1' that the document names is not in the schema cache.\r\n")
                            .arg(FromUtf8(nameSpace)),
                        0};
    } else if (const auto violation = schema->Validate(root)) {
        m_parseError = {Xml_Parse, violation->reason, 0};
        offending = violation->node;
    }
    if (m_parseError.code == 0) {
        noteValid(schema, nameSpace);
        SelectRootElement();
        return QString();
    }
    // The line is that of the offending node in the document's own text.
    XmlWriter writer(XmlWriter::Layout::AsStored, false);
    writer.setMarker(offending);
    writer.writeDocument(m_doc);
    m_parseError.line = writer.markerLine();
    forgetSelection();
    m_doc.reset();
    noteChange(true);
    return errorText();
}

bool XmlDocClass::IsEmpty() const
{
    requireInit("IsEmpty");
    return !m_doc.document_element();
}

QString XmlDocClass::Xml(const Variant &pbFormat, const Variant &pbConvUniCode) const
{
    requireInit("Xml");
    const pugi::xml_node root = m_doc.document_element();
    if (!root)
        return QString();
    const std::optional<bool> format = flagOf(pbFormat);
    const bool escape = flagOf(pbConvUniCode).value_or(false);
    const int layout = layoutKey(format);
    WrittenTexts *kept = keptTexts();
    for (const WrittenText &written : kept ? kept->entries : std::span<const WrittenText>()) {
        if (written.doc == this && written.at == m_revision && written.writes(layout, escape))
            return written.text;
    }
    const bool indent = format.value_or(false) && root.first_child();
    XmlWriter writer(indent ? XmlWriter::Layout::Indented : XmlWriter::Layout::AsStored, escape);
    if (indent && !m_xmlDecl.isEmpty()) // Init keeps either no declaration or this one
        writer.setIndentDeclaration(XmlDeclaration);
    writer.writeDocument(m_doc);
    std::string text = writer.takeText();
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
        text.resize(text.size() - 2);
    // The forms this text is the text of: as stored it is also the text
    // of a root without children written indented, and without TABs and
    // CRs the one-line text as well.
    const bool compactAlready = text.find('\t') == std::string::npos && text.find('\r') == std::string::npos;
    unsigned layouts = 1u << layout;
    if (!indent) {
        if (layout != 1 || compactAlready)
            layouts |= (root.first_child() ? 0u : IndentedLayout) | 1u; // as stored
        if (compactAlready)
            layouts |= 2u;
    }
    const unsigned escapes = (1u << int(escape))
                             | ((escape ? !writer.referencedNonAscii() : isAscii(text)) ? 1u << int(!escape) : 0u);
    if (format == false && !compactAlready) {
        std::string compact;
        compact.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\t')
                continue;
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
                continue;
            }
            compact += text[i];
        }
        text.swap(compact);
    }
    QString written = FromUtf8(text);
    if (kept)
        kept->keep(this, m_revision, layouts, escapes, written);
    return written;
}

// ------------------------------------------------------------ schema cache

namespace {

// A schema text that compiled, as the cache files it.
struct CompiledSchemaText
{
    QString nameSpace;
    std::shared_ptr<const XdrSchema> schema;
    QString xml;
};

// Every driver loads the same built-in schemas into the caches of its
// documents, and every link of a site the same declared ones: a text that
// compiled once is filed again from here, so hundreds of objects share one
// compiled schema and one text per schema instead of a copy each. The
// compiled schemas are never changed (an edited schema is a new text).
// Bounded, for the texts that peers declare.
QHash<QString, CompiledSchemaText> &compiledSchemaTexts()
{
    static thread_local QHash<QString, CompiledSchemaText> texts;
    return texts;
}

constexpr qsizetype MaxCompiledSchemaTexts = 1000;

} // namespace

qint32 XmlDocClass::AddSchemaCache(const QString &psXmlSchema, QString *ErrDesc)
{
    requireInit("AddSchemaCache");
    if (m_cache) {
        const auto known = compiledSchemaTexts().constFind(psXmlSchema);
        if (known != compiledSchemaTexts().constEnd()) {
            try {
                m_cache->add(known->nameSpace, known->schema, known->xml);
                return 0;
            } catch (const RaisedError &error) {
                return refuseSchema(RaisedError(Xml_Parse, source("AddSchemaCache/") + error.source(),
                                                QStringLiteral("Error:") + error.description()
                                                    + QStringLiteral(" / Schema-Doc:") + psXmlSchema),
                                    ErrDesc);
            }
        }
    }
    pugi::xml_document schemaDoc;
    const QByteArray text = psXmlSchema.toUtf8();
    const std::ptrdiff_t nul = CutOffset(text.constData(), std::size_t(text.size()));
    if (nul >= 0)
        throw RaisedError(Xml_Parse, source("AddSchemaCache"),
                          NulText + QStringLiteral("In Line:") + QString::number(lineAt(text.constData(), nul)));
    const pugi::xml_parse_result result =
        schemaDoc.load_buffer(text.constData(), std::size_t(text.size()), ParseOptions, pugi::encoding_utf8);
    const pugi::xml_node root = schemaDoc.document_element();
    if (!result || !root)
        throw RaisedError(Xml_Parse, source("AddSchemaCache"),
                          QString::fromLatin1(result.description()) + QStringLiteral("\r\nIn Line:")
                              + QString::number(lineAt(text.constData(), result.offset)));
    // The schema is compiled and written by walks that recurse per level.
    if (const pugi::xml_node deep = tooDeep(schemaDoc))
        throw RaisedError(Xml_Parse, source("AddSchemaCache"),
                          tooDeepText() + QStringLiteral("In Line:")
                              + QString::number(lineAt(text.constData(), deep.offset_debug())));
    if (const pugi::xml_node stray = strayText(schemaDoc))
        throw RaisedError(Xml_Parse, source("AddSchemaCache"),
                          StrayText + QStringLiteral("In Line:")
                              + QString::number(lineAt(text.constData(), stray.offset_debug())));
    RaisedError failure(0, QString(), QString());
    const pugi::xml_attribute name = root.attribute("name");
    if (!name) {
        failure = RaisedError(Xml_Parse, source("AddSchemaCache"),
                              QStringLiteral("Error: the Schema must include a name-attribute:") + psXmlSchema);
    } else {
        try {
            if (!m_cache)
                raiseNothing("AddSchemaCache", QStringLiteral("The document has no schema cache"));
            const QString nameSpace = QLatin1String(SchemaNamespacePrefix) + FromUtf8(name.value());
            const QString xml = FromUtf8(serialise(schemaDoc, XmlWriter::Layout::AsStored, false));
            m_cache->add(nameSpace, root, xml);
            QHash<QString, CompiledSchemaText> &texts = compiledSchemaTexts();
            if (texts.size() >= MaxCompiledSchemaTexts)
                texts.clear();
            texts.insert(psXmlSchema, {nameSpace, m_cache->at(m_cache->indexOf(nameSpace)).schema, xml});
            return 0;
        } catch (const RaisedError &error) {
            failure = RaisedError(Xml_Parse, source("AddSchemaCache/") + error.source(),
                                  QStringLiteral("Error:") + error.description() + QStringLiteral(" / Schema-Doc:")
                                      + psXmlSchema);
        }
    }
    return refuseSchema(failure, ErrDesc);
}

qint32 XmlDocClass::refuseSchema(const RaisedError &failure, QString *ErrDesc)
{
    if (ErrDesc)
        *ErrDesc = failure.description();
    constexpr int OkOnlyExclamation = 48;
    UserPrompt::current().messageBox(failure.description(), OkOnlyExclamation, QStringLiteral("Qor5"));
    return failure.number();
}

void XmlDocClass::SetSchemaCache(std::shared_ptr<XmlSchemaCache> Cache)
{
    requireInit("SchemaCache");
    m_cache = std::move(Cache);
}

QString XmlDocClass::GetSchemaItemXml(qint32 piSchemaItem) const
{
    requireInit("GetSchemaItemXml");
    if (!m_cache || piSchemaItem >= m_cache->count())
        return QString();
    return m_cache->at(piSchemaItem).xml;
}

qint32 XmlDocClass::GetSchemaNum(const QString &psSchemaName) const
{
    requireInit("GetSchemaNum");
    if (psSchemaName.isEmpty() || !m_cache)
        return -1;
    return m_cache->indexOfSchema(psSchemaName);
}

QString XmlDocClass::GetSchemaName(qint32 piSchemaNum) const
{
    requireInit("GetSchemaName");
    if (!m_cache)
        raiseNothing("GetSchemaName", QStringLiteral("The document has no schema cache"));
    return m_cache->at(piSchemaNum).name();
}

QString XmlDocClass::GetSchemaNameXml(const QString &psSchemaName) const
{
    const qint32 number = GetSchemaNum(psSchemaName);
    return number < 0 ? QString() : m_cache->at(number).xml;
}

// The properties of an attribute or element declaration; found is false
// when the schema number is outside the cache (the getters give False).
std::vector<XdrSchema::Property> XmlDocClass::schemaProperties(qint32 schemaItem, const QString &attrName,
                                                               QString &elementName, bool attribute,
                                                               bool &found) const
{
    found = false;
    if (!m_initialised || !m_cache || schemaItem < 0 || schemaItem >= m_cache->count())
        return {};
    const XmlSchemaCache::Entry &entry = m_cache->at(schemaItem);
    if (elementName.isEmpty()) {
        const QString name = entry.name();
        if (name.size() < 8)
            return {};
        elementName = name.left(name.size() - 8);
    }
    found = true;
    const XdrSchema::ElementType *type = entry.schema->elementType(utf8(elementName));
    if (!type)
        return {};
    if (!attribute)
        return type->properties;
    const XdrSchema::AttributeType *decl = type->attributeType(utf8(attrName));
    return decl ? decl->properties : std::vector<XdrSchema::Property>();
}

Variant XmlDocClass::GetSchemaItemAttrModel(qint32 piSchemaItem, const QString &psAttrName, QString &psElementName,
                                            const Variant &psContentModelName) const
{
    bool found = false;
    const auto properties = schemaProperties(piSchemaItem, psAttrName, psElementName, true, found);
    if (!found)
        return Variant(false);
    const std::string wanted = utf8(psContentModelName.toString());
    for (const XdrSchema::Property &property : properties) {
        if (property.name == wanted)
            return Variant(FromUtf8(property.value));
    }
    return Variant::null();
}

Variant XmlDocClass::GetSchemaNameAttrModel(const QString &psSchemaName, const QString &psAttrName,
                                            QString &psElementName, const Variant &psContentModelName) const
{
    const qint32 number = m_initialised ? GetSchemaNum(psSchemaName) : -1;
    if (number < 0)
        return Variant(false);
    return GetSchemaItemAttrModel(number, psAttrName, psElementName, psContentModelName);
}

Variant XmlDocClass::GetSchemaItemElementModel(qint32 piSchemaItem, QString &psElementName,
                                               const Variant &psContentModelName) const
{
    bool found = false;
    const auto properties = schemaProperties(piSchemaItem, QString(), psElementName, false, found);
    if (!found)
        return Variant(false);
    const std::string wanted = utf8(psContentModelName.toString());
    for (const XdrSchema::Property &property : properties) {
        if (property.name == wanted)
            return Variant(FromUtf8(property.value));
    }
    return Variant(QString());
}

Variant XmlDocClass::GetSchemaNameElementModel(const QString &psSchemaName, QString &psElementName,
                                               const Variant &psContentModelName) const
{
    const qint32 number = m_initialised ? GetSchemaNum(psSchemaName) : -1;
    if (number < 0)
        return Variant(false);
    return GetSchemaItemElementModel(number, psElementName, psContentModelName);
}

namespace {
QString elementTypePath(const QString &elementName)
{
    return QStringLiteral("./Schema/ElementType[@name=\"%1\"]").arg(elementName);
}
} // namespace

// The schema edits work on the schema text in this document: loaded from
// the cache, changed, and put back (a rejected text has shown its message).
bool XmlDocClass::loadCachedSchema(const QString &schemaName)
{
    const QString schemaXml = GetSchemaNameXml(schemaName);
    if (!HasValue(Variant(schemaXml)))
        return false;
    LoadXml(schemaXml);
    return true;
}

void XmlDocClass::storeEditedSchema()
{
    QString scratch;
    AddSchemaCache(Xml(true, true), &scratch);
}

bool XmlDocClass::SetSchemaNameAttrModel(const QString &psSchemaName, const QString &psAttrName,
                                         const Variant &psDefaultAttrModel, const Variant &psRequiredAttrModel)
{
    if (!loadCachedSchema(psSchemaName) || !Xml(true, true).contains(psAttrName))
        return false;
    const QString element = psSchemaName.left(psSchemaName.size() - 8);
    if (!SelectItemList(elementTypePath(element) + QStringLiteral("/AttributeType[@name=\"%1\"]").arg(psAttrName)))
        return false;
    if (!psDefaultAttrModel.isNull())
        AddAttr(QStringLiteral("default"), psDefaultAttrModel);
    if (!psRequiredAttrModel.isNull())
        AddAttr(QStringLiteral("required"), psRequiredAttrModel);
    storeEditedSchema();
    return true;
}

bool XmlDocClass::SetSchemaNameElementModel(const QString &psSchemaName, const QString &psModelAttr,
                                            const QString &psContentAttr)
{
    if (!loadCachedSchema(psSchemaName))
        return false;
    const QString element = psSchemaName.left(psSchemaName.size() - 8);
    if (!SelectItemList(elementTypePath(element)))
        return false;
    if (!psModelAttr.isEmpty())
        AddAttr(QStringLiteral("model"), psModelAttr);
    if (!psContentAttr.isEmpty())
        AddAttr(QStringLiteral("content"), psContentAttr);
    storeEditedSchema();
    return true;
}

void XmlDocClass::ClearSchemaCache(const QString &psNameSpaceUri)
{
    if (!m_cache)
        return;
    if (psNameSpaceUri.isEmpty())
        m_cache->clear();
    else
        m_cache->remove(psNameSpaceUri);
}

bool XmlDocClass::AddAttrDefInSchemaXml(const QString &psAttrName, QString &psElementName,
                                        const Variant &psDefaultAttrModel, const Variant &psRequiredAttrModel)
{
    if (!SelectItemList(QStringLiteral("./Schema/ElementType")))
        return false;
    if (!HasValue(Variant(psElementName)))
        psElementName = GetAttrNameVal(QStringLiteral("name")).toString();
    const QString path = elementTypePath(psElementName);
    if (!SelectItemList(path))
        return false;
    if (SelectItemList(path + QStringLiteral("/AttributeType[@name=\"%1\"]").arg(psAttrName)))
        return false;
    AddElement(QStringLiteral("AttributeType"));
    SelectItemList(path + QStringLiteral("/*"));
    SelectLastItem();
    AddAttr(QStringLiteral("name"), psAttrName);
    if (HasValue(psDefaultAttrModel))
        AddAttr(QStringLiteral("default"), psDefaultAttrModel);
    if (HasValue(psRequiredAttrModel))
        AddAttr(QStringLiteral("required"), psRequiredAttrModel);
    SelectItemList(path);
    AddElement(QStringLiteral("attribute"));
    SelectItemList(path + QStringLiteral("/*"));
    SelectLastItem();
    AddAttr(QStringLiteral("type"), psAttrName);
    return true;
}

} // namespace qor
