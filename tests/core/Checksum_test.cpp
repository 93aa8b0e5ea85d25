#include "core/Checksum.h"
#include "core/CodePage.h"
#include "core/CodePageTable.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace qor;

namespace {

// A device byte string of the given byte values.
QString bytes(std::initializer_list<int> values)
{
    QString s;
    for (int v : values)
        s.append(CharOfByte(quint8(v)));
    return s;
}

const QString kDigits = QStringLiteral("123456789");

struct NamedCase
{
    const char *name;
    qint16 length;
    QString check; // of "123456789" at the name's own length
};

// Every name the calculator knows, with its field length and the check of the
// digits 1 to 9 (sum 477 = 0x1DD, XOR 0x31, CRC-16/KERMIT 0x2189,
// CRC-16/CCITT-FALSE 0x29B1; as hexadecimal words 0x3412 + 0x7856 = 0xAC68).
const NamedCase kNamed[] = {
    {"CKS_NONE", 0, QString()},
    {"CKS_ASCII_ADD", 2, QStringLiteral("DD")},
    {"CKS_AXOR", 2, QStringLiteral("31")},
    {"CKS_CRCB", 2, bytes({0x89, 0x21})},
    {"CKS_CRCT", 4, QStringLiteral("8921")},
    {"CKS_CRC_CCITT", 2, bytes({0x29, 0xB1})},
    {"CKS_DAS", 4, QStringLiteral("AC68")},
    {"CKS_DIS", 2, QStringLiteral("22")},
    {"CKS_DTW", 2, QStringLiteral("23")},
    {"CKS_ERI", 2, QStringLiteral("48")},
    {"CKS_HCZ", 2, QStringLiteral("22")},
    {"CKS_HEXSUM", 2, QStringLiteral("DD")},
    {"CKS_VXCCS", 4, QStringLiteral("01DD")},
    {"CKS_NCS", 3, QStringLiteral("049")},
    {"CKS_SAE", 1, QStringLiteral("5")},
    {"CKS_XOR", 1, QStringLiteral("1")},
    {"N", 0, QString()},
    {"AXOR", 2, QStringLiteral("31")},
    {"CRCB", 2, bytes({0x89, 0x21})},
    {"CRCT", 4, QStringLiteral("8921")},
    {"DAS", 4, QStringLiteral("AC68")},
    {"DTW", 2, QStringLiteral("23")},
    {"HEXSUM", 2, QStringLiteral("DD")},
    {"LRC", 1, QStringLiteral("1")},
    {"LRA", 1, QStringLiteral("1")},
    {"VXCCS", 4, QStringLiteral("01DD")},
    {"CKS_ZELBAR", 4, QStringLiteral("01DD")},
};

TEST(Checksum, EveryNameHasItsLengthAndCheck)
{
    for (const NamedCase &c : kNamed) {
        const QString name = QString::fromLatin1(c.name);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetChecksumLen(name), c.length);
        EXPECT_EQ(CalcChecksum(name, kDigits, GetChecksumLen(name)), c.check);
    }
}

TEST(Checksum, ListOffersEveryNameButOneInOrder)
{
    const QStringList list = GetChecksumList();
    ASSERT_EQ(list.size(), 26);
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(list[i], QString::fromLatin1(kNamed[i].name)) << i;
    EXPECT_FALSE(list.contains(QStringLiteral("CKS_ZELBAR")));
}

