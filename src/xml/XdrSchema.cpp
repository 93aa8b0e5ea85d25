// Compilation of XDR schemas and validation of documents against them.
#include "xml/XdrSchema.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "xml/XmlTextCoding.h"

#include <QVarLengthArray>

#include <cstring>

namespace qor {

// Compiles an XDR schema element into lists of element and attribute types, then checks documents
// against them. Compile resolves each attribute reference and makes sure that each referenced
// element type exists, which validation relies on when it looks the types up again. Validate walks
// the document depth first from the root, stops at the first violation and returns it with the
// node concerned. It also writes missing default attributes into the document. Names are compared
// without their prefix, and namespaces are found through the declarations in scope.
const char *LocalName(const char *qualifiedName)
{
    const char *colon = std::strchr(qualifiedName, ':');
    return colon ? colon + 1 : qualifiedName;
}

// Climbs from the element towards the root and takes the first declaration of its prefix, so an
// inner declaration hides an outer one. The result is a view into the document's own text, valid
// only while that attribute value is unchanged. It is empty when nothing is declared.
std::string_view NamespaceOf(pugi::xml_node element)
{
    const char *name = element.name();
    const char *colon = std::strchr(name, ':');
    char declaration[64] = "xmlns";
    // Declared outside the branch because wanted may point into it during the whole search.
    std::string longDeclaration;
    const char *wanted = declaration;
    if (colon) {
        const std::size_t prefixLength = std::size_t(colon - name);
        // The 7 extra bytes are "xmlns:" and the closing zero: a prefix of 57 characters just
        // fills the 64-byte buffer, and one of 58 takes the string instead. Usual prefixes thus
        // need no allocation.
        if (prefixLength + 7 <= sizeof declaration) {
            declaration[5] = ':';
            std::memcpy(declaration + 6, name, prefixLength);
            declaration[6 + prefixLength] = '\0';
        } else {
            longDeclaration = std::string("xmlns:") + std::string(name, prefixLength);
            wanted = longDeclaration.c_str();
        }
    }
    // The type test ends the climb at the document node above the root element.
    for (pugi::xml_node node = element; node && node.type() == pugi::node_element; node = node.parent()) {
        if (const pugi::xml_attribute attr = node.attribute(wanted))
            return attr.value();
    }
    return {};
}

namespace {

[[noreturn]] void reject(const QString &what)
{
    throw RaisedError(Xml_Parse, QStringLiteral("XdrSchema/Compile"), what);
}

QString text(std::string_view utf8)
{
    return FromUtf8(utf8);
}

// The cheap name comparison comes first, so the climb for the namespace runs only for elements
// that could match. The prefix itself does not matter.
bool isXdr(pugi::xml_node element, const char *localName)
{
    return std::strcmp(LocalName(element.name()), localName) == 0 && NamespaceOf(element) == XdrSchemaNamespace;
}

// Keeps every attribute of the declaration in document order, also those the compiler gives no
// meaning.
std::vector<XdrSchema::Property> propertiesOf(pugi::xml_node element)
{
    std::vector<XdrSchema::Property> properties;
    for (pugi::xml_attribute attr = element.first_attribute(); attr; attr = attr.next_attribute())
        properties.push_back({attr.name(), attr.value()});
    return properties;
}

// An attribute that is there but empty is refused like a missing one.
std::string requiredName(pugi::xml_node element, const char *attribute)
{
    const pugi::xml_attribute attr = element.attribute(attribute);
    if (!attr || !*attr.value())
        reject(QStringLiteral("The element %1 of the schema lacks its attribute \"%2\".")
                   .arg(text(element.name()), QLatin1String(attribute)));
    return attr.value();
}

// The fallback serves only a missing attribute; any other spelling, such as "Yes" or an empty
// value, rejects the schema.
bool yesNo(pugi::xml_node element, const char *attribute, bool fallback)
{
    const pugi::xml_attribute attr = element.attribute(attribute);
    if (!attr)
        return fallback;
    if (std::strcmp(attr.value(), "yes") == 0)
        return true;
    if (std::strcmp(attr.value(), "no") == 0)
        return false;
    reject(QStringLiteral("The value \"%1\" of \"%2\" must be \"yes\" or \"no\".")
               .arg(text(attr.value()), QLatin1String(attribute)));
}

XdrSchema::AttributeType compileAttributeType(pugi::xml_node element)
{
    XdrSchema::AttributeType type;
    type.name = requiredName(element, "name");
    type.required = yesNo(element, "required", false);
    // default="" sets an empty default, which is not the same as having none: validation then adds
    // the attribute with an empty value.
    if (const pugi::xml_attribute def = element.attribute("default"))
        type.defaultValue = std::string(def.value());
    type.properties = propertiesOf(element);
    return type;
}

// Returns -1 for "*", which validation takes as no upper limit.
int occurs(pugi::xml_node element, const char *attribute, int fallback)
{
    const pugi::xml_attribute attr = element.attribute(attribute);
    if (!attr)
        return fallback;
    const std::string value = attr.value();
    if (value == "*")
        return -1;
    bool ok = !value.empty();
    int number = 0;
    for (char c : value) {
        // The size test comes before the multiplication: at most 100000000 is multiplied by ten,
        // so the result stays within 1000000009 and an int cannot overflow. Signs and blanks are
        // refused as no digits.
        if (c < '0' || c > '9' || number > 100000000) {
            ok = false;
            break;
        }
        number = number * 10 + (c - '0');
    }
    if (!ok)
        reject(QStringLiteral("The value \"%1\" of \"%2\" is no number of occurrences.")
                   .arg(text(value), QLatin1String(attribute)));
    return number;
}

} // namespace

// The pointer leads into the vector, so it holds only until another attribute type is added.
const XdrSchema::AttributeType *XdrSchema::ElementType::attributeType(std::string_view name) const
{
    for (const AttributeType &type : attributeTypes) {
        if (type.name == name)
            return &type;
    }
    return nullptr;
}

// Gives the position in attributes, or -1. Validation uses this position to mark what it has
// found.
int XdrSchema::ElementType::attributeIndex(std::string_view name) const
{
    const auto it = m_attributeIndex.find(name);
    return it == m_attributeIndex.end() ? -1 : it->second;
}

const XdrSchema::AttributeUse *XdrSchema::ElementType::attribute(std::string_view name) const
{
    const int index = attributeIndex(name);
    return index < 0 ? nullptr : &attributes[std::size_t(index)];
}

const XdrSchema::ElementRef *XdrSchema::ElementType::element(std::string_view type) const
{
    for (const ElementRef &ref : elements) {
        if (ref.type == type)
            return &ref;
    }
    return nullptr;
}

const XdrSchema::ElementType *XdrSchema::elementType(std::string_view name) const
{
    for (const ElementType &type : m_elementTypes) {
        if (type.name == name)
            return &type;
    }
    return nullptr;
}

// Works in three passes: global attribute types, element types, then the references between
// element types. A fault raises Xml_Parse and the half-built schema is dropped, so callers get a
// complete schema or none.
std::shared_ptr<const XdrSchema> XdrSchema::Compile(pugi::xml_node schemaElement)
{
    if (!isXdr(schemaElement, "Schema"))
        reject(QStringLiteral("The root element of a schema must be Schema in the namespace %1.")
                   .arg(QLatin1String(XdrSchemaNamespace)));
    auto schema = std::make_shared<XdrSchema>();
    schema->m_name = schemaElement.attribute("name").value();

    // Read ahead of the element types, so that one of them may use a global attribute type
    // declared further down.
    for (pugi::xml_node child = schemaElement.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        if (isXdr(child, "AttributeType"))
            schema->m_attributeTypes.push_back(compileAttributeType(child));
    }

    for (pugi::xml_node child = schemaElement.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element || !isXdr(child, "ElementType"))
            continue;
        ElementType type;
        type.name = requiredName(child, "name");
        type.properties = propertiesOf(child);
        // A missing model counts as open and a missing content as mixed, the least strict choices.
        const std::string model = child.attribute("model").as_string("open");
        if (model == "closed")
            type.closed = true;
        else if (model != "open")
            reject(QStringLiteral("The model \"%1\" of the element type %2 is neither open nor closed.")
                       .arg(text(model), text(type.name)));
        const std::string content = child.attribute("content").as_string("mixed");
        if (content == "textOnly")
            type.content = Content::TextOnly;
        else if (content == "eltOnly")
            type.content = Content::EltOnly;
        else if (content == "empty")
            type.content = Content::Empty;
        else if (content != "mixed")
            reject(QStringLiteral("The content \"%1\" of the element type %2 is not known.")
                       .arg(text(content), text(type.name)));

        for (pugi::xml_node part = child.first_child(); part; part = part.next_sibling()) {
            if (part.type() != pugi::node_element)
                continue;
            if (isXdr(part, "AttributeType")) {
                type.attributeTypes.push_back(compileAttributeType(part));
            } else if (isXdr(part, "attribute")) {
                const std::string ref = requiredName(part, "type");
                // The element type's own declarations read so far come first and hide a global one
                // of the same name. The pointer leads into a vector that may grow, so its values
                // are copied below before the next part is read.
                const AttributeType *decl = type.attributeType(ref);
                if (!decl) {
                    for (const AttributeType &global : schema->m_attributeTypes) {
                        if (global.name == ref)
                            decl = &global;
                    }
                }
                if (!decl)
                    reject(QStringLiteral("The attribute type %1 used in the element type %2 is not declared.")
                               .arg(text(ref), text(type.name)));
                // The use starts from the declaration, and its own "required" and "default"
                // override that: a type that is required can be made optional here with
                // required="no".
                AttributeUse use{decl->name, yesNo(part, "required", decl->required), decl->defaultValue};
                if (const pugi::xml_attribute def = part.attribute("default"))
                    use.defaultValue = std::string(def.value());
                type.attributes.push_back(std::move(use));
            } else if (isXdr(part, "element")) {
                // Without counts in the schema, eltOnly content asks for exactly one element (1
                // and 1), while other content admits any number (0 and -1). The content is
                // therefore settled before the parts are read.
                const bool counted = type.content == Content::EltOnly;
                ElementRef ref;
                ref.type = requiredName(part, "type");
                ref.minOccurs = occurs(part, "minOccurs", counted ? 1 : 0);
                ref.maxOccurs = occurs(part, "maxOccurs", counted ? 1 : -1);
                type.elements.push_back(std::move(ref));
            } else if (isXdr(part, "group")) {
                // Refused outright, since skipping a group would silently lose the rules inside
                // it.
                reject(QStringLiteral("Groups (element type %1) are not supported.").arg(text(type.name)));
            }
            // description, datatype and foreign elements carry nothing to check
        }
        // Declared attribute types that no attribute element names are
        // admitted as well, with what their declaration says.
        for (const AttributeType &decl : type.attributeTypes) {
            bool referenced = false;
            for (const AttributeUse &use : type.attributes)
                referenced = referenced || use.name == decl.name;
            if (!referenced)
                type.attributes.push_back({decl.name, decl.required, decl.defaultValue});
        }
        // Built only once the list is complete. It stores positions and not pointers, so it stays
        // right when the type is moved into the schema below.
        for (std::size_t i = 0; i < type.attributes.size(); ++i)
            type.m_attributeIndex.emplace(type.attributes[i].name, int(i));
        schema->m_elementTypes.push_back(std::move(type));
    }

