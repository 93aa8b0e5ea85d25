// The text of a new document written element by element by a writer that
// knows its names beforehand (checked once and kept as UTF-8) and has its
// values as program text: each value is coded as the document stores
// attribute values and escaped while it is appended, so that the document
// XmlDocClass::LoadBuilt parses from it holds exactly the values given, as
// if they had been added one by one, in one parse instead of a tree change
// per attribute.
#pragma once

#include "xml/XmlTextCoding.h"

#include <QByteArray>
#include <QStringView>

#include <string>

namespace qor {

class XmlBuiltText
{
public:
    XmlBuiltText() { m_text.reserve(1024); }

    // "<name"; the name must be one XmlDocClass::IsXmlName accepts.
    void startElement(const QByteArray &name);
    // ' name="value"', the value coded and escaped.
    void attribute(const QByteArray &name, QStringView value);
    // "/>" after the attributes of an element without content.
    void endEmptyElement() { m_text += "/>"; }
    // ">" after the attributes of an element with content, "</name>" after it.
    void endStartTag() { m_text += '>'; }
    void endElement(const QByteArray &name);

    void clear() { m_text.clear(); }
    const std::string &text() const { return m_text; }

private:
    std::string m_text;
    Utf8Buffer m_buffer;
};

} // namespace qor
