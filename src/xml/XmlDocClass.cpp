// The XML document class on the pugixml tree: its life cycle, the schema
// binding of the current item, kept nodes, and the attribute and element
// members; with the helpers that its other source files share.
#include "xml/XmlDocClass.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/ValueTests.h"
#include "xml/XmlDocClassInternal.h"
#include "xml/XmlTextCoding.h"
#include "xml/XmlWriter.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace qor {

using namespace xmldocclass;

namespace xmldocclass {

namespace {
const char *const ClassName = "XmlDocClass";
} // namespace

// Builds the source text of an error from the class and member names, so member "AddAttr" gives
// "XmlDocClass/AddAttr".
QString source(const char *member)
{
    return QStringLiteral("%1/%2").arg(QLatin1String(ClassName), QLatin1String(member));
}

// Does not return, so callers can use the handle they have just tested on the next line without an
// else branch.
[[noreturn]] void raiseNothing(const char *member, const QString &what)
{
    throw RaisedError(System_ObjNothing, source(member), what);
}

bool isEmptyOrNull(const Variant &value)
{
    return value.isEmpty() || value.isNull();
}

// Looser than the XML standard: each UTF-16 unit from 0x80 up is accepted, surrogate halves
// included. Digits, "." and "-" are refused only in first place, so "a-1" passes and "1a" fails. A
// NUL or a blank is refused anywhere, so a name that passes is not cut short when it is handed to
// the tree as a C string.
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

[[noreturn]] void raiseBadName(const char *member, const QString &name)
{
    throw RaisedError(Xml_Parse, source(member), QStringLiteral("Not a valid XML name: \"%1\"").arg(name));
}

std::string utf8(const QString &text)
{
    return text.toStdString();
}

// Returns the first element, in document order, that has MaxNestingDepth or more levels above it,
// or a null node. Top-level nodes have depth 0, so with a limit of 2 the depths 0 and 1 would pass
// and an element at depth 2 would be returned. The walk keeps its own depth instead of recursing,
// so a very deep document cannot exhaust the stack here.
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
        // Climbs to the nearest ancestor that still has a sibling to visit, lowering the depth by
        // one for each step. Arriving back at the document node means the whole tree has been
        // seen.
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

// Looks only at the direct children of the document, where XML allows no text outside the root
// element. Blank text between them is accepted, but a CDATA section counts as stray even when it
// is blank.
pugi::xml_node strayText(pugi::xml_node document)
{
    for (pugi::xml_node child = document.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_cdata || (child.type() == pugi::node_pcdata && !IsBlank(child.value())))
            return child;
    }
    return pugi::xml_node();
}

int lineAt(const char *buffer, std::ptrdiff_t offset)
{
    if (!buffer || offset < 0)
        return 0;
    return 1 + int(std::count(buffer, buffer + offset, '\n'));
}

QString tooDeepText()
{
    return QStringLiteral("Elements are nested deeper than %1 levels.\r\n").arg(MaxNestingDepth);
}

std::string serialise(pugi::xml_node node, XmlWriter::Layout layout, bool escape)
{
    XmlWriter writer(layout, escape);
    if (node.type() == pugi::node_document)
        writer.writeDocument(node);
    else
        writer.writeNode(node);
    std::string text = writer.takeText();
    // Only one closing CR LF is taken off, so a text that ends in two of them keeps the first.
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
        text.resize(text.size() - 2);
    return text;
}

// An attribute wins over the node that holds it. For an element the text of all levels is joined
// in document order, so <a>x<b>y</b>z</a> gives "xyz"; comments and processing instructions inside
// it add nothing. A node of another type gives its own value.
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

// Revisions are drawn from one counter for every document of the process, so
// a revision is never handed out twice: a document made where a destroyed one
// lived can never be taken for it by what was kept under (document, revision),
// and a replaced document never looks unchanged to a cache of the old one.
quint64 NextDocRevision()
{
    // The first number handed out is 1. Relaxed order is enough because only the uniqueness of the
    // number matters; no other data is passed between threads through it.
    static std::atomic<quint64> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace xmldocclass

namespace {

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
        // Text is compared as text and not as a number: the text "0" is content, while the number
        // 0 falls to the default branch and counts as empty.
        return value.toString().isEmpty();
    default: {
        const auto number = value.numericForm();
        return number && *number == 0;
    }
    }
}