    // Runs after all element types are known, because a type may refer to itself or to one
    // declared later. validateElement dereferences the lookup of such a reference without a test
    // and depends on this check.
    for (const ElementType &type : schema->m_elementTypes) {
        for (const ElementRef &ref : type.elements) {
            if (!schema->elementType(ref.type))
                reject(QStringLiteral("The element type %1 used in the element type %2 is not declared.")
                           .arg(text(ref.type), text(type.name)));
        }
    }
    return schema;
}

// Drops only the flag; missing defaults are still written into the document.
std::optional<XdrSchema::Violation> XdrSchema::Validate(pugi::xml_node root) const
{
    bool filledDefaults = false;
    return Validate(root, filledDefaults);
}

// The root may be any declared element type, not a particular one. Its namespace becomes the one
// that child elements must share to count as the schema's own. filledDefaults is only ever set to
// true, so the caller must start it at false.
std::optional<XdrSchema::Violation> XdrSchema::Validate(pugi::xml_node root, bool &filledDefaults) const
{
    const ElementType *type = elementType(LocalName(root.name()));
    if (!type)
        return Violation{QStringLiteral("The element '%1' is not declared in the schema '%2'.\r\n")
                             .arg(text(root.name()), text(m_name)),
                         root};
    // The view stays valid: filling in defaults only adds attributes.
    return validateElement(root, *type, NamespaceOf(root), filledDefaults);
}

