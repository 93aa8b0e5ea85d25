// Byte, hexadecimal and Base64 conversions.
#include "core/ByteConv.h"

#include "core/CodePage.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <array>
#include <cstring>

namespace qor {

namespace {
const QString Module = QStringLiteral("ByteConv/");

int hexValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    return -1;
}

qint32 codePageNumber(const QString &codePage, const char *procedure)
{
    if (codePage.isEmpty())
        return -1;
    bool ok = false;
    const qint32 number = codePage.toInt(&ok);
    if (!ok || number < 0)
        throw RaisedError(Config_InvValue, Module + QLatin1String(procedure) + u'/',
                          QStringLiteral("Invalid code page \"%1\"").arg(codePage));
    return number;
}

const char *alphabetOf(qint32 alphabet)
{
    return alphabet == 1 ? Base64Alphabet1 : Base64Alphabet0;
}
} // namespace

QByteArray HexToBytes(const QString &hex)
{
    if (hex.size() > 65534)
        throw RaisedError(System_Overflow, Module + QStringLiteral("HexToBytes/"),
                          QStringLiteral("Hexadecimal text of %1 characters is too long").arg(hex.size()));
    // Half the length, halves rounded to the even neighbour.
    const qsizetype half = hex.size() / 2;
    const qsizetype count = (hex.size() % 2 == 1 && half % 2 == 1) ? half + 1 : half;
    if (count == 0)
        throw RaisedError(System_SubscriptOutOfRange, Module + QStringLiteral("HexToBytes/"),
                          QStringLiteral("Hexadecimal text without a byte"));
    QByteArray bytes(count, '\0');
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        int value = 0;
        for (qsizetype k = i; k < i + 2; ++k) {
            const int digit = hexValue(hex[k]);
            if (digit < 0)
                break;
            value = value * 16 + digit;
        }
        bytes[i / 2] = char(value);
    }
    return bytes;
}

QString BytesToHex(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        throw RaisedError(System_SubscriptOutOfRange, Module + QStringLiteral("BytesToHex/"),
                          QStringLiteral("Byte array without elements"));
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QByteArray TextToBytes(const QString &text, const QString &codePage)
{
    return EncodeInCodePage(text, codePageNumber(codePage, "TextToBytes"));
}

QString BytesToText(const QByteArray &bytes, const QString &codePage)
{
    return DecodeFromCodePage(bytes, codePageNumber(codePage, "BytesToText"));
}

QString TextToHex(const QString &text, const QString &codePage)
{
    return BytesToHex(TextToBytes(text, codePage));
}

QByteArray Base64ToBytes(const QString &base64)
{
    QByteArray compact;
    compact.reserve(base64.size());
    for (QChar c : base64) {
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n')
            continue;
        if (c.unicode() > 127)
            compact.append('!'); // not Base64: let the decoder refuse it
        else
            compact.append(char(c.unicode()));
    }
    // A single character left over cannot carry a byte.
    auto result = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!result || compact.size() % 4 == 1)
        throw RaisedError(Parse_InvAttrValue, Module + QStringLiteral("Base64ToBytes/"),
                          QStringLiteral("Invalid Base64 text"));
    return *result;
}

QString BytesToBase64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

QString TextToBase64(const QString &text, const QString &codePage)
{
    return BytesToBase64(TextToBytes(text, codePage));
}

QString Base64ToText(const QString &base64, const QString &codePage)
{
    return BytesToText(Base64ToBytes(base64), codePage);
}

QString EncodeBase64Text(const QString &text, qint32 alphabet)
{
    if (text.isEmpty())
        return {};
    if (text.size() > 32767)
        throw RaisedError(System_Overflow, Module + QStringLiteral("EncodeBase64Text/"),
                          QStringLiteral("Text of %1 characters is too long").arg(text.size()));
    // Standard Base64 of the text's ANSI bytes; the own alphabet is the same
    // coding with every digit translated.
    const QByteArray bytes = DeviceStringToBytes(text);
    QByteArray encoded = bytes.toBase64();
    if (alphabet == 1) {
        for (char &c : encoded) {
            if (c != '=')
                c = Base64Alphabet1[std::strchr(Base64Alphabet0, c) - Base64Alphabet0];
        }
    }
    return QString::fromLatin1(encoded);
}

QString DecodeBase64Text(const QString &base64, qint32 alphabet)
{
    if (base64.isEmpty())
        return {};
    std::array<quint8, 256> reverse {};
    const char *digits = alphabetOf(alphabet);
    for (int i = 0; i < 64; ++i)
        reverse[quint8(digits[i])] = quint8(i);

    QByteArray text = DeviceStringToBytes(base64);
    while (text.size() % 4 != 0)
        text.append('\0');
    QByteArray bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (qsizetype i = 0; i < text.size(); i += 4) {
        const quint32 group = quint32(reverse[quint8(text[i])]) << 18 | quint32(reverse[quint8(text[i + 1])]) << 12
                              | quint32(reverse[quint8(text[i + 2])]) << 6 | reverse[quint8(text[i + 3])];
        bytes.append(char(group >> 16)).append(char(group >> 8)).append(char(group));
    }
    bytes.replace(QByteArray(1, '\0'), QByteArray());
    return BytesToDeviceString(bytes);
}

QString CutAtNul(const QString &text)
{
    const qsizetype at = text.indexOf(QChar(u'\0'));
    return at < 0 ? text : text.left(at);
}

} // namespace qor
