// Serialisation of document trees.
#include "xml/XmlWriter.h"

#include "xml/XmlTextCoding.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace qor {

namespace {
const char *const LineBreak = "\r\n";

// What a byte of text needs when it is written: 1 a reference (control
// characters and the markup), 2 a reference when every character beyond
// ASCII is written as one, 0 nothing; 4 marks the NUL that ends the text.
constexpr unsigned char EndOfText = 4;
constexpr std::array<unsigned char, 256> EscapeClasses = [] {
    std::array<unsigned char, 256> classes{};
    classes[0] = EndOfText;
    for (int c = 1; c < 0x20; ++c)
        classes[std::size_t(c)] = 1;
    for (const char c : {'&', '<', '>', '"'})
        classes[std::size_t(static_cast<unsigned char>(c))] = 1;
    for (int c = 0x80; c < 0x100; ++c)
        classes[std::size_t(c)] = 2;
    return classes;
}();
} // namespace

bool HasTextOrElements(pugi::xml_node element)
{
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        switch (child.type()) {
        case pugi::node_element:
            return true;
        case pugi::node_pcdata:
        case pugi::node_cdata:
            if (*child.value())
                return true;
            break;
        default:
            break;
        }
    }
    return false;
}

XmlWriter::XmlWriter(Layout layout, bool escapeNonAscii)
    : m_layout(layout), m_escapeNonAscii(escapeNonAscii)
{
    m_out.reserve(512);
}

void XmlWriter::writeDocument(pugi::xml_node document)
{
    if (m_layout == Layout::Indented && !m_indentDeclaration.empty()) {
        writeRaw(m_indentDeclaration.c_str());
        writeRaw(LineBreak);
    }
    for (pugi::xml_node child = document.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_declaration) {
            if (m_layout == Layout::Indented && !m_keepDeclarationNode)
                continue;
            writeDeclarationNode(child);
        } else if (m_layout == Layout::Indented) {
            writeIndented(child, 0);
        } else {
            writeAsStored(child);
        }
        writeRaw(LineBreak);
    }
}

void XmlWriter::writeNode(pugi::xml_node node)
{
    writeAsStored(node);
}

void XmlWriter::notePosition(pugi::xml_node node)
{
    if (m_marker && node == m_marker && m_markerLine == 0)
        m_markerLine = 1 + int(std::count(m_out.begin(), m_out.end(), '\n'));
}

void XmlWriter::writeRaw(const char *text)
{
    m_out += text;
}

void XmlWriter::writeDeclarationNode(pugi::xml_node declaration)
{
    // The encoding is left out: the text is handed on as characters, and a
    // file is written in UTF-8, the default of a declaration without one.
    m_out += "<?xml";
    for (pugi::xml_attribute attr = declaration.first_attribute(); attr; attr = attr.next_attribute()) {
        if (std::strcmp(attr.name(), "encoding") == 0)
            continue;
        m_out += ' ';
        m_out += attr.name();
        m_out += "=\"";
        writeEscaped(attr.value(), Context::Attribute);
        m_out += '"';
    }
    m_out += "?>";
}

void XmlWriter::writeEscaped(const char *text, Context context)
{
    // Most values need nothing: one pass to the end, one copy.
    const unsigned char stops = (m_escapeNonAscii ? 3 : 1) | EndOfText;
    std::size_t pos = 0;
    while (!(EscapeClasses[static_cast<unsigned char>(text[pos])] & stops))
        ++pos;
    if (text[pos] == '\0') {
        m_out.append(text, pos);
        return;
    }
    const std::string_view view(text, pos + std::strlen(text + pos));
    pos = 0;
    while (pos < view.size()) {
        // Runs of characters that need nothing are copied at once.
        const std::size_t start = pos;
        while (pos < view.size() && !(EscapeClasses[static_cast<unsigned char>(view[pos])] & stops))
            ++pos;
        m_out.append(view.data() + start, pos - start);
        if (pos == view.size())
            break;
        const unsigned char c = static_cast<unsigned char>(view[pos]);
        if (c >= 0x80) {
            m_referencedNonAscii = true;
            AppendCharReference(m_out, NextCodePoint(view, pos));
            continue;
        }
        ++pos;
        switch (c) {
        case '&':
            m_out += "&amp;";
            break;
        case '<':
            m_out += "&lt;";
            break;
        case '>':
            if (context == Context::Text)
                m_out += "&gt;";
            else
                m_out += '>';
            break;
        case '"':
            if (context == Context::Attribute)
                m_out += "&quot;";
            else
                m_out += '"';
            break;
        case '\r':
            // A parse turns a CR in text into a line feed: only the
            // reference brings it back.
            AppendCharReference(m_out, c);
            break;
        case '\n':
        case '\t':
            // Kept as references in attribute values, so that a parse keeps
            // them instead of turning them into blanks.
            if (context == Context::Attribute)
                AppendCharReference(m_out, c);
            else
                m_out += char(c);
            break;
        default:
            AppendCharReference(m_out, c);
            break;
        }
    }
}