// Climbs from the node through its parents, so it must be called while the subtree still hangs in
// the tree. Without includingSelf the climb starts at the parent, and the top node of the subtree
// does not count as lying within it.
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

void copyElement(pugi::xml_node target, pugi::xml_node element, bool withChilds)
{
    if (withChilds) {
        target.append_copy(element);
        return;
    }
    // A copy without children keeps the name and the attributes only. The element's text is lost
    // too, because the tree holds text as child nodes.
    pugi::xml_node copy = target.append_child(element.name());
    for (pugi::xml_attribute attr = element.first_attribute(); attr; attr = attr.next_attribute())
        copy.append_copy(attr);
}

// Counts from 0 and gives a null attribute for a negative number or one past the end; the callers
// turn that into an error. Each call walks from the first attribute, so a loop over all numbers
// repeats the walk every time.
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
    forgetWrittenTexts(this);
}

// Resets the object for a new, empty document. Only the text "N" switches the XML declaration off;
// any other text, the empty one included, selects the built-in declaration and is not itself used.
// A node copied by NodeClone and not yet appended survives, because it lives in a document of its
// own.
bool XmlDocClass::Init(const QString &psXmlDecl, bool pbPackEmptyAttr)
{
    noteChange(true);
    m_packEmptyAttr = pbPackEmptyAttr;
    m_xmlDecl = psXmlDecl == QLatin1String("N") ? QString() : QString::fromLatin1(XmlDeclaration);
    m_cache = std::make_shared<XmlSchemaCache>();
    // The handles go before the tree is reset, since they point into its nodes and would dangle
    // afterwards.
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

// The gate for members that work on the current item: it fails first for a document without Init
// and then for a missing item, naming the calling member as the source. The handle it returns is
// therefore never null.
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
    // The sign is tested before the cast to size_t, which would turn -1 into a huge number and
    // make it look like an ordinary index past the end.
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
    // The items go but the exists flag stays as it was, so a list that existed is afterwards an
    // empty list and not a missing one.
    m_list.items.clear();
    m_list.cursor = 0;
    // While m_keptCopy is set, the kept node belongs to that separate document and stays valid
    // when this tree is released.
    if (!m_keptCopy)
        m_kept = pugi::xml_node();
}

// Drops the handles to nodes inside a subtree that is about to be removed.
void XmlDocClass::forgetNodesWithin(pugi::xml_node subtree, bool includingSelf)
{
    // Must run before the removal: the tests below climb through parent links, which are gone once
    // the subtree has been freed.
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
    // Keeps the cursor within the shortened list: a cursor of 5 with three items left becomes 3,
    // which is just past the last one.
    m_list.cursor = std::min(m_list.cursor, int(items.size()));
}

// ------------------------------------------------------------ schema binding

void XmlDocClass::SetSchemaName(const QString &psSchemaName)
{
    // A name that the schema cache does not know is passed over without an error. A known one is
    // written as the default namespace of the current item, so there must be one; SchemaName reads
    // from the document's root element instead.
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
    // A missing attribute yields an empty C string in pugixml, not a null pointer, so the
    // comparison needs no extra test and simply fails to match the prefix.
    const char *value = root.attribute("xmlns").value();
    if (std::strncmp(value, SchemaNamespacePrefix, SchemaNamespacePrefixLength) != 0)
        return QString();
    return FromUtf8Name(value + SchemaNamespacePrefixLength);
}

// The suffix is joined to "xmlns" as it stands and must bring its own colon: ":x" gives "xmlns:x",
// and an empty suffix gives the default namespace. An empty namespace writes nothing, so an
// existing declaration cannot be cleared this way.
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

// Unlike the other counts this one does not fail before Init; without a cache the answer is 0.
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
    // The handle stays good after the move below, because moving the unique_ptr passes on the same
    // document. The assignment also frees the previous copy, to which m_kept no longer points by
    // then.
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
        // Only now may the separate document go, as append_copy has just read the node from it.
        m_keptCopy.reset();
        return;
    }
    // A node moved into itself or into one of its descendants would cut that branch off from the
    // tree, so this is tested before the move is tried.
    if (isWithin(current, m_kept, true) || !current.append_move(m_kept))
        throw RaisedError(Xml_Parse, source("NodeAppend"),
                          QStringLiteral("The kept node cannot be appended inside itself"));
}

