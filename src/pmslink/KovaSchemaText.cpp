// XDR schema texts under edit.
#include "pmslink/KovaSchemaText.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "xml/XdrSchema.h"

#include <functional>
#include <sstream>
#include <vector>

namespace qor {

namespace {

std::string utf8(const QString &text)
{
    return text.toStdString();
}

QString qs(const char *text)
{
    return QString::fromUtf8(text);
}

// An empty text counts as no number, so removeFamily with the stem "DefRef" keeps an attribute
// that is named just "DefRef".
bool isDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}

} // namespace

KovaSchemaText KovaSchemaText::create(const QString &name)
{
    KovaSchemaText schema;
    pugi::xml_node root = schema.m_doc.append_child("Schema");
    root.append_attribute("name").set_value(utf8(name).c_str());
    root.append_attribute("xmlns").set_value(XdrSchemaNamespace);
    return schema;
}

KovaSchemaText::KovaSchemaText(const QString &xml)
{
    const std::string bytes = utf8(xml);
    const pugi::xml_parse_result result = m_doc.load_buffer(bytes.data(), bytes.size());
    // The parse must succeed and also yield a Schema element, because root() and the members built
    // on it rely on that element being there.
    if (!result || !m_doc.child("Schema"))
        throw RaisedError(Xml_Parse, QStringLiteral("KovaSchemaText"),
                          QStringLiteral("Invalid schema text: ") + qs(result.description()));
}

KovaSchemaText::KovaSchemaText(const KovaSchemaText &other)
{
    // A pugi::xml_document cannot be copied by its own constructor, so the tree is cloned with
    // reset(); the two schemas share no nodes afterwards.
    m_doc.reset(other.m_doc);
}

KovaSchemaText &KovaSchemaText::operator=(const KovaSchemaText &other)
{
    // reset() clears the target before it copies, so without this test a schema assigned to itself
    // would lose its content.
    if (this != &other)
        m_doc.reset(other.m_doc);
    return *this;
}

// A pugixml node is a handle into the document, so the node that this const member returns still
// lets the non-const members change the tree.
pugi::xml_node KovaSchemaText::root() const
{
    return m_doc.child("Schema");
}

// An unknown name gives the null node. pugixml turns reads and appends on it into no-ops, so
// attributes() and items() return an empty list and addItemRef() changes nothing when the type is
// missing.
pugi::xml_node KovaSchemaText::elementType(const QString &name) const
{
    if (name.isEmpty())
        return root().child("ElementType");
    const std::string wanted = utf8(name);
    for (pugi::xml_node type : root().children("ElementType"))
        if (wanted == type.attribute("name").value())
            return type;
    return pugi::xml_node();
}

QString KovaSchemaText::name() const
{
    return qs(root().attribute("name").value());
}

void KovaSchemaText::setName(const QString &name)
{
    pugi::xml_attribute attr = root().attribute("name");
    // An existing name keeps its place among the attributes; a missing one is put first, where
    // create() writes it too.
    if (!attr)
        attr = root().prepend_attribute("name");
    attr.set_value(utf8(name).c_str());
}

QString KovaSchemaText::text() const
{
    std::ostringstream out;
    m_doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return QString::fromStdString(out.str());
}

QStringList KovaSchemaText::elementTypeNames() const
{
    QStringList names;
    for (pugi::xml_node type : root().children("ElementType"))
        names.append(qs(type.attribute("name").value()));
    return names;
}

bool KovaSchemaText::hasElementType(const QString &name) const
{
    return bool(elementType(name));
}

// There is no test for an existing type of that name: a second one would be appended, and
// elementType() would go on finding the earlier one.
void KovaSchemaText::addElementType(const QString &name, const QString &model)
{
    pugi::xml_node type = root().append_child("ElementType");
    type.append_attribute("name").set_value(utf8(name).c_str());
    if (!model.isEmpty())
        type.append_attribute("model").set_value(utf8(model).c_str());
}

void KovaSchemaText::removeElementType(const QString &name)
{
    // Looked up anew after each removal, since several element types may carry the same name.
    while (pugi::xml_node type = elementType(name))
        root().remove_child(type);
}

QStringList KovaSchemaText::attributes(const QString &type) const
{
    QStringList names;
    for (pugi::xml_node ref : elementType(type).children("attribute"))
        names.append(qs(ref.attribute("type").value()));
    return names;
}

QStringList KovaSchemaText::items(const QString &type) const
{
    QStringList names;
    for (pugi::xml_node ref : elementType(type).children("element"))
        names.append(qs(ref.attribute("type").value()));
    return names;
}

// Reads the AttributeType declarations, whereas attributes() reads the attribute references of one
// element type.
bool KovaSchemaText::declares(const QString &attr) const
{
    const std::string wanted = utf8(attr);
    for (pugi::xml_node type : root().children("ElementType"))
        for (pugi::xml_node decl : type.children("AttributeType"))
            if (wanted == decl.attribute("name").value())
                return true;
    return false;
}

