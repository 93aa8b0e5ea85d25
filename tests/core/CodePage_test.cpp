/*
 * Checks how texts are converted between the program's own Unicode text, written as page -1, and
 * numbered code pages. ConvCharSet is the centre: encoded text travels as a device string with one
 * character per byte, replacements run on the way, and a conversion ends in a text, a numbered
 * RaisedError or a refusal shown to the user. Two kinds of state outlive a call: the process-wide
 * SystemCodePages, which decide what a device character means, and the Utf8Decoder a caller keeps
 * for each link to hold an unfinished character.
 */
#include "core/CodePage.h"
#include "core/CodePageTable.h"
#include "core/UserPrompt.h"
#include "core/Utf8Decoder.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "DeviceBytes.h"
#include "SystemCodePagesTest.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace qor;
using qortest::S;
using qortest::bytes;

namespace {

// Some tests leave another ANSI page or locale set while others count on 1252, so each must start
// from the default SystemCodePages. The base class also supplies the prompt whose shown messages
// are checked.
class CodePageTest : public qortest::SystemCodePagesTest
{
};

TEST_F(CodePageTest, EveryByteRoundTripsInTheWesternTables)
{
    for (qint32 cp : {1252, 850, 437, 28591, 28605, 1250, 1251, 866}) {
        SCOPED_TRACE(cp);
        const CodePageTable *table = CodePageTable::find(cp);
        ASSERT_NE(table, nullptr);
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        const QString text = DecodeFromCodePage(all, cp);
        ASSERT_EQ(text.size(), 256);
        EXPECT_EQ(EncodeInCodePage(text, cp), all);
    }
    // The device-byte model itself.
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(ByteOfChar(CharOfByte(quint8(b))), b);
    EXPECT_EQ(CharOfByte(0x80), QChar(0x20AC));
    EXPECT_EQ(CharOfByte(0x81), QChar(0x0081)); // a slot that 1252 leaves free
    // U+0141 is not in 1252, so it has no byte of its own.
    EXPECT_EQ(ByteOfChar(QChar(0x0141)), quint8('?'));
}

TEST_F(CodePageTest, SystemCodePagesMustBeFullTables)
{
    SystemCodePages pages;
    // Device strings need exactly one character for each byte value. 932 uses byte pairs and 20127
    // defines just the lower 128 values, so neither can serve as the ANSI page.
    pages.ansiCodePage = 932;
    EXPECT_THROW(SystemCodePages::setCurrent(pages), RaisedError);
    pages.ansiCodePage = 20127;
    EXPECT_THROW(SystemCodePages::setCurrent(pages), RaisedError);
    pages.ansiCodePage = 1251;
    SystemCodePages::setCurrent(pages);
    EXPECT_EQ(CharOfByte(0xC0), QChar(0x0410));
}

TEST_F(CodePageTest, LocalesAndProposals)
{
    // The locale number is read and written: -1 asks for the system's locale and comes back as
    // 1033. The flag chooses between a locale's two pages, so 1049 gives 1251 with false and 866
    // with true.
    qint32 lcid = -1;
    EXPECT_EQ(GetLocaleCodePage(lcid, true), 850);
    EXPECT_EQ(lcid, 1033);
    lcid = 1049;
    EXPECT_EQ(GetLocaleCodePage(lcid, false), 1251);
    EXPECT_EQ(GetLocaleCodePage(lcid, true), 866);
    // An unknown locale is answered with -1 and raises nothing.
    lcid = 9999;
    EXPECT_EQ(GetLocaleCodePage(lcid, false), -1);

    // The first argument chooses the group of pages, and several proposals are joined with a
    // vertical bar. The system's locale decides within the group: 1033 gets 49996 here, and 3079
    // gets 49998 below.
    EXPECT_EQ(GetCodePageList(0, false), S("49996"));
    EXPECT_EQ(GetCodePageList(1, false), S("28591|28605"));
    EXPECT_EQ(GetCodePageList(2, true), S("20127"));
    EXPECT_EQ(GetCodePageList(2, false), S(""));
    SystemCodePages austria;
    austria.lcid = 3079;
    SystemCodePages::setCurrent(austria);
    EXPECT_EQ(GetCodePageList(0, false), S("49998"));
    SystemCodePages other;
    other.lcid = 1049;
    other.ansiCodePage = 1251;
    SystemCodePages::setCurrent(other);
    EXPECT_EQ(GetCodePageList(0, false), S(""));
    EXPECT_EQ(GetCodePageList(0, true), S("49999|49996"));
    EXPECT_EQ(GetCodePageList(1, false), S("28595"));
}

TEST_F(CodePageTest, UnchangedBetweenTheProgramsTextAndTheAnsiCodePage)
{
    // U+0141 is the telling character: 1252 lacks it, so it would turn into a question mark if the
    // text were really encoded.
    const QString text = QStringLiteral("Gr\u00FC\u00DFe \u20AC\u0141");
    EXPECT_EQ(ConvCharSet(text, -1, -1), text);
    EXPECT_EQ(ConvCharSet(text, -1, 1252), text);
    EXPECT_EQ(ConvCharSet(text, 1252, -1), text);
}

TEST_F(CodePageTest, Utf8BothWays)
{
    EXPECT_EQ(ConvCharSet(QStringLiteral("\u00E4"), -1, 65001), bytes({0xC3, 0xA4}));
    EXPECT_EQ(ConvCharSet(bytes({0xC3, 0xA4}), 65001, -1), QStringLiteral("\u00E4"));

    // Outside the basic plane: four bytes, no surrogate halves; NUL is kept.
    const QString clef = QString::fromUcs4(U"a\U0001D11E", 2) + QChar(0) + u'b';
    const QString encoded = ConvCharSet(clef, -1, 65001);
    EXPECT_EQ(encoded, bytes({'a', 0xF0, 0x9D, 0x84, 0x9E, 0, 'b'}));
    EXPECT_EQ(ConvCharSet(encoded, 65001, -1), clef);
}

TEST_F(CodePageTest, PendingUtf8BelongsToOneLink)
{
    // A decoder keeps the bytes of an unfinished character until the next call. 0xC3 gives no text
    // yet, and 0xA4 in a later call completes it to U+00E4, so each link needs a decoder of its
    // own.
    Utf8Decoder linkA, linkB;
    EXPECT_EQ(ConvCharSet(bytes({0xC3}), 65001, -1, {}, &linkA), S(""));
    EXPECT_TRUE(linkA.hasPending());
    // Another link's bytes do not join link A's sequence.
    EXPECT_EQ(ConvCharSet(bytes({'x'}), 65001, -1, {}, &linkB), S("x"));
    EXPECT_FALSE(linkB.hasPending());
    EXPECT_EQ(ConvCharSet(bytes({0xA4, 'y'}), 65001, -1, {}, &linkA), QStringLiteral("\u00E4y"));
    EXPECT_FALSE(linkA.hasPending());

    // A four-byte sequence cut in three pieces.
    EXPECT_EQ(linkA.decode(QByteArray("\xF0\x9F")), S(""));
    EXPECT_EQ(linkA.decode(QByteArray("\x98")), S(""));
    EXPECT_EQ(linkA.decode(QByteArray("\x80")), QString::fromUcs4(U"\U0001F600", 1));

    // Without a link's store an unfinished character is an error.
    EXPECT_THROW(ConvCharSet(bytes({0xC3}), 65001, -1), RaisedError);
}

TEST_F(CodePageTest, InvalidUtf8IsANumberedError)
{
    // In order: a continuation byte without a lead, an overlong slash, a lead followed by a
    // letter, a surrogate half, a value above U+10FFFF and an overlong zero.
    const QByteArray cases[] = {
        QByteArray("\x80"), QByteArray("\xC0\xAF"), QByteArray("\xC3\x41"),
        QByteArray("\xED\xA0\x80"), QByteArray("\xF5\x80\x80\x80"), QByteArray("\xE0\x80\x80"),
    };
    for (const QByteArray &c : cases) {
        SCOPED_TRACE(c.toHex().toStdString());
        // With a decoder given, a merely unfinished sequence would wait, so an error here means
        // that the bytes can never become valid.
        Utf8Decoder link;
        try {
            ConvCharSet(BytesToDeviceString(c), 65001, -1, {}, &link);
            ADD_FAILURE() << "no error";
        } catch (const RaisedError &e) {
            EXPECT_EQ(e.number(), Parse_InvAttrValue);
            EXPECT_TRUE(e.source().startsWith(S("CodePage/ConvCharSet/")));
        }
        // The failed bytes must not stay behind, or they would spoil the next text of the link.
        EXPECT_FALSE(link.hasPending());
    }
}

TEST_F(CodePageTest, SingleBytePagesAndPlaceholder)
{
    const QString text = QStringLiteral("\u00E4\u20AC\u0141");
    EXPECT_EQ(ConvCharSet(text, -1, 850), bytes({0x84, '?', '?'}));
    // A number in the definition is a character code, so 95 is the underscore; other text such as
    // # stands for itself.
    EXPECT_EQ(ConvCharSet(text, -1, 850, CharReplacement::parse(S("95"))), bytes({0x84, '_', '_'}));
    EXPECT_EQ(ConvCharSet(text, -1, 850, CharReplacement::parse(S("#"))), bytes({0x84, '#', '#'}));
    EXPECT_EQ(ConvCharSet(bytes({0x84, 0x9C}), 850, -1), QStringLiteral("\u00E4\u00A3"));
    // Between two code pages.
    EXPECT_EQ(ConvCharSet(bytes({0xE4}), 1252, 850), bytes({0x84}));
    // Byte 0xC0 is U+0410 in 1251, and 866 has that letter at 0x80.
    EXPECT_EQ(ConvCharSet(bytes({0xC0}), 1251, 866), bytes({0x80}));
}

TEST_F(CodePageTest, ReplacementDefinition)
{
    // The definition has four parts: the placeholder for characters the page lacks, GE_UML to
    // spell out German umlauts, and the texts for two ranges of control characters. Here both
    // ranges become 32, a blank.
    const CharReplacement blanks = CharReplacement::parse(S("63||32|32"));
    EXPECT_EQ(ConvCharSet(bytes({'a', 0, 9, 13, 31, 'b'}), -1, 1252, blanks), S("a    b"));
    EXPECT_EQ(ConvCharSet(QStringLiteral("\u00C4rger \u00DF"), -1, 1252, CharReplacement::parse(S("|GE_UML"))),
              S("Aerger ss"));
    // Codes 1 and 8 take the third part and 20 the fourth. A second part other than GE_UML leaves
    // the umlauts alone.
    const CharReplacement split = CharReplacement::parse(S("|x|<low>|<ctl>"));
    EXPECT_FALSE(split.germanUmlauts);
    EXPECT_EQ(ConvCharSet(bytes({1, 8, 20}), -1, 1252, split), S("<low><low><ctl>"));
    // Both ends of the range count: 98 is b and 99 is c.
    EXPECT_EQ(ReplaceCharRange(S("abc"), S("-"), 98, 99), S("a--"));
}

TEST_F(CodePageTest, UnknownCodePageIsANumberedError)
{
    try {
        ConvCharSet(S("abc"), -1, 12345);
        FAIL() << "no error";
    } catch (const RaisedError &e) {
        EXPECT_EQ(e.number(), Config_InvValue);
    }
    // 20127 defines no byte above 127, and reading one raises instead of giving a placeholder.
    EXPECT_THROW(ConvCharSet(bytes({0xE9}), 20127, -1), RaisedError);
}

TEST_F(CodePageTest, NationalIso646Variants)
{
    // These variants reuse ASCII places for national letters: in 49998, 91 holds U+00C4 and 126
    // holds U+00DF. The same byte therefore reads as a bracket or as a letter, depending on the
    // page.
    EXPECT_EQ(ConvCharSet(QStringLiteral("\u00C4\u00DF"), -1, 49998), bytes({91, 126}));
    EXPECT_EQ(ConvCharSet(QStringLiteral("\u00E9"), -1, 49998), S("?"));
    EXPECT_EQ(ConvCharSet(QStringLiteral("\u00E9"), -1, 49998, CharReplacement::parse(S("42"))), S("*"));
    // The ASCII characters whose places hold letters are lacking, not letters.
    EXPECT_EQ(ConvCharSet(S("[a]"), -1, 49998), S("?a?"));
    EXPECT_EQ(ConvCharSet(bytes({91, 126, 'a'}), 49998, -1), QStringLiteral("\u00C4\u00DFa"));
    EXPECT_EQ(ConvCharSet(S("(x)"), -1, 49996), S("{x}"));
    EXPECT_EQ(ConvCharSet(S("{x}"), 49996, -1), S("(x)"));
    EXPECT_TRUE(prompt.shown().isEmpty());
}

TEST_F(CodePageTest, RefusedConversionsShowTheirMessage)
{
    // National variants and double-byte pages convert only from or to page -1; a pair with another
    // page is refused with a message and ok set to false, not with an exception.
    struct Case { qint32 source; qint32 target; const char *message; };
    const Case cases[] = {
        {1252, 49998, "Error in ConvCharSet: conversion of CP_1252 codepage in ISO_646 not allowed "
                      "(please convert via UNI_CODE)"},
        {49998, 850, "Error in ConvCharSet: conversion of ISO_646 codepage in CP_850 not allowed "
                     "(please convert via UNI_CODE)"},
        {932, 1252, "Error in ConvCharSet: conversion of DBCS codepage in CP_1252 not allowed "
                    "(please convert via UNI_CODE)"},
        {1252, 936, "Error in ConvCharSet: conversion of CP_1252 codepage in DBCS not allowed "
                    "(please convert via UNI_CODE)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // A fresh prompt for each case makes the count of one message belong to this conversion
        // alone.
        HeadlessPrompt local;
        UserPrompt *previous = UserPrompt::install(&local);
        bool ok = true;
        // The tab falls into the second control range, whose replacement is the blank after the
        // last bar.
        EXPECT_EQ(ConvCharSet(S("a\tb"), c.source, c.target, CharReplacement::parse(S("||| ")), nullptr, &ok),
                  S("a b")); // the text after the replacements
        EXPECT_FALSE(ok);
        ASSERT_EQ(local.shown().size(), 1);
        EXPECT_TRUE(local.shown().first().endsWith(S(c.message)));
        UserPrompt::install(previous);
    }
    bool ok = true;
    EXPECT_EQ(ConvCharSet(S(""), 932, 1252, {}, nullptr, &ok), S(""));
    EXPECT_FALSE(ok);
}

TEST_F(CodePageTest, DoubleBytePages)
{
    const QString kana = QStringLiteral("\u3042A");    // HIRAGANA A, then A
    // One character may take one or two bytes: U+3042 becomes 0x82 0xA0, while A stays a single
    // byte.
    const QString sjis = ConvCharSet(kana, -1, 932);
    EXPECT_EQ(sjis, bytes({0x82, 0xA0, 'A'}));
    EXPECT_EQ(ConvCharSet(sjis, 932, -1), kana);
    EXPECT_EQ(ConvCharSet(bytes({0xB1}), 932, -1), QStringLiteral("\uFF71")); // half-width katakana
    const QString chinese = QStringLiteral("\u4E2D\u6587");
    EXPECT_EQ(ConvCharSet(ConvCharSet(chinese, -1, 936), 936, -1), chinese);
    EXPECT_EQ(ConvCharSet(ConvCharSet(QStringLiteral("\uD55C"), -1, 949), 949, -1), QStringLiteral("\uD55C"));
    EXPECT_EQ(ConvCharSet(ConvCharSet(chinese, -1, 950), 950, -1), chinese);
    EXPECT_EQ(ConvCharSet(QStringLiteral("\u00E4"), -1, 932, CharReplacement::parse(S("42"))), S("*"));
    // A character outside the basic plane that a page lacks is one placeholder.
    const QString emoji = QString::fromUcs4(U"\U0001F600", 1);
    // The emoji is a surrogate pair in UTF-16, but the two halves must not give two placeholders.
    EXPECT_EQ(ConvCharSet(emoji, -1, 932, CharReplacement::parse(S("42"))), S("*"));
    EXPECT_EQ(ConvCharSet(emoji, -1, 850), S("?"));
    // A lead byte without its second byte is a numbered error.
    EXPECT_THROW(ConvCharSet(bytes({'a', 0x82}), 932, -1), RaisedError);
}

TEST_F(CodePageTest, DisplayTargets)
{
    // 49983 keeps tabs and CR LF pairs but writes a lone LF and other control characters as
    // hexadecimal tags. 49982 also tags CR LF and escapes braces and backslashes.
    EXPECT_EQ(ConvCharSet(S("a\r\n\t\tb\nc\x07"), -1, 49983), S("a\r\n\t\tb[0A]c[07]"));
    EXPECT_EQ(ConvCharSet(S("{\\}\r\n"), -1, 49982), S("\\{\\\\\\}[0D][0A]"));
    EXPECT_EQ(ConvCharSet(S("{x}"), -1, 49984), S("\\{x\\}"));

    // Hexadecimal and decimal references become characters. One without digits, or with a number
    // beyond Unicode's last code point 1114111, stays as written.
    EXPECT_EQ(ConvCharSet(S("&#x41;&#66;&#X43;&#;&#12345678;"), -1, 49980), S("ABC&#;&#12345678;"));
    EXPECT_EQ(ConvCharSet(QStringLiteral("\u0141\uF8E0\uF8FF\u20AC"), -1, 49981),
              S("\\u321?\\u160?\\u9660?") + QChar(0x20AC));
    // The number is written as a signed 16-bit value: 0xFF71 is 65393, and 65393 - 65536 = -143.
    EXPECT_EQ(ConvCharSet(QStringLiteral("\uFF71"), -1, 49980), S("\\u-143?"));
    // What is written as an escape depends on the ANSI page: 1251 has the euro sign but not
    // U+00E9, and 28591 below is the reverse.
    SystemCodePages cyrillic;
    cyrillic.ansiCodePage = 1251;
    SystemCodePages::setCurrent(cyrillic);
    EXPECT_EQ(ConvCharSet(QStringLiteral("&#x20AC;\u00E9"), -1, 49980), QStringLiteral("\u20AC\\u233?"));
    SystemCodePages latin1;
    latin1.ansiCodePage = 28591;
    SystemCodePages::setCurrent(latin1);
    EXPECT_EQ(ConvCharSet(QStringLiteral("&#x20AC;\u00E9"), -1, 49980), QStringLiteral("\\u8364?\u00E9"));
}

} // namespace
