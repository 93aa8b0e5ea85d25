// Which ASCII characters a conversion between the program's text and a code
// page (ConvCharSet with a replacement definition) gives back as they are,
// worked out once for the pair and the replacement. A link converts every
// value it exchanges, and nearly all of them are plain ASCII: a value made
// of those characters alone needs no conversion at all.
//
// Every conversion between the program's text and a code page treats an
// ASCII character on its own (no page takes one as a lead byte, and the
// replacements look at one character at a time), so a text of characters
// that each come back unchanged comes back unchanged as a whole. The
// display targets, which read character references and escapes over
// several characters, pass nothing.
#pragma once

#include "core/CodePage.h"

#include <QStringView>

namespace qor {

class AsciiPassage
{
public:
    // Passes nothing.
    AsciiPassage() = default;
    // The passage of ConvCharSet(text, source, target, replacement) without
    // a decoder of UTF-8 pieces; one of the two must be -1 (the program's
    // text), else nothing passes.
    static AsciiPassage of(qint32 source, qint32 target, const CharReplacement &replacement);

    // True when the conversion gives the text back unchanged because every
    // character of it passes; false says nothing. The system's code pages
    // in force must be those the passage was worked out with.
    bool passes(QStringView text) const
    {
        if (!m_any || !workedOutFor(SystemCodePages::current()))
            return false;
        for (const QChar c : text)
            if (!passesChar(c.unicode()))
                return false;
        return true;
    }

private:
    bool workedOutFor(const SystemCodePages &system) const
    {
        return system.ansiCodePage == m_system.ansiCodePage && system.oemCodePage == m_system.oemCodePage
               && system.lcid == m_system.lcid;
    }
    bool passesChar(char16_t c) const { return c < 128 && (m_bits[c >> 6] >> (c & 63)) & 1; }

    quint64 m_bits[2] = {0, 0}; // characters 0-63 and 64-127
    SystemCodePages m_system;   // in force when the bits were worked out
    bool m_any = false;
};

} // namespace qor