namespace {
bool isNamespaceDeclaration(const char *name)
{
    // Matches "xmlns" and "xmlns:p" but not "xmlnsx"; the first letter is tested alone to pass
    // over most names quickly.
    return name[0] == 'x' && std::strncmp(name, "xmlns", 5) == 0 && (name[5] == '\0' || name[5] == ':');
}
} // namespace

// Checks attributes, then children with their subtrees, then the minimum counts. The first
// violation ends the whole walk, and defaults filled in before it stay in the document.
std::optional<XdrSchema::Violation> XdrSchema::validateElement(pugi::xml_node element, const ElementType &type,
                                                                std::string_view nameSpace,
                                                                bool &filledDefaults) const
{
    // One pass over the element's attributes marks the admitted ones; the
    // declarations left unmarked are then checked for required and default.
    QVarLengthArray<bool, 64> present(type.attributes.size(), false);
    std::size_t expected = 0; // documents mostly follow the declaration order
    for (pugi::xml_attribute attr = element.first_attribute(); attr; attr = attr.next_attribute()) {
        const char *name = attr.name();
        // Declarations are no attributes to the schema, so even a closed model admits them.
        if (isNamespaceDeclaration(name))
            continue;
        int index = -1;
        // Tries the expected place before the index. With a, b, c declared and a, c present, a
        // matches place 0, c fails at place 1 and is found by the index at 2.
        if (expected < type.attributes.size() && std::strcmp(type.attributes[expected].name.c_str(), name) == 0)
            index = int(expected);
        else
            index = type.attributeIndex(name);
        // An undeclared attribute gives -1 and so sets the expected place back to 0.
        expected = std::size_t(index + 1);
        if (index >= 0)
            present[std::size_t(index)] = true;
        else if (type.closed)
            return Violation{QStringLiteral("The attribute '%1' of the element '%2' is not declared in the schema "
                                            "'%3', whose model of the element is closed.\r\n")
                                 .arg(text(attr.name()), text(element.name()), text(m_name)),
                             element};
    }
    // Defaults are appended only after the pass above, which therefore sees just the attributes
    // the document brought. An attribute present with an empty value counts as present and gets no
    // default.
    for (std::size_t i = 0; i < type.attributes.size(); ++i) {
        if (present[i])
            continue;
        const AttributeUse &use = type.attributes[i];
        // Tested before the default, so a required attribute is reported as missing even when a
        // default is declared for it.
        if (use.required)
            return Violation{QStringLiteral("The required attribute '%1' is missing from the element '%2'.\r\n")
                                 .arg(text(use.name), text(element.name())),
                             element};
        if (use.defaultValue) {
            element.append_attribute(use.name.c_str()).set_value(use.defaultValue->c_str());
            filledDefaults = true;
        }
    }

    // One counter for each entry of type.elements, at the same position.
    QVarLengthArray<int, 16> counts(type.elements.size(), 0);
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        const pugi::xml_node_type kind = child.type();
        if (kind == pugi::node_pcdata || kind == pugi::node_cdata) {
            // Blank text, such as the indentation between elements, passes in either case.
            if ((type.content == Content::EltOnly || type.content == Content::Empty) && !IsBlank(child.value()))
                return Violation{QStringLiteral("The element '%1' may not hold text.\r\n").arg(text(element.name())), element};
            continue;
        }
        // Comments and processing instructions are skipped, so they are allowed even in an empty
        // element.
        if (kind != pugi::node_element)
            continue;
        if (type.content == Content::Empty)
            return Violation{QStringLiteral("The element '%1' must be empty.\r\n").arg(text(element.name())), child};
        const char *local = LocalName(child.name());
        const bool ownNamespace = NamespaceOf(child) == nameSpace;
        // A child of another namespace finds no reference, even if its local name is declared.
        const ElementRef *ref = ownNamespace ? type.element(local) : nullptr;
        if (!ref) {
            if (type.closed || type.content == Content::TextOnly)
                return Violation{QStringLiteral("The element '%1' is not allowed inside the element '%2'.\r\n")
                                     .arg(text(child.name()), text(element.name())),
                                 child};
            // An open model: an element of the schema is still checked.
            if (const ElementType *childType = ownNamespace ? elementType(local) : nullptr) {
                if (auto violation = validateElement(child, *childType, nameSpace, filledDefaults))
                    return violation;
            }
            // Under an open model a foreign or undeclared child is accepted with its whole subtree
            // unchecked.
            continue;
        }
        // The reference points into type.elements, so its distance from the start is the index of
        // its counter.
        int &count = counts[std::size_t(ref - type.elements.data())];
        ++count;
        // With maxOccurs 1 the second such child raises the count to 2 and is itself the node
        // reported; -1 skips the test.
        if (ref->maxOccurs >= 0 && count > ref->maxOccurs)
            return Violation{QStringLiteral("The element '%1' may occur at most %2 time(s) inside the element '%3'.\r\n")
                                 .arg(text(child.name()))
                                 .arg(ref->maxOccurs)
                                 .arg(text(element.name())),
                             child};
        if (auto violation = validateElement(child, *elementType(ref->type), nameSpace, filledDefaults))
            return violation;
    }
    // Minimums can be judged only after the last child. With minOccurs 2 and one child found, 1 <
    // 2 is reported on the parent, as there is no child to point at. The order of the children is
    // not checked.
    for (std::size_t i = 0; i < type.elements.size(); ++i) {
        if (counts[i] < type.elements[i].minOccurs)
            return Violation{QStringLiteral("The element '%1' must hold at least %2 element(s) '%3'.\r\n")
                                 .arg(text(element.name()))
                                 .arg(type.elements[i].minOccurs)
                                 .arg(text(type.elements[i].type)),
                             element};
    }
    return std::nullopt;
}

} // namespace qor
