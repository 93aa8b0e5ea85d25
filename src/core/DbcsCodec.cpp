// Double-byte code pages through cached iconv descriptors.
#include "core/DbcsCodec.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <iconv.h>
#include <cstring>

namespace qor {

namespace {
const iconv_t NoDescriptor = iconv_t(-1);
// QString's own units, in the machine's byte order.
const char *const Utf16Name = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? "UTF-16LE" : "UTF-16BE";

QMutex &codecMutex()
{
    static QMutex mutex;
    return mutex;
}

// Runs iconv over the whole input; on an unconvertible input unit calls
// onInvalid, which may append to the output and must say how many input
// bytes to skip (0 stops the conversion with failure).
template<typename OnInvalid>
bool convert(iconv_t cd, const char *in, size_t inLeft, QByteArray &out, OnInvalid onInvalid)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char buffer[256];
    char *inPtr = const_cast<char *>(in);
    while (inLeft > 0) {
        char *outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buffer, qsizetype(outPtr - buffer));
        if (r != size_t(-1))
            continue;
        if (errno == E2BIG)
            continue;
        const size_t skip = onInvalid(inPtr, inLeft, errno);
        if (skip == 0 || skip > inLeft)
            return false;
        inPtr += skip;
        inLeft -= skip;
    }
    char *outPtr = buffer;
    size_t outLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, qsizetype(outPtr - buffer));
    return true;
}
} // namespace

DbcsCodec *DbcsCodec::find(qint32 codePage)
{
    static DbcsCodec cp932(932, "CP932");
    static DbcsCodec cp936(936, "CP936");
    static DbcsCodec cp949(949, "CP949");
    static DbcsCodec cp950(950, "CP950");
    switch (codePage) {
    case 932: return &cp932;
    case 936: return &cp936;
    case 949: return &cp949;
    case 950: return &cp950;
    default: return nullptr;
    }
}

DbcsCodec::DbcsCodec(qint32 codePage, const char *name)
    : m_codePage(codePage), m_name(name)
{
}

DbcsCodec::~DbcsCodec()
{
    if (m_toUnicode)
        iconv_close(iconv_t(m_toUnicode));
    if (m_fromUnicode)
        iconv_close(iconv_t(m_fromUnicode));
}

void *DbcsCodec::descriptor(bool toUnicode)
{
    void *&cd = toUnicode ? m_toUnicode : m_fromUnicode;
    if (!cd) {
        const iconv_t opened = toUnicode ? iconv_open(Utf16Name, m_name) : iconv_open(m_name, Utf16Name);
        if (opened == NoDescriptor)
            throw RaisedError(Config_InvValue, QStringLiteral("DbcsCodec/Open/"),
                              QStringLiteral("The code page %1 is not available on this system").arg(m_codePage));
        cd = opened;
    }
    return cd;
}

QByteArray DbcsCodec::encode(const QString &text, const QString &defaultChar)
{
    QMutexLocker lock(&codecMutex());
    const iconv_t cd = iconv_t(descriptor(false));
    QByteArray replacement = QByteArrayLiteral("?");
    if (!defaultChar.isEmpty() && defaultChar != QStringLiteral("?")) {
        QByteArray encoded;
        const QString first = defaultChar.left(defaultChar.front().isHighSurrogate() ? 2 : 1);
        if (convert(cd, reinterpret_cast<const char *>(first.utf16()), size_t(first.size()) * 2, encoded,
                    [](const char *, size_t, int) { return size_t(0); }))
            replacement = encoded;
    }
    QByteArray out;
    convert(cd, reinterpret_cast<const char *>(text.utf16()), size_t(text.size()) * 2, out,
            [&](const char *at, size_t left, int) {
                out.append(replacement);
                // Skip one UTF-16 unit, or both units of a surrogate pair.
                char16_t unit;
                std::memcpy(&unit, at, sizeof unit);
                return (QChar::isHighSurrogate(unit) && left >= 4) ? size_t(4) : size_t(2);
            });
    return out;
}

QString DbcsCodec::decode(const QByteArray &bytes)
{
    QMutexLocker lock(&codecMutex());
    const iconv_t cd = iconv_t(descriptor(true));
    QByteArray out;
    qsizetype badAt = -1;
    const bool ok = convert(cd, bytes.constData(), size_t(bytes.size()), out,
                            [&](const char *at, size_t, int) {
                                badAt = at - bytes.constData();
                                return size_t(0);
                            });
    if (!ok)
        throw RaisedError(Parse_InvAttrValue, QStringLiteral("DbcsCodec/Decode/"),
                          QStringLiteral("Bytes not defined in code page %1 at byte %2")
                              .arg(m_codePage)
                              .arg(badAt + 1));
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(out.constData()), out.size() / 2);
}

} // namespace qor
