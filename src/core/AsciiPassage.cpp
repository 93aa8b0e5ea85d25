// The ASCII characters a code-page conversion leaves as they are.
#include "core/AsciiPassage.h"

#include "core/RaisedError.h"

namespace qor {

namespace {

bool isDisplayPage(qint32 codePage)
{
    return codePage >= CP_RtfText && codePage <= CP_RtfOem;
}

} // namespace

AsciiPassage AsciiPassage::of(qint32 source, qint32 target, const CharReplacement &replacement)
{
    AsciiPassage passage;
    if ((source != -1 && target != -1) || isDisplayPage(source) || isDisplayPage(target))
        return passage;
    passage.m_system = SystemCodePages::current();
    for (char16_t c = 0; c < 128; ++c) {
        const QString alone(QChar{c});
        bool ok = true;
        try {
            if (ConvCharSet(alone, source, target, replacement, nullptr, &ok) != alone || !ok)
                continue;
        } catch (const RaisedError &) {
            continue; // the conversion raises for it: it must go the whole way
        }
        passage.m_bits[c >> 6] |= quint64(1) << (c & 63);
        passage.m_any = true;
    }
    return passage;
}

} // namespace qor
