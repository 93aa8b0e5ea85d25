/*
 * Checks the conversions of byte arrays and texts to hexadecimal and Base64 and back, by exact
 * results and by the inputs that raise RaisedError. Two Base64 families are held apart:
 * Base64ToBytes raises on malformed input, while DecodeBase64Text accepts missing padding and
 * unknown characters. The latter also picks its alphabet by number, and both alphabets must
 * round-trip.
 */
#include "core/ByteConv.h"
#include "core/CodePage.h"
#include "core/RaisedError.h"
#include "DeviceBytes.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qor;
using qortest::S;
using qortest::bytes;

namespace {

TEST(ByteConv, HexToBytesAndBack)
{
    EXPECT_EQ(BytesToHex(QByteArray("\x0A\xFF", 2)), S("0AFF"));
    EXPECT_EQ(HexToBytes(S("0aff")), QByteArray("\x0A\xFF", 2));
    // Half of an odd digit count goes to the even neighbour: 3 digits give 1.5 and so 2 bytes, 5
    // give 2.5 and so 2, 7 give 3.5 and so 4. A byte without a full pair stays 0.
    EXPECT_EQ(HexToBytes(S("0AF")), QByteArray("\x0A\x00", 2));  // length rounds up, odd F ignored
    EXPECT_EQ(HexToBytes(S("0AFFF")), QByteArray("\x0A\xFF", 2)); // length rounds down
    EXPECT_EQ(HexToBytes(S("0AFFFFF")), QByteArray("\x0A\xFF\xFF\x00", 4));
    // The pair G1 starts with a non-digit and counts as 0; A- ends at the dash and counts as 0x0A.
    EXPECT_EQ(HexToBytes(S("G1A-")), QByteArray("\x00\x0A", 2)); // read up to a non-digit
    EXPECT_THROW(HexToBytes(S("")), RaisedError);
    EXPECT_THROW(HexToBytes(S("A")), RaisedError);
    // Half of 65535 rounds to 32768, one more than a signed 16-bit length holds.
    EXPECT_THROW(HexToBytes(QString(65535, u'0')), RaisedError);
    EXPECT_THROW(BytesToHex(QByteArray()), RaisedError);
}

TEST(ByteConv, TextsInCodePages)
{
    const QString text = QStringLiteral("a\u00E4\u20AC");
    EXPECT_EQ(TextToHex(text, S("")), S("61E480"));
    EXPECT_EQ(TextToHex(text, S("65001")), S("61C3A4E282AC"));
    // Page 850 has no euro sign, so it becomes a question mark, 0x3F.
    EXPECT_EQ(TextToHex(text, S("850")), S("61843F"));
    EXPECT_EQ(BytesToText(QByteArray("\x61\x84"), S("850")), QStringLiteral("a\u00E4"));
    EXPECT_EQ(BytesToText(TextToBytes(text, S("1252")), S("")), text);
    EXPECT_THROW(TextToBytes(text, S("12345")), RaisedError);
    EXPECT_THROW(TextToBytes(text, S("abc")), RaisedError);
    EXPECT_THROW(BytesToText(QByteArray("\xC3"), S("65001")), RaisedError);
}

TEST(ByteConv, StandardBase64)
{
    EXPECT_EQ(BytesToBase64(QByteArray("abc")), S("YWJj"));
    EXPECT_EQ(Base64ToBytes(S("YWI=")), QByteArray("ab"));
    EXPECT_EQ(Base64ToBytes(S("YW\r\nI=")), QByteArray("ab"));
    EXPECT_EQ(TextToBase64(QStringLiteral("\u00E4"), S("65001")), S("w6Q="));
    EXPECT_EQ(Base64ToText(S("w6Q="), S("65001")), QStringLiteral("\u00E4"));
    // Refused in turn: a character outside the alphabet, a length that is no multiple of four, and
    // data after a padding sign.
    EXPECT_THROW(Base64ToBytes(S("YW*=")), RaisedError);
    EXPECT_THROW(Base64ToBytes(S("YWJjY")), RaisedError);
    EXPECT_THROW(Base64ToBytes(S("YW=I")), RaisedError);
}

TEST(ByteConv, EncodeBase64TextStandardAlphabet)
{
    const struct { const char *text; const char *base64; } cases[] = {
        {"abc", "YWJj"}, {"ab", "YWI="}, {"a", "YQ=="}, {"", ""}, {"\xE4\xFF", "5P8="},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EncodeBase64Text(S(c.text), 0), S(c.base64));
    }
    EXPECT_THROW(EncodeBase64Text(QString(32768, u'a'), 0), RaisedError);
}

TEST(ByteConv, DecodeBase64Text)
{
    EXPECT_EQ(DecodeBase64Text(S("YWI="), 0), S("ab"));
    EXPECT_EQ(DecodeBase64Text(S("YWI"), 0), S("ab"));
    EXPECT_EQ(DecodeBase64Text(S("YQ=="), 0), S("a"));
    EXPECT_EQ(DecodeBase64Text(S("YQBi"), 0), S("ab")); // "a", NUL, "b": the NUL goes
    EXPECT_EQ(DecodeBase64Text(S("Y*I="), 0), DecodeBase64Text(S("YAI="), 0)); // unknown counts as 0
    EXPECT_EQ(DecodeBase64Text(S(""), 1), S(""));
}

TEST(ByteConv, OwnAlphabetIsAPermutationThatRoundTrips)
{
    QByteArray sorted0(Base64Alphabet0), sorted1(Base64Alphabet1);
    std::sort(sorted0.begin(), sorted0.end());
    std::sort(sorted1.begin(), sorted1.end());
    ASSERT_EQ(sorted0, sorted1);

    // Byte 0 is left out because DecodeBase64Text drops NUL characters, so it could not
    // round-trip.
    QString all;
    for (int b = 1; b < 256; ++b)
        all.append(CharOfByte(quint8(b)));
    // Lengths 1, 2 and 3 end in two, one and no padding signs.
    for (qsizetype n : {1, 2, 3, 4, 100, 255}) {
        const QString text = all.left(n);
        const QString encoded = EncodeBase64Text(text, 1);
        EXPECT_NE(encoded, EncodeBase64Text(text, 0));
        EXPECT_EQ(DecodeBase64Text(encoded, 1), text);
        EXPECT_EQ(DecodeBase64Text(EncodeBase64Text(text, 0), 0), text);
    }
    EXPECT_EQ(EncodeBase64Text(S("a"), 1).right(2), S("=="));
}

TEST(ByteConv, CutAtNul)
{
    EXPECT_EQ(CutAtNul(QStringLiteral("ab") + QChar(0) + QStringLiteral("cd")), S("ab"));
    EXPECT_EQ(CutAtNul(S("abc")), S("abc"));
}

} // namespace
