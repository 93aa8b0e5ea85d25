// One XDR schema compiled for validation: its element types with their
// models, contents, attribute declarations and child elements. A schema is
// compiled once when it is added to a cache; every document that names it
// is then checked against the compiled form while it is loaded.
//
// What validation holds a document to:
// - the root element must be declared by an ElementType of its name;
// - a "closed" model admits only the declared attributes (namespace
//   declarations aside) and child elements; an "open" one (the default)
//   admits others and leaves them unchecked;
// - an attribute declared required ("yes", on the AttributeType or on the
//   attribute element) must be present; an absent attribute with a default
//   is filled in with it;
// - content "textOnly", "eltOnly", "empty" or "mixed" (the default);
// - child occurrences: minOccurs/maxOccurs ("*" unbounded) as written; not
//   written, eltOnly content takes one each and other content any number.
#pragma once

#include <pugixml.hpp>

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qor {

// The namespace of XDR schema documents.
inline constexpr char XdrSchemaNamespace[] = "urn:schemas-microsoft-com:xml-data";

class XdrSchema
{
public:
    // An attribute of a declaration element as written ("name", "model",
    // "required", "default", ...).
    struct Property
    {
        std::string name;
        std::string value;
    };

    struct AttributeType
    {
        std::string name;
        bool required = false;
        std::optional<std::string> defaultValue;
        std::vector<Property> properties;
    };

    // An attribute that an element type admits, its declaration resolved.
    struct AttributeUse
    {
        std::string name;
        bool required = false;
        std::optional<std::string> defaultValue;
    };

    enum class Content { Mixed, TextOnly, EltOnly, Empty };

    struct ElementRef
    {
        std::string type;
        int minOccurs = 0;
        int maxOccurs = -1; // -1: unbounded
    };

    struct ElementType
    {
        std::string name;
        bool closed = false;
        Content content = Content::Mixed;
        std::vector<Property> properties;
        std::vector<AttributeType> attributeTypes; // declared inside
        std::vector<AttributeUse> attributes;
        std::vector<ElementRef> elements;

        const AttributeType *attributeType(std::string_view name) const;
        const AttributeUse *attribute(std::string_view name) const;
        // The number of the admitted attribute in attributes, -1 for none.
        int attributeIndex(std::string_view name) const;

    private:
        friend class XdrSchema;
        struct Hash
        {
            using is_transparent = void;
            std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
        };
        std::unordered_map<std::string, int, Hash, std::equal_to<>> m_attributeIndex;
        const ElementRef *element(std::string_view type) const;
    };

    struct Violation
    {
        QString reason;
        pugi::xml_node node;
    };

    // Compiles the schema whose root element is given; throws RaisedError
    // (Xml_Parse, source "XdrSchema/Compile") for a text that is no XDR
    // schema or uses a construct that is not supported.
    static std::shared_ptr<const XdrSchema> Compile(pugi::xml_node schemaElement);

    const std::string &name() const { return m_name; }
    // The element types in the order of the schema text.
    const std::vector<ElementType> &elementTypes() const { return m_elementTypes; }
    const ElementType *elementType(std::string_view name) const;

    // Checks the tree below and including root, filling in defaults.
    std::optional<Violation> Validate(pugi::xml_node root) const;
    // Validate, telling whether a default was filled in (the tree changed).
    std::optional<Violation> Validate(pugi::xml_node root, bool &filledDefaults) const;

private:
    std::optional<Violation> validateElement(pugi::xml_node element, const ElementType &type,
                                             std::string_view nameSpace, bool &filledDefaults) const;

    std::string m_name;
    std::vector<ElementType> m_elementTypes;
    std::vector<AttributeType> m_attributeTypes; // declared at schema level
};

// The namespace name that applies to an element (its prefix resolved
// through the declarations of it and its ancestors); empty for none.
std::string_view NamespaceOf(pugi::xml_node element);
// The part of a qualified name after its prefix.
const char *LocalName(const char *qualifiedName);

} // namespace qor
