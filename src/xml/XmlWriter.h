// Writes a document tree as text: either as it stands (each top-level node
// on a line of its own) or indented (CR LF line breaks, one TAB per level),
// optionally with every character above 127 as a character reference.
// The indented form copies elements that hold text or child elements with
// all their content; an element with neither is written empty with its
// attributes. The tree itself is never changed.
#pragma once

#include <pugixml.hpp>

#include <string>

namespace qor {

class XmlWriter
{
public:
    enum class Layout { AsStored, Indented };

    XmlWriter(Layout layout, bool escapeNonAscii);

    // The XML declaration written in front of an indented document; empty
    // for none. (A stored document writes its own declaration node.)
    void setIndentDeclaration(std::string declaration) { m_indentDeclaration = std::move(declaration); }
    // Indented: write the document's own declaration node as well (files).
    void setKeepDeclarationNode(bool keep) { m_keepDeclarationNode = keep; }
    // The writer notes the line (from 1) on which this node starts.
    void setMarker(pugi::xml_node node) { m_marker = node; }
    int markerLine() const { return m_markerLine; }

    // The whole document; the text ends with CR LF after the last node.
    void writeDocument(pugi::xml_node document);
    // One node and its content, as it stands.
    void writeNode(pugi::xml_node node);

    // Whether a character beyond ASCII was written as a reference (or a
    // CDATA section as escaped text for it): when not, the text is the one
    // a writer without that escaping writes.
    bool referencedNonAscii() const { return m_referencedNonAscii; }

    const std::string &text() const { return m_out; }
    std::string takeText() { return std::move(m_out); }

private:
    enum class Context { Text, Attribute };

    void writeAsStored(pugi::xml_node node);
    void writeIndented(pugi::xml_node node, int level);
    void writeStartTag(pugi::xml_node element);
    void writeDeclarationNode(pugi::xml_node declaration);
    void writeEscaped(const char *text, Context context);
    void writeCharacters(const char *text);
    void writeRaw(const char *text);
    void notePosition(pugi::xml_node node);

    Layout m_layout;
    bool m_escapeNonAscii;
    std::string m_indentDeclaration;
    bool m_keepDeclarationNode = false;
    pugi::xml_node m_marker;
    int m_markerLine = 0;
    bool m_referencedNonAscii = false;
    std::string m_out;
};

// Whether an element holds text or child elements (the indented form copies
// its content) or neither (it is written empty).
bool HasTextOrElements(pugi::xml_node element);

} // namespace qor