void XmlWriter::writeCharacters(const char *text)
{
    // Comments and processing instructions know no entities: only the
    // characters beyond ASCII are referenced, so that the text stays ASCII.
    const std::string_view view(text);
    std::size_t pos = 0;
    while (pos < view.size()) {
        if (m_escapeNonAscii && static_cast<unsigned char>(view[pos]) >= 0x80) {
            m_referencedNonAscii = true;
            AppendCharReference(m_out, NextCodePoint(view, pos));
        }
        else
            m_out += view[pos++];
    }
}

void XmlWriter::writeStartTag(pugi::xml_node element)
{
    m_out += '<';
    m_out += element.name();
    for (pugi::xml_attribute attr = element.first_attribute(); attr; attr = attr.next_attribute()) {
        m_out += ' ';
        m_out += attr.name();
        m_out += '=';
        m_out += '"';
        writeEscaped(attr.value(), Context::Attribute);
        m_out += '"';
    }
}

void XmlWriter::writeAsStored(pugi::xml_node node)
{
    notePosition(node);
    switch (node.type()) {
    case pugi::node_element:
        writeStartTag(node);
        if (!node.first_child()) {
            m_out += "/>";
            return;
        }
        m_out += '>';
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
            writeAsStored(child);
        m_out += "</";
        m_out += node.name();
        m_out += '>';
        break;
    case pugi::node_pcdata:
        writeEscaped(node.value(), Context::Text);
        break;
    case pugi::node_cdata: {
        // References mean nothing inside a CDATA section: with escaping on,
        // text beyond ASCII is written as ordinary escaped text instead.
        const char *value = node.value();
        bool ascii = true;
        for (const char *p = value; *p; ++p)
            ascii = ascii && static_cast<unsigned char>(*p) < 0x80;
        if (m_escapeNonAscii && !ascii) {
            m_referencedNonAscii = true;
            writeEscaped(value, Context::Text);
        } else {
            m_out += "<![CDATA[";
            m_out += value;
            m_out += "]]>";
        }
        break;
    }
    case pugi::node_comment:
        m_out += "<!--";
        writeCharacters(node.value());
        m_out += "-->";
        break;
    case pugi::node_pi:
        m_out += "<?";
        m_out += node.name();
        if (*node.value()) {
            m_out += ' ';
            writeCharacters(node.value());
        }
        m_out += "?>";
        break;
    case pugi::node_declaration:
        writeDeclarationNode(node);
        break;
    case pugi::node_document:
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
            writeAsStored(child);
        break;
    default:
        break;
    }
}

void XmlWriter::writeIndented(pugi::xml_node node, int level)
{
    if (node.type() != pugi::node_element) {
        m_out.append(std::size_t(level), '\t');
        writeAsStored(node);
        return;
    }
    m_out.append(std::size_t(level), '\t');
    if (!HasTextOrElements(node)) {
        notePosition(node);
        writeStartTag(node);
        m_out += "/>";
        return;
    }
    bool elementsOnly = true;
    for (pugi::xml_node child = node.first_child(); child && elementsOnly; child = child.next_sibling()) {
        if ((child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) && !IsBlank(child.value()))
            elementsOnly = false;
    }
    if (!elementsOnly) {
        // Text or mixed content: white space added inside would change it.
        writeAsStored(node);
        return;
    }
    notePosition(node);
    writeStartTag(node);
    m_out += '>';
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            continue;
        m_out += LineBreak;
        writeIndented(child, level + 1);
    }
    m_out += LineBreak;
    m_out.append(std::size_t(level), '\t');
    m_out += "</";
    m_out += node.name();
    m_out += '>';
}

} // namespace qor