void XmlDocClass::NodeAppend(const XmlNode &poNode)
{
    noteChange(true);
    // A null node stands for the kept node. Any other node is copied with its whole content, so
    // the caller can append the same XmlNode again.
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
    // The copy lives in a document that the returned XmlNode holds by shared pointer, so it
    // remains usable after this document is changed or destroyed.
    node.m_owner = std::make_shared<pugi::xml_document>();
    copyElement(*node.m_owner, current, pbWithChilds);
    node.m_node = node.m_owner->first_child();
    return node;
}

// Each call draws a new revision, but the structure counter moves only for changes to the nodes
// themselves. Attribute writes pass false, so that what depends on the structure alone need not
// count as outdated.
void XmlDocClass::noteChange(bool structure)
{
    m_revision = NextDocRevision();
    if (structure)
        ++m_structure;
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
        // Subtracting 1 lets a single comparison accept 1 to 0x7F: a NUL wraps round to 0xFFFF and
        // fails, and 0x80 becomes 0x7F and fails too. Each accepted character is one byte in
        // UTF-8, so at most 63 bytes are written and the closing NUL still fits.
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
    // The closing NUL at the end of the buffer is left out of the search. Without this test a name
    // such as "ab", NUL, "cd" would match the attribute "ab", because the tree compares C strings.
    if (std::memchr(utf8Name, 0, std::size_t(buffer.size() - 1)) != nullptr)
        return pugi::xml_attribute();
    return element.attribute(utf8Name);
}

// The three results differ on purpose for the caller: the empty value without a current item, null
// when the item lacks the attribute, and otherwise the decoded text, which may be empty.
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
        // The default replaces a missing attribute, not one that exists with an empty value.
        // Without a current item the value is empty rather than null, so its text form is
        // returned.
        if (value.isNull())
            return psDefault;
        return value.toString();
    } catch (const RaisedError &) {
        return psDefault;
    }
}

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

// An attribute must match the whole name and ends the walk at once. A hit in text, comments or
// other node values needs only to contain the name and lets the walk go on, so that a later
// attribute can still take precedence: for "ID", the text "IDs" gives InText until an element with
// an ID attribute turns it into AsAttribute. Element names are not compared.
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
    // A copy of the handle, not of the tree: traverse is not a const member, while m_doc is const
    // inside this method.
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
    // The name is tested before anything is added, so a bad one leaves the tree as it was.
    if (!isXmlName(psElementName))
        raiseBadName("AddElement", psElementName);
    noteElementAdded(current, psElementName);
    // An unprefixed name takes the default namespace in scope, a prefixed
    // one the namespace of its prefix: both follow from where it stands.
    pugi::xml_node element = current.append_child(utf8(psElementName).c_str());
    // The number 0 and False give an element without text, whereas the text "0" is written.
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
        // Only a new attribute needs the test, as an existing one has already matched by name. A
        // name with a NUL is never found above and is refused here.
        if (!isXmlName(name))
            raiseBadName(member, name);
        // The buffer still holds the UTF-8 name that findAttribute left there. The tree takes its
        // own copy, so the value may overwrite the buffer below.
        attr = current.append_attribute(buffer.constData());
    }
    attr.set_value(ToUtf8Into(value.toString(), true, buffer));
}

void XmlDocClass::SetAttrNameVal(const QString &psAttrName, const Variant &pvValue)
{
    requireInit("SetAttrNameVal");
    // An empty or null value leaves an existing attribute as it is and does not remove it.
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
    // The revision moves only here, after a real write; the early return and the failed lookup
    // leave it alone.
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
    // An empty name is ignored here, while SetAttrNameVal passes it on and it ends as a name
    // error.
    if (!isEmptyOrNull(pvValue) && !psAttrName.isEmpty())
        setAttribute(psAttrName, pvValue, "AddAttr");
}

// Appends without looking for the name first, which saves the search for each attribute of a
// record. The caller must know that the name is not there yet: a second one would make the element
// ill-formed, and a lookup by name would find only the first.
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

bool XmlDocClass::IsXmlName(const QString &psName)
{
    return isXmlName(psName);
}

void XmlDocClass::CheckName(const QString &psName, const char *member)
{
    if (!isXmlName(psName))
        raiseBadName(member, psName);
}

} // namespace qor
