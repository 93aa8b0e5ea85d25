#include "core/RecordFields.h"
#include "core/RaisedError.h"
#include "DeviceBytes.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace qor;
using qortest::S;
using qortest::bytes;

namespace {

struct AlignCase
{
    const char *text;
    const char *fill;
    int length;
    bool trim;
    const char *left;
    const char *right;
};

TEST(RecordFields, AlignLeftAndRight)
{
    const AlignCase cases[] = {
        {"", " ", 4, false, "    ", "    "},
        {"", "", 4, false, "", ""},
        {"", "ab", 4, false, "abaa", "aaab"}, // the whole fill text shows in an empty field
        {"abc", "", 5, false, "abc", "abc"},  // no fill text: nothing added
        {"abcdef", " ", 3, false, "abc", "def"},
        {"12", "0", 5, false, "12000", "00012"},
        {"  x  ", "*", 3, true, "x**", "**x"},
        {"  x  ", "*", 3, false, "  x", "x  "},
        {"abc", " ", 0, false, "", ""},
    };
    for (const AlignCase &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AlignLeft(S(c.text), S(c.fill), c.length, c.trim, -1), S(c.left));
        EXPECT_EQ(AlignRight(S(c.text), S(c.fill), c.length, c.trim, -1), S(c.right));
    }
    EXPECT_THROW(AlignLeft(S("a"), S(" "), -1), RaisedError);
    EXPECT_THROW(AlignRight(S("a"), S(" "), -1), RaisedError);
}

TEST(RecordFields, AlignNeverSplitsADoubleByteCharacter)
{
    // 0x82 at the field's last position is a Shift-JIS lead byte.
    const QString text = bytes({'a', 'b', 'c', 0x82, 0xA0, 'd'});
    EXPECT_EQ(AlignLeft(text, S(" "), 4, false, 932), S("abc "));
    EXPECT_EQ(AlignLeft(text, S(" "), 4, false, 1252), text.left(4));
    EXPECT_EQ(AlignLeft(text, S(" "), 5, false, 932), text.left(5));

    // The right cut tests the last byte of each pair: 0x82 0xA0 seen from the
    // end is 0xA0 (no Shift-JIS lead byte) then 0x82.
    const QString right = bytes({'x', 0x82, 0x82, 'y', 'z'});
    EXPECT_EQ(AlignRight(right, S("-"), 3, false, 932), S("-yz"));
    EXPECT_EQ(AlignRight(right, S("-"), 3, false, 1252), right.right(3));
    // A right cut of blanks keeps the blanks.
    EXPECT_EQ(AlignRight(S("   "), S("0"), 2, false, 932), S("  "));
}

TEST(RecordFields, LeadByteRule)
{
    struct Case { int byte; int codePage; bool lead; };
    const Case cases[] = {
        {0x81, 932, true},  {0x9F, 932, true},  {0xA1, 932, false}, {0xDF, 932, false},
        {0xE0, 932, true},  {0xFC, 932, true},  {0x80, 932, false}, {0x41, 932, false},
        {0xA1, 936, true},  {0x81, 949, true},  {0xFE, 950, true},  {0x80, 936, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.byte);
        EXPECT_EQ(IsDbcsLeadChar(CharOfByte(quint8(c.byte)), c.codePage), c.lead);
    }
    EXPECT_TRUE(IsDbcsCodePage(936));
    EXPECT_FALSE(IsDbcsCodePage(-1));
    EXPECT_FALSE(IsDbcsCodePage(1252));
}

TEST(RecordFields, CutDbcs)
{
    const QString text = bytes({0x82, 0xA0, 'a', 0x83, 0x41});
    EXPECT_EQ(CutDbcs(text, 5, 932, false), text);
    EXPECT_EQ(CutDbcs(text, 3, 932, false), text.left(3));
    EXPECT_EQ(CutDbcs(text, 1, 932, false), QString());
    EXPECT_EQ(CutDbcs(text, 4, 932, false), text.left(3)); // one byte short
}

