// Document text written element by element.
#include "xml/XmlBuiltText.h"

#include <cstring>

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
    // A value of printable ASCII (most are) is written as it is read, with
    // the characters of the markup as references.
    const std::size_t start = m_text.size();
    const char16_t *in = value.utf16();
    const qsizetype length = value.size();
    qsizetype i = 0;
    while (i < length) {
        // A run of characters that stand as they are, copied at once.
        qsizetype end = i;
        while (end < length && in[end] >= 0x20 && in[end] < 0x80 && in[end] != '&' && in[end] != '<'
               && in[end] != '"')
            ++end;
        const std::size_t at = m_text.size();
        m_text.resize(at + std::size_t(end - i));
        char *out = m_text.data() + at;
        for (qsizetype k = i; k < end; ++k)
            *out++ = char(in[k]);
        i = end;
        if (i == length)
            break;
        const char16_t c = in[i];
        if (c < 0x20 || c >= 0x80)
            break;
        m_text += c == '&' ? "&amp;" : c == '<' ? "&lt;" : "&quot;";
        ++i;
    }
    if (i == length) {
        m_text += '"';
        return;
    }
    m_text.resize(start);
    // Coded, the value holds no control character: only the characters of
    // the markup need a reference.
    const char *coded = ToUtf8Into(value, true, m_buffer);
    const std::size_t size = std::size_t(m_buffer.size() - 1);
    // Coded, the text holds no NUL before its end.
    const char *end = coded + size;
    const char *run = coded;
    while (run != end) {
        const std::size_t plain = std::strcspn(run, "&<\"");
        m_text.append(run, plain);
        run += plain;
        if (run == end)
            break;
        m_text += *run == '&' ? "&amp;" : *run == '<' ? "&lt;" : "&quot;";
        ++run;
    }
    m_text += '"';
}

void XmlBuiltText::endElement(const QByteArray &name)
{
    m_text += "</";
    m_text.append(name.constData(), std::size_t(name.size()));
    m_text += '>';
}

} // namespace qor
