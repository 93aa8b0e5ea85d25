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
    const char *end = coded + size;
    const char *run = coded;
    for (const char *p = coded; p != end; ++p) {
        const char c = *p;
        if (c != '&' && c != '<' && c != '"')
            continue;
        m_text.append(run, std::size_t(p - run));
        m_text += c == '&' ? "&amp;" : c == '<' ? "&lt;" : "&quot;";
        run = p + 1;
    }
    m_text.append(run, std::size_t(end - run));
    m_text += '"';
}

void XmlBuiltText::endElement(const QByteArray &name)
{
    m_text += "</";
    m_text.append(name.constData(), std::size_t(name.size()));
    m_text += '>';
}

} // namespace qor