TEST(RecordFields, PutFieldOverwritesInPlace)
{
    QString record = S("..........");
    EXPECT_TRUE(PutField(record, S("ab"), 2, 4));
    EXPECT_EQ(record, S(".ab  ....."));
    EXPECT_TRUE(PutField(record, S("7"), 7, 3, S("0"), 2));
    EXPECT_EQ(record, S(".ab  .007."));
    // Alignment 0 cuts without trimming; an empty fill text is a blank.
    EXPECT_TRUE(PutField(record, S(" z "), 1, 2, S(""), 0));
    EXPECT_EQ(record, S(" zb  .007."));
    // An empty text fills the field with the fill text.
    EXPECT_TRUE(PutField(record, S(""), 4, 2, S("#")));
    EXPECT_EQ(record, S(" zb##.007."));
    // A long text is cut: left keeps its start, right its end.
    EXPECT_TRUE(PutField(record, S("123456"), 1, 3, S(" "), 3));
    EXPECT_EQ(record, S("456##.007."));
}

TEST(RecordFields, PutFieldNeverGrowsTheRecord)
{
    QString record = S("abcde");
    EXPECT_FALSE(PutField(record, S("WXYZ"), 4, 4));
    EXPECT_EQ(record, S("abcWX"));
    EXPECT_FALSE(PutField(record, S("Q"), 0, 1));
    EXPECT_EQ(record, S("abcWX"));
    EXPECT_FALSE(PutField(record, S("Q"), 1, -1));
    EXPECT_TRUE(PutField(record, S("Q"), 5, 1));
    EXPECT_EQ(record, S("abcWQ"));
}