TEST(Checksum, NamesAreExactAndCaseSensitive)
{
    for (const char *name : {"crct", "Crct", "cks_crct", "CRCT ", " CRCT", "", "XYZ"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(GetChecksumLen(QString::fromLatin1(name)), 0);
        EXPECT_EQ(CalcChecksum(QString::fromLatin1(name), kDigits, 4), QString());
    }
}

TEST(Checksum, EmptyData)
{
    const QString e;
    EXPECT_EQ(CksXor(e), bytes({0}));
    EXPECT_EQ(CksAxor(e, 2), u"00");
    EXPECT_EQ(CksDtw(e, 2), u"00");
    EXPECT_EQ(CksHexSum(e, 2), u"00");
    EXPECT_EQ(CksAsciiAdd(e), u"00");
    EXPECT_EQ(CksHcz(e, 2), u"FF");
    EXPECT_EQ(CksVxc(e, 4), u"0000");
    EXPECT_EQ(CksDas(e, 4), u"0000");
    EXPECT_EQ(CksCrcT(e), u"0000");
    EXPECT_EQ(CksCrcB(e), bytes({0, 0}));
    EXPECT_EQ(CksSae(e, 1), u"0");
    EXPECT_EQ(CksNcs(e, 3), u"000");
    EXPECT_EQ(CksEri(e, 2), u"03");
    EXPECT_EQ(CksDis(e), u"??");
    EXPECT_EQ(CksCrcCcitt(e), bytes({0xFF, 0xFF}));
}

struct WidthCase
{
    QString (*routine)(QStringView, qint16);
    const char *label;
    qint16 width;
    const char *expected;
};

// Fields are padded on the left and cut to their last digits; negative
// 32-bit values are written as their eight-digit two's complement.
TEST(Checksum, FieldWidthsPadAndCut)
{
    const WidthCase cases[] = {
        {CksAxor, "Axor", 1, "1"},
        {CksAxor, "Axor", 0, ""},
        {CksHexSum, "HexSum", 4, "00DD"},
        {CksVxc, "Vxc", 2, "DD"},
        {CksVxc, "Vxc", 6, "0001DD"},
        {CksDtw, "Dtw", 4, "FE23"},
        {CksDtw, "Dtw", 8, "FFFFFE23"},
        {CksDtw, "Dtw", 10, "00FFFFFE23"},
        {CksHcz, "Hcz", 4, "FF22"},
        {CksNcs, "Ncs", 2, "49"},
        {CksNcs, "Ncs", 5, "00049"},
        {CksSae, "Sae", 3, "005"},
        {CksEri, "Eri", 4, "0048"},
        {CksDas, "Das", 6, "00AC68"},
        {CksAxor, "Axor", -1, ""},
    };
    for (const WidthCase &c : cases) {
        SCOPED_TRACE(std::string(c.label) + " width " + std::to_string(c.width));
        EXPECT_EQ(c.routine(kDigits, c.width), QString::fromLatin1(c.expected));
    }
}

TEST(Checksum, DasReadsLittleEndianHexWordsWithEndAroundCarry)
{
    const struct
    {
        const char *data;
        qint16 width;
        const char *expected;
    } cases[] = {
        {"0102030A", 4, "0C04"},
        {"0102030a", 4, "0C04"},
        {"FFFF0100", 4, "0001"},
        {"12345", 4, "3412"},
        {"123", 4, "0000"},
        {"0102030A", 6, "000C04"},
        {"0102030A", 2, "04"},
        {"ZZ00", 4, "FFFF"},
        {"0102ZZ00", 2, "FFFF"},
        {"01 2", 4, "FFFF"},
        {"+102", 4, "FFFF"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(CksDas(QString::fromLatin1(c.data), c.width), QString::fromLatin1(c.expected));
    }
}

TEST(Checksum, DisWritesNibblesFromDigitZero)
{
    // Sum 0x41, complemented 0xBE: nibbles 11 and 14.
    EXPECT_EQ(CksDis(QStringLiteral("A")), u";>");
    EXPECT_EQ(CksDis(kDigits), u"22");
}

TEST(Checksum, EriLeavesOutBlanksAndKeepsTheSign)
{
    EXPECT_EQ(CksEri(QStringLiteral("12 34"), 2), u"13");
    // "!" adds 33 - 48 = -15; -12 keeps its minus sign before the digits.
    EXPECT_EQ(CksEri(QStringLiteral("!"), 3), u"-12");
    // 97 * 2 - 96 + 3 = 101: only the remainder by 100 counts.
    EXPECT_EQ(CksEri(QStringLiteral("aa"), 2), u"01");
}

TEST(Checksum, RawChecksCoverEveryByteValue)
{
    const QString all = [] {
        QString s;
        for (int i = 0; i < 256; ++i)
            s.append(CharOfByte(quint8(i)));
        return s;
    }();
    // XOR of 0..255 is 0, the sum 32640 = 0x7F80.
    EXPECT_EQ(CksXor(all), bytes({0}));
    EXPECT_EQ(CksVxc(all, 4), u"7F80");
    EXPECT_EQ(CksAsciiAdd(all), u"80");
    EXPECT_EQ(CksXor(bytes({0x02, 0x41, 0x03})), bytes({0x40}));
    EXPECT_EQ(CalcChecksum(QStringLiteral("LRC"), bytes({0xFF, 0x0F}), 1), bytes({0xF0}));
}

// Characters enter with their byte in the ANSI code page (Western European
// here), not with their UTF-16 code, and raw checks come back as characters.
TEST(Checksum, CharactersCountWithTheirAnsiByte)
{
    const QString euro = QString(QChar(char16_t(0x20AC))); // byte 0x80
    EXPECT_EQ(CksAxor(euro, 4), u"0080");
    EXPECT_EQ(CksVxc(euro, 4), u"0080");
    EXPECT_EQ(CksAsciiAdd(euro + euro), u"00");
    EXPECT_EQ(CksXor(euro), euro);
    // XOR 0x89 is the per-mille sign in this code page.
    EXPECT_EQ(CksXor(bytes({0x89})), QString(QChar(char16_t(0x2030))));
    // The euro sign and Y with diaeresis are the bytes 0x80 and 0x9F.
    EXPECT_EQ(CksCrcT(QStringLiteral("\u20AC\u0178")), u"B2E0");
    // A character the page lacks counts as "?".
    EXPECT_EQ(CksAxor(QString(QChar(char16_t(0x4E00))), 2), u"3F");
}

// The table answer for characters below 256 is the same as the page's own
// lookup, for every page, every low character and every character a page holds.
TEST(Checksum, TableBytesEqualThePagesLookup)
{
    const QList<qint32> pages = CodePageTable::codePages();
    ASSERT_FALSE(pages.isEmpty());
    for (qint32 page : pages) {
        const CodePageTable *table = CodePageTable::find(page);
        ASSERT_NE(table, nullptr);
        QList<char16_t> chars;
        for (int c = 0; c < 256; ++c)
            chars.append(char16_t(c));
        for (int b = 0; b < 256; ++b) {
            if (const auto c = table->toChar(quint8(b)))
                chars.append(*c);
        }
        chars.append({char16_t(0x4E00), char16_t(0xFFFD), char16_t(0x20AC)});
        for (char16_t c : chars)
            EXPECT_EQ(table->byteOrQuestionMark(c), table->toByte(c).value_or(quint8('?')))
                << "code page " << page << " character " << int(c);
    }
}

// Every check follows the system's ANSI code page, also when it changes
// between two checks, and a span of a string checks as its copy would.
TEST(Checksum, ChecksFollowTheAnsiCodePageAndSpansCheckAsCopies)
{
    struct Restore
    {
        SystemCodePages saved = SystemCodePages::current();
        ~Restore() { SystemCodePages::setCurrent(saved); }
    } restore;
    const QString names[] = {QStringLiteral("CKS_ASCII_ADD"), QStringLiteral("CKS_AXOR"),  QStringLiteral("CKS_CRCB"),
                             QStringLiteral("CKS_CRCT"),      QStringLiteral("CKS_CRC_CCITT"), QStringLiteral("CKS_DIS"),
                             QStringLiteral("CKS_DTW"),       QStringLiteral("CKS_ERI"),   QStringLiteral("CKS_HCZ"),
                             QStringLiteral("CKS_HEXSUM"),    QStringLiteral("CKS_VXCCS"), QStringLiteral("CKS_NCS"),
                             QStringLiteral("CKS_SAE"),       QStringLiteral("CKS_XOR")};
    int pagesTried = 0;
    for (qint32 page : {1252, 1251, 1250, 1253, 874, 437}) {
        const CodePageTable *table = CodePageTable::find(page);
        if (!table || !table->definesAllBytes())
            continue;
        SystemCodePages pages;
        pages.ansiCodePage = page;
        SystemCodePages::setCurrent(pages);
        ++pagesTried;
        // Every character of the page once, then a few the page may lack.
        QString data;
        for (int b = 0; b < 256; ++b)
            data.append(CharOfByte(quint8(b)));
        data.append(QStringLiteral("\u4E00\u20AC\u00E9"));
        qint64 sum = 0;
        qint32 x = 0;
        for (QChar c : data) {
            sum += ByteOfChar(c);
            x ^= ByteOfChar(c);
        }
        EXPECT_EQ(CksVxc(data, 4), QString::number(sum, 16).toUpper().rightJustified(4, u'0').right(4)) << page;
        EXPECT_EQ(CksNcs(data, 3), QString::number(x).rightJustified(3, u'0')) << page;
        EXPECT_EQ(CksXor(data), QString(CharOfByte(quint8(x)))) << page;
        const QString framed = QStringLiteral("\x02") + data + QStringLiteral("\x03");
        for (const QString &name : names) {
            const qint16 width = GetChecksumLen(name);
            EXPECT_EQ(CalcChecksum(name, QStringView(framed).mid(1, data.size()), width),
                      CalcChecksum(name, data, width))
                << qPrintable(name) << " " << page;
        }
    }
    EXPECT_GE(pagesTried, 2);
}

} // namespace
