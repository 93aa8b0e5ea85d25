// Document text written element by element.
#include "xml/XmlBuiltText.h"

namespace qor {

void XmlBuiltText::startElement(const QByteArray &name)
{
    m_text += '<';
    m_text.append(name.constData(), std::size_t(name.size()));
}

void XmlBuiltText::attribute(const QByteArray &name, QStringView value)
{
    m_text += ' ';
    m_text.append(name.constData(), std::size_t(name.size()));
    m_text += "=\"";
    // Coded, the value holds no control character: only the characters of
    // the markup need a reference.
    const char *coded = ToUtf8Into(value, true, m_buffer);
    const std::size_t size = std::size_t(m_buffer.size() - 1);
    std::size_t run = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = coded[i];
        const char *reference = c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '"' ? "&quot;" : nullptr;
        if (!reference)
            continue;
        m_text.append(coded + run, i - run);
        m_text += reference;
        run = i + 1;
    }
    m_text.append(coded + run, size - run);
    m_text += '"';
}

void XmlBuiltText::endElement(const QByteArray &name)
{
    m_text += "</";
    m_text.append(name.constData(), std::size_t(name.size()));
    m_text += '>';
}

} // namespace qor
