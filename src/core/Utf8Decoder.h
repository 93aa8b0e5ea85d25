// Decodes UTF-8 that arrives in pieces: the bytes of a sequence whose end has
// not arrived yet stay pending until the next call. Each link owns its own
// decoder, so a sequence cut between two receives of one link never joins
// the bytes of another link.
#pragma once

#include <QByteArray>
#include <QString>

namespace qor {

class Utf8Decoder
{
public:
    // The characters of every sequence completed by the bytes; an unfinished
    // last sequence stays pending. NUL bytes are characters like any other,
    // and sequences of four bytes give surrogate pairs. Throws RaisedError
    // (Parse_InvAttrValue) for bytes that are not UTF-8; the pending bytes
    // are dropped then, so the next call starts afresh.
    QString decode(const QByteArray &bytes);

    const QByteArray &pending() const { return m_pending; }
    bool hasPending() const { return !m_pending.isEmpty(); }
    void clear() { m_pending.clear(); }

private:
    QByteArray m_pending;
};

} // namespace qor
