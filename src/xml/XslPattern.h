// The query language of the item list: the XSL Patterns that the program
// writes. Names match as they are written in the document, prefix included;
// a predicate compares with a text constant by character code. Supported:
//   paths   "/", "//", "./", ".//", ".", "..", names, "*", "@name", "@*"
//   filters [path], [path op "text"], [path op number], and, or, not(...),
//           with op one of = != < > <= >= and "." for the node's own text
// Any other form is refused with a numbered error when it is compiled, so
// that no query silently selects nothing because it was not understood.
#pragma once

#include <pugixml.hpp>

#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace qor {

// One selected node: an element, text or other node, or an attribute
// (attr set, node its element).
struct XmlItem
{
    pugi::xml_node node;
    pugi::xml_attribute attr;

    bool isAttribute() const { return bool(attr); }
    bool operator==(const XmlItem &other) const { return node == other.node && attr == other.attr; }
};

class XslPattern
{
public:
    // Compiles a query; throws RaisedError (Xml_Parse) for a form that is
    // not supported or malformed.
    explicit XslPattern(const QString &expression);
    ~XslPattern();
    XslPattern(XslPattern &&) noexcept;
    XslPattern &operator=(XslPattern &&) noexcept;

    // The compiled form of a query, compiled once per thread and kept among
    // the recently used ones: the same few paths are asked again and again.
    static std::shared_ptr<const XslPattern> Compiled(const QString &expression);

    const QString &expression() const { return m_expression; }
    // The nodes that the query selects from the context, in document order.
    std::vector<XmlItem> select(pugi::xml_node context) const;

    struct Path;

private:
    QString m_expression;
    std::unique_ptr<Path> m_path;
};

} // namespace qor