bool KovaSchemaText::declare(const QString &attr, const QString &typeName, bool required)
{
    pugi::xml_node type = elementType(typeName);
    if (!type)
        return false;
    const std::string wanted = utf8(attr);
    // The search stays within this element type, so an item type and its parent may both declare
    // the same attribute.
    for (pugi::xml_node decl : type.children("AttributeType"))
        if (wanted == decl.attribute("name").value())
            return false;
    // Declaration and reference are written as a pair: declares() sees the first and attributes()
    // the second. Both go to the end, so the order of the calls becomes the attribute order.
    pugi::xml_node decl = type.append_child("AttributeType");
    decl.append_attribute("name").set_value(wanted.c_str());
    if (required)
        decl.append_attribute("required").set_value("yes");
    type.append_child("attribute").append_attribute("type").set_value(wanted.c_str());
    return true;
}

// An AttributeType is matched by its "name" and an attribute reference by its "type", so both
// halves of a pair go together. Children of another kind, such as item references, have no key and
// stay.
void KovaSchemaText::removeWhere(const std::function<bool(const QString &)> &matches, const QString &only)
{
    for (pugi::xml_node type : root().children("ElementType")) {
        if (!only.isEmpty() && utf8(only) != type.attribute("name").value())
            continue;
        // Gathered first and removed after the walk, since removing the current child would break
        // the iteration over its siblings.
        std::vector<pugi::xml_node> doomed;
        for (pugi::xml_node child : type.children()) {
            const char *key = nullptr;
            if (std::string_view(child.name()) == "AttributeType")
                key = "name";
            else if (std::string_view(child.name()) == "attribute")
                key = "type";
            if (key && matches(qs(child.attribute(key).value())))
                doomed.push_back(child);
        }
        for (pugi::xml_node child : doomed)
            type.remove_child(child);
    }
}

void KovaSchemaText::remove(const QString &attr, const QString &elementType)
{
    removeWhere([&attr](const QString &name) { return name == attr; }, elementType);
}

void KovaSchemaText::removeFamily(const QString &stem)
{
    // With the stem "Tax", Tax0 and Tax12 match, but TaxFree does not, because "Free" is not made
    // of digits.
    removeWhere([&stem](const QString &name) { return name.startsWith(stem) && isDigits(name.mid(stem.size())); });
}

void KovaSchemaText::addItemRef(const QString &typeName, const QString &itemType)
{
    // Each call appends one more reference, also when the type refers to that item already; "*"
    // allows any number of items.
    pugi::xml_node ref = elementType(typeName).append_child("element");
    ref.append_attribute("type").set_value(utf8(itemType).c_str());
    ref.append_attribute("maxOccurs").set_value("*");
}

void KovaSchemaText::removeItemRefs(const QString &itemType)
{
    const std::string wanted = utf8(itemType);
    for (pugi::xml_node type : root().children("ElementType")) {
        std::vector<pugi::xml_node> doomed;
        for (pugi::xml_node ref : type.children("element"))
            if (wanted == ref.attribute("type").value())
                doomed.push_back(ref);
        for (pugi::xml_node ref : doomed)
            type.remove_child(ref);
    }
}

void KovaSchemaText::moveElementType(const KovaSchemaText &source, const QString &name)
{
    pugi::xml_document copy; // the source may be this very schema
    if (const pugi::xml_node found = source.elementType(name))
        copy.append_copy(found);
    // Done even when the source lacks the type: it is then deleted here and nothing takes its
    // place.
    removeElementType(name);
    if (copy.first_child())
        root().append_copy(copy.first_child());
}

void KovaSchemaText::addMissingFrom(const KovaSchemaText &other)
{
    for (pugi::xml_node theirs : other.root().children("ElementType")) {
        const QString name = qs(theirs.attribute("name").value());
        pugi::xml_node mine = elementType(name);
        if (!mine) {
            mine = root().append_child("ElementType");
            mine.append_attribute("name").set_value(theirs.attribute("name").value());
        }
        for (pugi::xml_node child : theirs.children()) {
            if (child.type() != pugi::node_element)
                continue;
            const pugi::xml_attribute first = child.first_attribute();
            bool present = false;
            // Two children are the same when their element name and the value of the first
            // attribute agree. An attribute with type="RoomNum" counts as present whatever its
            // further attributes say, and a child without attributes as soon as one of its element
            // name exists.
            for (pugi::xml_node candidate : mine.children(child.name())) {
                const pugi::xml_attribute same = first ? candidate.attribute(first.name()) : pugi::xml_attribute();
                if (!first || (same && std::string_view(same.value()) == first.value())) {
                    present = true;
                    break;
                }
            }
            if (present)
                continue;
            // The added child is at once among the candidates, so a child that the other schema
            // repeats is added a single time.
            pugi::xml_node added = mine.append_child(child.name());
            if (first)
                added.append_attribute(first.name()).set_value(first.value());
        }
    }
}

QString KovaSchemaText::elementTypeXml(const QString &name) const
{
    const pugi::xml_node type = elementType(name);
    if (!type)
        return QString();
    std::ostringstream out;
    type.print(out, "", pugi::format_raw);
    return QString::fromStdString(out.str());
}

void KovaSchemaText::appendElementTypeXml(const QString &xml)
{
    pugi::xml_document part;
    const std::string bytes = utf8(xml);
    // A text that does not parse, or that holds no node, leaves the schema as it is and raises
    // nothing.
    if (part.load_buffer(bytes.data(), bytes.size()) && part.first_child())
        root().append_copy(part.first_child());
}

} // namespace qor
