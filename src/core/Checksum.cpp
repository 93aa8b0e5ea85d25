// Block checks of device records: the name table and the check routines.
#include "core/Checksum.h"

#include "core/CodePage.h"
#include "core/CodePageTable.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <array>
#include <limits>
#include <optional>

namespace qor {

namespace {

enum class Routine : quint8 {
    None,
    AsciiAdd,
    Axor,
    CrcB,
    CrcT,
    CrcCcitt,
    Das,
    Dis,
    Dtw,
    Eri,
    Hcz,
    HexSum,
    Vxc,
    Ncs,
    Sae,
    Xor,
};

struct CheckKind
{
    // With its length, so that a lookup compares lengths before characters.
    QStringView name;
    bool listed;
    qint16 length;
    Routine routine;
};

// Listed names in the order of the list; each short name has the check of its
// long twin. "CKS_ZELBAR" is computed but not offered.
constexpr std::array<CheckKind, 27> kCheckKinds{{
    {u"CKS_NONE", true, 0, Routine::None},
    {u"CKS_ASCII_ADD", true, 2, Routine::AsciiAdd},
    {u"CKS_AXOR", true, 2, Routine::Axor},
    {u"CKS_CRCB", true, 2, Routine::CrcB},
    {u"CKS_CRCT", true, 4, Routine::CrcT},
    {u"CKS_CRC_CCITT", true, 2, Routine::CrcCcitt},
    {u"CKS_DAS", true, 4, Routine::Das},
    {u"CKS_DIS", true, 2, Routine::Dis},
    {u"CKS_DTW", true, 2, Routine::Dtw},
    {u"CKS_ERI", true, 2, Routine::Eri},
    {u"CKS_HCZ", true, 2, Routine::Hcz},
    {u"CKS_HEXSUM", true, 2, Routine::HexSum},
    {u"CKS_VXCCS", true, 4, Routine::Vxc},
    {u"CKS_NCS", true, 3, Routine::Ncs},
    {u"CKS_SAE", true, 1, Routine::Sae},
    {u"CKS_XOR", true, 1, Routine::Xor},
    {u"N", true, 0, Routine::None},
    {u"AXOR", true, 2, Routine::Axor},
    {u"CRCB", true, 2, Routine::CrcB},
    {u"CRCT", true, 4, Routine::CrcT},
    {u"DAS", true, 4, Routine::Das},
    {u"DTW", true, 2, Routine::Dtw},
    {u"HEXSUM", true, 2, Routine::HexSum},
    {u"LRC", true, 1, Routine::Xor},
    {u"LRA", true, 1, Routine::Xor},
    {u"VXCCS", true, 4, Routine::Vxc},
    {u"CKS_ZELBAR", false, 4, Routine::Vxc},
}};

const CheckKind *findKind(const QString &name)
{
    for (const CheckKind &kind : kCheckKinds) {
        if (name == kind.name)
            return &kind;
    }
    return nullptr;
}

RaisedError overflow(const char *procedure)
{
    return RaisedError(System_Overflow, QStringLiteral("ChecksumModule/%1/").arg(QLatin1StringView(procedure)),
                       QStringLiteral("Overflow"));
}

// The table of the system's ANSI code page, looked up again only when the
// system's code page changes. Tables live as long as the program.
const CodePageTable *ansiTable()
{
    thread_local qint32 page = 0;
    thread_local const CodePageTable *table = nullptr;
    const qint32 current = GetAnsiCodePage();
    if (!table || page != current) {
        table = CodePageTable::find(current);
        page = current;
    }
    return table;
}

// The codes of a device string's characters: their bytes in the system's
// ANSI code page, taken for one check from the page's table.
class Codes
{
public:
    Codes() : m_table(ansiTable()) {}
    quint8 operator()(QChar c) const
    {
        return m_table ? m_table->byteOrQuestionMark(c.unicode()) : ByteOfChar(c);
    }

private:
    const CodePageTable *m_table;
};

qint32 xorOf(QStringView data)
{
    const Codes codeOf;
    qint32 x = 0;
    for (QChar c : data)
        x ^= codeOf(c);
    return x;
}

// The sum of all codes as a signed 32-bit integer.
qint32 sumOf(QStringView data, const char *procedure)
{
    const Codes codeOf;
    qint64 sum = 0;
    for (QChar c : data) {
        sum += codeOf(c);
        if (sum > std::numeric_limits<qint32>::max())
            throw overflow(procedure);
    }
    return qint32(sum);
}

// The last width characters of digits after width zeros put in front.
QString fitField(const QString &digits, qint16 width)
{
    if (width <= 0)
        return QString();
    const QString padded = QString(width, u'0') + digits;
    return padded.right(width);
}

// Upper-case hexadecimal digits of a 32-bit value; negative values as their
// eight-digit two's complement.
QString hexField(qint32 value, qint16 width)
{
    return fitField(QString::number(quint32(value), 16).toUpper(), width);
}

// Decimal digits of a value, a negative one with its minus sign.
QString decimalField(qint32 value, qint16 width)
{
    return fitField(QString::number(value), width);
}

// The character whose code is the byte.
QString rawChar(quint32 byte)
{
    return QString(CharOfByte(quint8(byte & 0xFF)));
}

quint16 crcKermit(QStringView data)
{
    const Codes codeOf;
    quint16 crc = 0;
    for (QChar c : data) {
        crc ^= codeOf(c);
        const quint16 t = (crc ^ (crc << 4)) & 0xFF;
        crc = quint16((crc >> 8) ^ (t << 8) ^ (t << 3) ^ (t >> 4));
    }
    return crc;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// The byte written by the two hexadecimal digits of data at i, or nothing.
std::optional<quint32> hexByteAt(QStringView data, qsizetype i)
{
    const int high = hexDigit(data[i]);
    const int low = hexDigit(data[i + 1]);
    if (high < 0 || low < 0)
        return std::nullopt;
    return quint32(high << 4 | low);
}

} // namespace

QStringList GetChecksumList()
{
    QStringList names;
    for (const CheckKind &kind : kCheckKinds) {
        if (kind.listed)
            names.append(kind.name.toString());
    }
    return names;
}

qint16 GetChecksumLen(const QString &name)
{
    const CheckKind *kind = findKind(name);
    return kind ? kind->length : 0;
}

QString CalcChecksum(const QString &name, QStringView data, qint16 width)
{
    const CheckKind *kind = findKind(name);
    if (!kind)
        return QString();
    switch (kind->routine) {
    case Routine::None:
        return QString();
    case Routine::AsciiAdd:
        return CksAsciiAdd(data);
    case Routine::Axor:
        return CksAxor(data, width);
    case Routine::CrcB:
        return CksCrcB(data);
    case Routine::CrcT:
        return CksCrcT(data);
    case Routine::CrcCcitt:
        return CksCrcCcitt(data);
    case Routine::Das:
        return CksDas(data, width);
    case Routine::Dis:
        return CksDis(data);
    case Routine::Dtw:
        return CksDtw(data, width);
    case Routine::Eri:
        return CksEri(data, width);
    case Routine::Hcz:
        return CksHcz(data, width);
    case Routine::HexSum:
        return CksHexSum(data, width);
    case Routine::Vxc:
        return CksVxc(data, width);
    case Routine::Ncs:
        return CksNcs(data, width);
    case Routine::Sae:
        return CksSae(data, width);
    case Routine::Xor:
        return CksXor(data);
    }
    return QString();
}

QString CksXor(QStringView data)
{
    return rawChar(quint32(xorOf(data)));
}

QString CksAxor(QStringView data, qint16 width)
{
    return hexField(xorOf(data), width);
}

QString CksHexSum(QStringView data, qint16 width)
{
    const Codes codeOf;
    qint32 sum = 0;
    for (QChar c : data)
        sum = (sum + codeOf(c)) % 256;
    return hexField(sum, width);
}

QString CksVxc(QStringView data, qint16 width)
{
    return hexField(sumOf(data, "CksVxc"), width);
}

QString CksDtw(QStringView data, qint16 width)
{
    return hexField(qint32(0u - quint32(sumOf(data, "CksDtw"))), width);
}

QString CksHcz(QStringView data, qint16 width)
{
    return hexField(qint32(~quint32(sumOf(data, "CksHcz") & 0xFF)), width);
}

QString CksDas(QStringView data, qint16 width)
{
    quint32 total = 0;
    for (qsizetype i = 0; i + 4 <= data.size(); i += 4) {
        const auto low = hexByteAt(data, i);
        const auto high = hexByteAt(data, i + 2);
        if (!low || !high)
            return QStringLiteral("FFFF");
        total += *high << 8 | *low;
        if (total > 0xFFFF)
            total -= 0xFFFF;
    }
    return hexField(qint32(total), width);
}

QString CksNcs(QStringView data, qint16 width)
{
    return decimalField(xorOf(data), width);
}

QString CksEri(QStringView data, qint16 width)
{
    const Codes codeOf;
    qint64 total = 3;
    for (QChar c : data) {
        if (c != u' ')
            total += qint32(codeOf(c)) - 48;
    }
    if (total > std::numeric_limits<qint32>::max() || total < std::numeric_limits<qint32>::min())
        throw overflow("CksEri");
    return decimalField(qint32(total % 100), width);
}

QString CksSae(QStringView data, qint16 width)
{
    const Codes codeOf;
    qint64 total = 0;
    for (QChar c : data)
        total += codeOf(c) & 0x0F;
    return decimalField(qint32(total % 10), width);
}

QString CksAsciiAdd(QStringView data)
{
    const Codes codeOf;
    quint32 sum = 0;
    for (QChar c : data)
        sum = (sum + codeOf(c)) & 0xFF;
    return hexField(qint32(sum), 2);
}

QString CksDis(QStringView data)
{
    const quint32 check = ~quint32(sumOf(data, "CksDis")) & 0xFF;
    QString text;
    text.append(QChar(char16_t(0x30 + (check >> 4))));
    text.append(QChar(char16_t(0x30 + (check & 0x0F))));
    return text;
}

QString CksCrcT(QStringView data)
{
    const quint16 crc = crcKermit(data);
    return hexField(crc & 0xFF, 2) + hexField(crc >> 8, 2);
}

QString CksCrcB(QStringView data)
{
    const quint16 crc = crcKermit(data);
    return rawChar(crc & 0xFF) + rawChar(crc >> 8);
}

QString CksCrcCcitt(QStringView data)
{
    const Codes codeOf;
    quint16 crc = 0xFFFF;
    for (QChar c : data) {
        crc ^= quint16(codeOf(c)) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return rawChar(crc >> 8) + rawChar(crc & 0xFF);
}

// The same over a whole string.

QString CalcChecksum(const QString &name, const QString &data, qint16 width)
{
    return CalcChecksum(name, QStringView(data), width);
}

} // namespace qor
