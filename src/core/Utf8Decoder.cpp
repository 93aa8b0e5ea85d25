// Incremental UTF-8 decoding with well-formedness checks.
#include "core/Utf8Decoder.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

namespace qor {

namespace {
QString hex(quint8 b)
{
    return QString::number(b, 16).toUpper().rightJustified(2, u'0');
}

// Length of the sequence that a lead byte starts; 0 for a byte that cannot
// start one.
int sequenceLength(quint8 lead)
{
    // The gaps between the ranges are deliberate: 0x80 to 0xBF only continue a character, 0xC0 and
    // 0xC1 could only start overlong forms, and 0xF5 upwards would pass U+10FFFF.
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// The allowed range of the byte after a lead byte: no overlong forms, no
// surrogates, nothing beyond U+10FFFF.
bool secondByteFits(quint8 lead, quint8 second)
{
    // For example, 0xE0 followed by a byte below 0xA0 would encode a value under U+0800, which two
    // bytes can hold, and 0xED followed by 0xA0 would begin the surrogate U+D800.
    switch (lead) {
    case 0xE0: return second >= 0xA0 && second <= 0xBF;
    case 0xED: return second >= 0x80 && second <= 0x9F;
    case 0xF0: return second >= 0x90 && second <= 0xBF;
    case 0xF4: return second >= 0x80 && second <= 0x8F;
    default: return second >= 0x80 && second <= 0xBF;
    }
}
} // namespace

QString Utf8Decoder::decode(const QByteArray &bytes)
{
    QString text;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const quint8 b = quint8(bytes[i]);
        // Empty pending bytes mean the decoder stands between characters. Otherwise they hold a
        // lead byte and the continuation bytes accepted so far, possibly from an earlier call.
        if (m_pending.isEmpty()) {
            const int length = sequenceLength(b);
            if (length == 1) {
                text.append(QChar(b));
                continue;
            }
            if (length == 0) {
                // The throw abandons the whole call: characters already gathered in text are lost
                // and the bytes after this one are not looked at.
                throw RaisedError(Parse_InvAttrValue, QStringLiteral("Utf8Decoder/Decode/"),
                                  QStringLiteral("Byte 0x%1 cannot start a UTF-8 character")
                                      .arg(hex(b)));
            }
            m_pending.append(char(b));
            continue;
        }
        const quint8 lead = quint8(m_pending[0]);
        // Only the second byte has a range that depends on the lead byte; later ones may be
        // anything from 0x80 to 0xBF.
        const bool fits = m_pending.size() == 1 ? secondByteFits(lead, b) : (b >= 0x80 && b <= 0xBF);
        if (!fits) {
            // Clearing before the throw keeps the broken sequence out of the next call. The byte
            // that did not fit is dropped too, even if it could start a character itself.
            m_pending.clear();
            throw RaisedError(Parse_InvAttrValue, QStringLiteral("Utf8Decoder/Decode/"),
                              QStringLiteral("Byte 0x%1 does not continue a UTF-8 character")
                                  .arg(hex(b)));
        }
        m_pending.append(char(b));
        const int length = sequenceLength(lead);
        if (m_pending.size() < length)
            continue;
        // The mask strips the length marker from the lead byte, then each further byte adds six
        // bits. E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        char32_t code = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
        for (int k = 1; k < length; ++k)
            code = (code << 6) | (quint8(m_pending[k]) & 0x3F);
        m_pending.clear();
        text.append(QString::fromUcs4(&code, 1));
    }
    return text;
}

} // namespace qor