TEST(RecordFields, GetField)
{
    struct Case
    {
        const char *record;
        int position;
        int length;
        bool cutZeros;
        bool keepZero;
        const char *field;
    };
    const Case cases[] = {
        {"AB 0042 CD", 3, 6, false, false, "0042"},
        {"AB 0042 CD", 3, 6, true, false, "42"},
        {"X0000Y", 2, 4, true, true, "0"},
        {"X0000Y", 2, 4, true, false, ""},
        {"X    Y", 2, 4, true, true, ""},
        {"abc", 2, 10, false, false, "bc"},
        {"abc", 9, 2, false, false, ""},
        {"abc", 0, 2, false, false, "0"},
        {"abc", 1, -1, false, false, "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.record << " @" << c.position);
        EXPECT_EQ(GetFieldEx(S(c.record), c.position, c.length, c.cutZeros, c.keepZero), S(c.field));
        if (!c.keepZero) {
            EXPECT_EQ(GetField(S(c.record), c.position, c.length, c.cutZeros), S(c.field));
        }
    }
}

TEST(RecordFields, ListItemsAndCount)
{
    const QString list = S("a;;b;");
    EXPECT_EQ(GetListCount(list, S(";")), 4);
    EXPECT_EQ(GetListItem(list, 0, S(";")), S("a"));
    EXPECT_EQ(GetListItem(list, 1, S(";")), S(""));
    EXPECT_EQ(GetListItem(list, 2, S(";")), S("b"));
    EXPECT_EQ(GetListItem(S("x|y|z"), 3, S("|")), S(""));
    EXPECT_EQ(GetListCount(S(""), S(";")), 0);
    EXPECT_EQ(GetListCount(S("abc"), S(";")), 1);
    EXPECT_EQ(GetListCount(S("a;b"), S("")), 1);
    EXPECT_EQ(GetListItem(S("a;b"), 0, S("")), S("a;b"));
    EXPECT_EQ(GetListCount(S("a<>b<>c"), S("<>")), 3);
    EXPECT_EQ(GetListItem(S("a<>b<>c"), 2, S("<>")), S("c"));
    EXPECT_THROW(GetListItem(list, -1, S(";")), RaisedError);

    EXPECT_TRUE(HasListItem(list, S("b"), S(";")));
    EXPECT_TRUE(HasListItem(list, S(""), S(";")));
    EXPECT_FALSE(HasListItem(list, S("B"), S(";")));
    EXPECT_FALSE(HasListItem(S(""), S(""), S(";")));
}

TEST(RecordFields, AddAndDelListItem)
{
    EXPECT_EQ(AddListItem(S(""), S("a"), S(";")), S("a"));
    EXPECT_EQ(AddListItem(S("a"), S("b"), S(";")), S("a;b"));
    EXPECT_EQ(AddListItem(S("a"), S(""), S(";")), S("a;"));
    EXPECT_EQ(AddListItem(S(""), S(""), S(";")), S(""));

    EXPECT_EQ(DelListItem(S("a;b;a;c"), S("a"), S(";")), S("b;a;c"));
    EXPECT_EQ(DelListItem(S("a;b;a;c"), S("a"), S(";"), true), S("b;c"));
    EXPECT_EQ(DelListItem(S(";x;b"), S("b"), S(";")), S("x"));    // leading empty item lost
    EXPECT_EQ(DelListItem(S("x;;b"), S("q"), S(";")), S("x;;b")); // inner empty item stays
    EXPECT_EQ(DelListItem(S(""), S("a"), S(";")), S(""));
}

TEST(RecordFields, TrimmingAndPicking)
{
    EXPECT_EQ(TrimLeadChar(S("xxaxb"), S("x")), S("axb"));
    EXPECT_EQ(TrimLeadChar(S("xxx"), S("x")), S(""));
    EXPECT_EQ(TrimLeadChar(S("xxa"), S("xx")), S("xxa"));
    EXPECT_EQ(TrimLeadZeros(S("00120")), S("120"));
    EXPECT_EQ(TrimSubStr(S("\"\"ab\"c\"\""), S("\"")), S("ab\"c"));
    EXPECT_EQ(TrimSubStr(S("\"\""), S("\"")), S(""));
    EXPECT_THROW(TrimSubStr(S("abc"), S("")), RaisedError);
    EXPECT_EQ(DefaultIfEmpty(S(""), S("d")), S("d"));
    EXPECT_EQ(DefaultIfEmpty(S(" "), S("d")), S(" "));
    EXPECT_EQ(GetLeadDigits(S("123ab4")), S("123"));
    EXPECT_EQ(GetLeadDigits(S(" 12")), S(""));
    EXPECT_EQ(GetDigits(S("a1 b2-3")), S("123"));
    EXPECT_EQ(RemoveChars(S("a-b.c-"), S("-.")), S("abc"));
    EXPECT_EQ(RemoveChars(S("   "), S("x")), S(""));
    EXPECT_EQ(ExtractChars(S("ab12c34"), S("0123456789"), true), S("12"));
    EXPECT_EQ(ExtractChars(S("ab12c34"), S("0123456789"), false), S("1234"));
    EXPECT_EQ(ExtractChars(S("abc"), S("0123456789"), false), S(""));
    EXPECT_TRUE(IsSingleWord(S("word")));
    EXPECT_FALSE(IsSingleWord(S("two words")));
    EXPECT_FALSE(IsSingleWord(S("  ")));
    EXPECT_FALSE(IsFieldChanged(S(""), S("x"), S(" ")));
    EXPECT_TRUE(IsFieldChanged(S(""), S(""), S("1")));
    EXPECT_TRUE(IsFieldChanged(S("a"), S("b"), S("1")));
    EXPECT_FALSE(IsFieldChanged(S("a"), S("a"), S("1")));
}

TEST(RecordFields, ControlCharactersAndAscii)
{
    EXPECT_EQ(ReplaceCtrlChars(bytes({'a', 0, 31, 32, 'b'}), 32, S(".")), S("a.. b"));
    EXPECT_EQ(ReplaceCtrlChars(bytes({'a', 1}), 0, S(".")), bytes({'a', 1}));
    EXPECT_TRUE(CheckAscii(S("plain\r\n")));
    EXPECT_FALSE(CheckAscii(bytes({'a', 0xE4})));
    EXPECT_TRUE(CheckAscii(QString(QChar(0x0141)))); // only the low byte counts
}

TEST(RecordFields, CharacterCodes)
{
    EXPECT_EQ(CodesToStr(S("65;x;66; 67 ")), S("ABC"));
    EXPECT_EQ(CodesToStr(S("")), S(""));
    EXPECT_EQ(CodesToStr(S("65;300")), S(""));
    EXPECT_EQ(CodesToStr(S("128")), bytes({0x80}));

    struct Case { const char *codes; int status; const char *chars; };
    const Case cases[] = {
        {"2; 3 ;65", 1, "\x02\x03" "A"},
        {"  ", 0, ""},
        {"2;;3", -4, ""},
        {"2;x", -3, ""},
        {"2;256", -2, ""},
        {"-1", -2, ""},
        {"70000", -1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.codes);
        QString chars = S("old");
        EXPECT_EQ(ParseCharCodes(S(c.codes), chars, S(";")), c.status);
        EXPECT_EQ(chars, S(c.chars));
    }
}

TEST(RecordFields, StrToHexAndReverseChunks)
{
    EXPECT_EQ(StrToHex(bytes({0x0A, 0xFF, 'A'}), false, S("["), S("]")), S("[0A][FF][41]"));
    EXPECT_EQ(StrToHex(bytes({0x80})), S("80"));
    EXPECT_EQ(StrToHex(QString(QChar(0x20AC)) + QChar(0x41) + QChar(0x141), true), S("20AC410141"));
    EXPECT_EQ(ReverseChunks(S("A1B2C3D"), 2), S("DC3B2A1"));
    EXPECT_EQ(ReverseChunks(S("abc"), 1), S("cba"));
    EXPECT_EQ(ReverseChunks(S("  "), 1), S(""));
    EXPECT_EQ(ReverseChunks(S("abc"), 0), S(""));
}

TEST(RecordFields, BitStrToInt)
{
    EXPECT_EQ(BitStrToInt(S("1011"), 8), 13);
    EXPECT_EQ(BitStrToInt(S("11111111111"), 8), 255);
    EXPECT_EQ(BitStrToInt(S("1x1"), 8), 5);
    EXPECT_EQ(BitStrToInt(S("000000000000001"), 16), 16384);
    EXPECT_EQ(BitStrToInt(S("0000000000000001"), 16), 0);
    EXPECT_EQ(BitStrToInt(S("1000000000000001"), 15), 1);
}

TEST(RecordFields, PackDigits)
{
    EXPECT_EQ(PackDigits(S("10"), 0), bytes({0x1A}));
    EXPECT_EQ(PackDigits(S("10"), 1), bytes({0x10}));
    EXPECT_EQ(PackDigits(S("123"), 1), bytes({0x12, 0x30}));
    EXPECT_EQ(PackDigits(S("1A"), 1), bytes({0x1A}));
    EXPECT_EQ(PackDigits(S("fF"), 1), bytes({0xFF}));
    EXPECT_EQ(PackDigits(S("1A"), 0), bytes({0x1F}));
    EXPECT_EQ(PackDigits(S(" 9"), 2), bytes({0xA9}));
    EXPECT_EQ(PackDigits(S("0A"), 5), bytes({0x0F}));
    EXPECT_EQ(PackDigits(S(""), 0), S(""));
}

TEST(RecordFields, UnpackDigits)
{
    struct Case { int mode; const char *digits; };
    // Nibbles 0, 5, 10 and 11 in each mode.
    const QString packed = bytes({0x05, 0xAB});
    const Case cases[] = {
        {0, " 50\x0B"},
        {1, "05AB"},
        {2, "050\x0B"},
        {3, "05  "},
        {7, "05AB"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(UnpackDigits(packed, c.mode), S(c.digits));
    }
    EXPECT_EQ(UnpackDigits(bytes({0x0A}), 0), S(" 0"));
    EXPECT_EQ(UnpackDigitsRev(bytes({0x12, 0x34}), 1), S("3412"));
    EXPECT_EQ(NibbleToDigit(16, 1), S("0"));
    // Packing and unpacking in hexadecimal mode are each other's reverse.
    EXPECT_EQ(UnpackDigits(PackDigits(S("0123456789ABCDEF"), 1), 1), S("0123456789ABCDEF"));
}

TEST(RecordFields, FormatTrack2)
{
    EXPECT_EQ(FormatTrack2(S(" ;4111111111111111=2512101?"), S(";"), S("?"), S("D")),
              S(";4111111111111111D2512101=?"));
    EXPECT_EQ(FormatTrack2(S("4111=25=1"), S(""), S(" "), S("")), S("4111=25=1"));
    EXPECT_EQ(FormatTrack2(S("no digits"), S("%"), S(""), S("")), S("%"));
}

} // namespace
