/*
 * Pins down how sensitive values are made unreadable in monitor texts and when that has to happen.
 * Tables drive MaskField through its mask types, and smaller tests cover the helpers that work on
 * one value or on a value inside a longer text. The second half deals with the decision:
 * GetMonMaskMode derives a mode from 0 to 3, and IsMaskNeeded combines a mode of that scale with
 * the object's name and the message type. Where the mode is missing or cannot be read, the
 * expected answer is to mask. The last test changes collections between calls, because a
 * remembered answer must not outlive the state it was made for.
 */
#include "monitor/Masking.h"

#include "core/ObjPropertyCol.h"
#include "monitor/MonLineTags.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

// Sixteen digits give easy numbers for the percentages: 25 % is 4 characters, and 33 % is 5.28,
// kept as 5.
const QString kCard = QStringLiteral("4111111111111111");
const QString kTrack2 = QStringLiteral("4111111111111111=2512101");

// One call of MaskField and its expected result. The two keep values are percentages of the
// length, and only when both are 0 do the defaults apply.
struct MaskCase
{
    const char *what;
    qint32 maskType;
    QString value;
    // A set of single separator characters in order of preference, not one separator string.
    QString option;
    QString maskChar;
    qint32 keepStart;
    qint32 keepEnd;
    QString masked;
};

class MaskFieldTest : public ::testing::TestWithParam<MaskCase>
{
};

TEST_P(MaskFieldTest, MaskedValue)
{
    const MaskCase &c = GetParam();
    // MaskField writes the values it really used back into these three arguments, so it needs
    // variables of its own; the test parameter is const.
    QString maskChar = c.maskChar;
    qint32 keepStart = c.keepStart;
    qint32 keepEnd = c.keepEnd;
    EXPECT_EQ(MaskField(c.value, c.maskType, c.option, maskChar, keepStart, keepEnd), c.masked) << c.what;
}

// D ranks before the equals sign. In "12345=6789D1" the cut is therefore at the D, although the
// equals sign comes first in the text: 6789 stays readable and the D and the 1 are masked.
const QString D = QStringLiteral("D=");
// Stands for a mask character that was not given, so that the default of the mask type is used.
const QString none;
const QString X = QStringLiteral("X");
const QString star = QStringLiteral("*");

// The lengths are chosen to sit at the limits. Type 0 keeps four characters but no more than 49 %:
// of six characters that is 2.94, so three stay. Type 3 masks an item of seven characters, keeping
// two at each end, but leaves one of five alone. Type 8 writes the placeholder of 11 characters
// into a word of 18, with three stars before it and four after, while a word of 17 gets stars
// only. Type 1 falls back to the placeholder when both kept parts together exceed the value, as
// with 60 % and 60 %.
INSTANTIATE_TEST_SUITE_P(
    Types, MaskFieldTest,
    ::testing::Values(
        // 0: all but the last four.
        MaskCase{"card number", 0, kCard, D, none, 0, 0, QStringLiteral("XXXXXXXXXXXX1111")},
        MaskCase{"short value keeps 49 %", 0, QStringLiteral("123456"), D, none, 0, 0, QStringLiteral("XXX456")},
        MaskCase{"blanks stay", 0, QStringLiteral("4111 1111 1111 1111"), D, none, 0, 0,
                 QStringLiteral("XXXX XXXX XXXX 1111")},
        MaskCase{"blank value unchanged", 0, QStringLiteral("   "), D, none, 0, 0, QStringLiteral("   ")},
        // The kept percentages do not apply to type 0.
        MaskCase{"enciphered value", 0, QStringLiteral("MorCryptPB|QUJDREVGR0hJSktM"), D, none, 20, 10,
                 QString(23, QLatin1Char('X')) + QStringLiteral("SktM")},
        // 1: the middle between 25 % and 33 % by default.
        MaskCase{"middle", 1, kCard, D, none, 0, 0, QStringLiteral("4111XXXXXXX11111")},
        MaskCase{"middle given percentages", 1, kCard, D, none, 60, 0, QStringLiteral("4111111111XXXXXX")},
        MaskCase{"middle overlapping", 1, QStringLiteral("1234567890"), D, none, 60, 60,
                 QStringLiteral("MASKED-DATA")},
        // 2: track data from the separator on.
        MaskCase{"track 2", 2, kTrack2, D, none, 0, 0, QStringLiteral("XXXXXXXXXXXX1111XXXXXXXX")},
        MaskCase{"first listed separator wins", 2, QStringLiteral("12345=6789D1"), D, none, 0, 0,
                 QStringLiteral("XXXXXX6789XX")},
        MaskCase{"no separator", 2, kCard, D, none, 0, 0, QStringLiteral("XXXXXXXXXXX1111X")},
        MaskCase{"separator first", 2, QStringLiteral("=123"), D, none, 0, 0, QStringLiteral("XXXX")},
        // 3: long items of an "="-list in their middle.
        MaskCase{"list", 3, kTrack2, D, none, 0, 0, QStringLiteral("4111XXXXXXX11111=25XXX01")},
        MaskCase{"short items stay", 3, QStringLiteral("12345=6"), D, none, 0, 0, QStringLiteral("12345=6")},
        // 4: everything.
        MaskCase{"whole", 4, kCard, D, none, 0, 0, QString(16, QLatin1Char('X'))},
        MaskCase{"whole with blanks", 4, QStringLiteral("12 4"), D, none, 0, 0, QStringLiteral("XXXX")},
        // 5 and unknown types: nothing.
        MaskCase{"none", 5, kCard, D, none, 0, 0, kCard},
        MaskCase{"unknown type", 10, kCard, D, none, 0, 0, kCard},
        MaskCase{"negative type", -1, kCard, D, none, 0, 0, kCard},
        // 6: digit runs in a free text.
        MaskCase{"grouped card number in text", 6, QStringLiteral("Card 4111 1111 1111 1234 room 123 ok"), D, none,
                 0, 0, QStringLiteral("Card XXXX XXXX XXXX 1234 room 123 ok")},
        MaskCase{"four digits alone", 6, QStringLiteral("PIN 1234 ok"), D, none, 0, 0, QStringLiteral("PIN XXXX ok")},
        MaskCase{"short run that is no number", 6, QStringLiteral("on 12-34-56 at"), D, none, 0, 0,
                 QStringLiteral("on XX-XX-XX at")},
        MaskCase{"last run counts characters", 6, QStringLiteral("on 12-34-56"), D, none, 0, 0,
                 QStringLiteral("on XXXX4-56")},
        MaskCase{"three digits stay", 6, QStringLiteral("123"), D, none, 0, 0, QStringLiteral("123")},
        // 7 and 9: every digit.
        MaskCase{"digits", 7, QStringLiteral("Zip 12345, St 7"), D, none, 0, 0, QStringLiteral("Zip XXXXX, St X")},
        MaskCase{"expiry", 9, QStringLiteral("12/25"), D, none, 0, 0, QStringLiteral("XX/XX")},
        // 8: words.
        MaskCase{"words", 8, QStringLiteral("abc de\tf"), D, none, 0, 0, QStringLiteral("*** **\t*")},
        MaskCase{"word of 18", 8, QString(18, QLatin1Char('a')), D, none, 0, 0,
                 QStringLiteral("***MASKED-DATA****")},
        MaskCase{"word of 20", 8, QStringLiteral("x ") + QString(20, QLatin1Char('a')), D, none, 0, 0,
                 QStringLiteral("* ****MASKED-DATA*****")},
        MaskCase{"word of 17", 8, QString(17, QLatin1Char('a')), D, none, 0, 0, QString(17, QLatin1Char('*'))},
        MaskCase{"words with X", 8, QString(20, QLatin1Char('a')), D, X, 0, 0, QString(20, QLatin1Char('X'))},
        // A given character other than for type 8 gives way to "X".
        MaskCase{"star given", 4, QStringLiteral("12"), D, star, 0, 0, QStringLiteral("XX")}));

// The caller sees which character and percentages were used. Type 0 defaults to 25 and 25, the
// other types listed to 25 and 33. One percentage that is not 0 is enough to keep both as given,
// so 20 and 0 stay 20 and 0.
TEST(MaskField, WritesBackDefaults)
{
    struct Case
    {
        qint32 maskType;
        QString maskChar;
        qint32 keepStart, keepEnd;
        QString expectedChar;
        qint32 expectedStart, expectedEnd;
    };
    const Case cases[] = {
        {0, none, 0, 0, X, 25, 25},      {1, none, 0, 0, X, 25, 33},   {8, none, 0, 0, star, 25, 33},
        {8, X, 0, 0, X, 25, 33},         {4, star, 0, 0, X, 25, 33},   {1, none, 20, 0, X, 20, 0},
        {0, none, 0, 10, X, 0, 10},
    };
    for (const Case &c : cases) {
        QString maskChar = c.maskChar;
        qint32 keepStart = c.keepStart;
        qint32 keepEnd = c.keepEnd;
        // The masked text is of no interest here, only what the call leaves in its three reference
        // arguments.
        MaskField(kCard, c.maskType, D, maskChar, keepStart, keepEnd);
        EXPECT_EQ(maskChar, c.expectedChar) << c.maskType;
        EXPECT_EQ(keepStart, c.expectedStart) << c.maskType;
        EXPECT_EQ(keepEnd, c.expectedEnd) << c.maskType;
    }
}

TEST(MaskHelpers, MiddleKeepsBlanksAndRoundsHalfToEven)
{
    // 10 % of 25 characters is 2.5: kept as 2.
    EXPECT_EQ(MaskMiddle(QStringLiteral("abcdefghijklmnopqrstuvwxy"), X, 10, 10),
              QStringLiteral("ab") + QString(21, QLatin1Char('X')) + QStringLiteral("xy"));
    // Unlike in MaskField, two zeros are no request for defaults here: nothing is kept and only
    // the blanks survive.
    EXPECT_EQ(MaskMiddle(QStringLiteral("ab cd ef"), X, 0, 0), QStringLiteral("XX XX XX"));
    // A percentage below zero yields the placeholder instead of a partly readable value.
    EXPECT_EQ(MaskMiddle(kCard, X, -10, 0), QStringLiteral("MASKED-DATA"));
    // An empty mask character never leaves the value in the clear.
    EXPECT_EQ(MaskKeepLast(kCard, none, 4), QStringLiteral("XXXXXXXXXXXX1111"));
}

TEST(MaskInText, OnlyAfterTheSeparator)
{
    // The same number stands three times, twice after "CN=" and once after "Ref ". Only the two
    // after the separator may change, which shows that the search takes both together.
    const QString text = QStringLiteral("CN=4111111111111111|Ref 4111111111111111|CN=4111111111111111");
    EXPECT_EQ(MaskInText(text, kCard, 0, QStringLiteral("CN="), D, none, 0, 0),
              QStringLiteral("CN=XXXXXXXXXXXX1111|Ref 4111111111111111|CN=XXXXXXXXXXXX1111"));
    // A blank text comes back empty, not as the blanks it was, while a blank search value in the
    // next check leaves the text untouched.
    EXPECT_EQ(MaskInText(QStringLiteral("  "), kCard, 0, QStringLiteral("="), D, none, 0, 0), QString());
    EXPECT_EQ(MaskInText(text, QStringLiteral(" "), 0, QStringLiteral("="), D, none, 0, 0), text);
}

struct ModeCase
{
    const char *fktLogo;
    // No value means that the setting is absent, which is not the same as 0.
    std::optional<qint32> cardDataMask;
    const char *checkMonMask;
    qint32 mode;
};

// A known start of the logo, matched with its case, can overrule the card data setting: VXA with 3
// gives 1, and KOVA1 with 2 gives 3. For other logos, blank ones included, 1 to 3 are taken as
// they are, and a missing value, 4 or -1 gives 0. The switch-off word wins over both, but only in
// its exact spelling.
TEST(GetMonMaskMode, Table)
{
    const ModeCase cases[] = {
        {"ZVT1", std::nullopt, "", 2},
        {"ZVT1", std::nullopt, "TorfKap", 0},
        {"ZVT1", std::nullopt, "torfkap", 2},
        {"ZVT1", 3, "TorfKap", 0},
        {"KOVA1", 2, "", 3},
        {"KOVA1", 1, "", 1},
        {"KOV", 2, "", 2},
        {"VCT01", std::nullopt, "", 3},
        {"VXA", 3, "", 1},
        {"NK1x", 0, "", 2},
        {"TP2", std::nullopt, "", 2},
        {"SLK", std::nullopt, "", 2},
        {"SL4", std::nullopt, "", 2},
        {"SL6", std::nullopt, "", 2},
        {"VC", std::nullopt, "", 0},
        {"vct", std::nullopt, "", 0},
        {"ABC1", std::nullopt, "", 0},
        {"ABC1", 1, "", 1},
        {"ABC1", 3, "", 3},
        {"ABC1", 4, "", 0},
        {"ABC1", -1, "", 0},
        {"", 2, "", 2},
        {"   ", 1, "", 1},
    };
    for (const ModeCase &c : cases) {
        // Fresh settings for each case keep the default switch-off value, which is the word the
        // table uses.
        MonMaskSettings settings;
        settings.checkMonMask = QString::fromLatin1(c.checkMonMask);
        EXPECT_EQ(GetMonMaskMode(QString::fromLatin1(c.fktLogo), c.cardDataMask, settings), c.mode)
            << c.fktLogo << " " << c.checkMonMask;
    }
}

TEST(GetMonMaskMode, SwitchOffValueIsASetting)
{
    MonMaskSettings settings;
    settings.switchOffValue = QStringLiteral("Other");
    settings.checkMonMask = QStringLiteral("TorfKap");
    // Once another value is set, the default word has no effect and the logo decides again.
    EXPECT_EQ(GetMonMaskMode(QStringLiteral("ZVT1"), std::nullopt, settings), 2);
    settings.checkMonMask = QStringLiteral("Other");
    EXPECT_EQ(GetMonMaskMode(QStringLiteral("ZVT1"), std::nullopt, settings), 0);
    // An empty switch-off value never matches the missing attribute.
    settings.switchOffValue.clear();
    // Both strings are now empty and would compare equal; a plain comparison would turn the
    // masking off for everyone who set neither.
    settings.checkMonMask.clear();
    EXPECT_EQ(GetMonMaskMode(QStringLiteral("ZVT1"), std::nullopt, settings), 2);
}

// Modes 1 and 2 name one direction each and 3 names both. Numbers on either side of the range 0 to
// 3 get the same text instead of failing.
TEST(GetMonMaskText, Texts)
{
    EXPECT_EQ(GetMonMaskText(0), QStringLiteral("Don't mask security relevant fields"));
    EXPECT_EQ(GetMonMaskText(1), QStringLiteral("Mask security relevant fields for incoming schemas"));
    EXPECT_EQ(GetMonMaskText(2), QStringLiteral("Mask security relevant fields for outgoing schemas"));
    EXPECT_EQ(GetMonMaskText(3), QStringLiteral("Mask security relevant fields for all schemas"));
    EXPECT_EQ(GetMonMaskText(4), QStringLiteral("Invalid setting"));
    EXPECT_EQ(GetMonMaskText(-1), QStringLiteral("Invalid setting"));
}

struct LineCase
{
    const char *objName; // nullptr: no ObjName item
    Variant monMask;     // Empty here means: no MonMask item
    // In this table 8 and 12 go one way, and 10, 11 and 13 the other; the side of the object
    // decides which way a mode covers.
    qint32 messType;
    bool masked;
};

// The two sides mirror each other: with mode 2, type 10 is masked for QOR1 but not for PMS2. A
// name on neither side, also one that differs only in case, is left unmasked as long as the mode
// can be read. Without an object name even mode 0 masks. The value 1e12 does not fit a 32-bit mode
// and counts as unreadable.
TEST(IsMaskNeeded, Table)
{
    const LineCase cases[] = {
        // Device side, mode 2: what it receives is masked.
        {"QOR1", Variant(2), 10, true},
        {"QOR1", Variant(2), 8, false},
        {"QOR1", Variant(1), 8, true},
        {"QOR1", Variant(1), 11, false},
        // PMS side, mode 1: what it receives is masked.
        {"PMS1", Variant(1), 13, true},
        {"PMS1", Variant(1), 12, false},
        {"PMS2", Variant(2), 12, true},
        {"PMS2", Variant(2), 10, false},
        {"PMS2", Variant(3), 11, true},
        // Neither side.
        {"XYZ1", Variant(3), 10, false},
        {"qor1", Variant(3), 8, false},
        // Mode 0 masks nothing.
        {"QOR1", Variant(0), 10, false},
        {"PMS1", Variant(0), 1, false},
        // A mode in text form counts.
        {"QOR1", Variant(u"2"), 13, true},
        // No mode yet, or none that reads: everything is masked.
        {"QOR1", Variant(), 8, true},
        {"XYZ1", Variant(), 8, true},
        {"QOR1", Variant::null(), 8, true},
        {"QOR1", Variant(u"two"), 8, true},
        {"QOR1", Variant(1e12), 8, true},
        {nullptr, Variant(0), 8, true},
    };
    for (const LineCase &c : cases) {
        // A new collection for each case, so an item left out is really absent and not left over
        // from the case before.
        ObjPropertyCol col;
        if (c.objName)
            col.set(QStringLiteral("ObjName"), Variant(QString::fromLatin1(c.objName)));
        if (!c.monMask.isEmpty())
            col.set(QStringLiteral("MonMask"), c.monMask);
        EXPECT_EQ(IsMaskNeeded(col, c.messType), c.masked)
            << (c.objName ? c.objName : "(none)") << " " << c.monMask.toString().toStdString() << " " << c.messType;
    }
}

} // namespace

// The decision is remembered per collection state: it follows a change of
// the mode or the name at once, and collections asked in turn never get each
// other's answer.
TEST(IsMaskNeeded, FollowsTheCollectionAsItChanges)
{
    ObjPropertyCol device;
    device.set(QStringLiteral("ObjName"), Variant(QStringLiteral("QOR1")));
    device.set(QStringLiteral("MonMask"), Variant(2));
    // Same mode as the device but the other side, so each question gets the opposite answer for
    // the two.
    ObjPropertyCol pms;
    pms.set(QStringLiteral("ObjName"), Variant(QStringLiteral("PMS1")));
    pms.set(QStringLiteral("MonMask"), Variant(2));
    // Asking both in turn more than once makes a remembered answer come into play; one kept
    // without regard to the collection would fail here.
    for (int round = 0; round < 3; ++round) {
        EXPECT_TRUE(IsMaskNeeded(device, MonRecReceived));
        EXPECT_FALSE(IsMaskNeeded(device, MonRecSend));
        EXPECT_FALSE(IsMaskNeeded(pms, MonRecReceived));
        EXPECT_TRUE(IsMaskNeeded(pms, MonRecSend));
    }
    device.set(QStringLiteral("MonMask"), Variant(1));
    EXPECT_FALSE(IsMaskNeeded(device, MonRecReceived));
    EXPECT_TRUE(IsMaskNeeded(device, MonRecSend));
    // The copy keeps the name and mode of this moment. The changes to the device below must not
    // reach it, nor may it hand its answer back to the device.
    const ObjPropertyCol copy = device;
    EXPECT_TRUE(IsMaskNeeded(copy, MonRecSend));
    device.set(QStringLiteral("ObjName"), Variant(QStringLiteral("XYZ1")));
    EXPECT_FALSE(IsMaskNeeded(device, MonRecSend));
    EXPECT_TRUE(IsMaskNeeded(copy, MonRecSend));
    // The name is on neither side by now and was unmasked just before; without a mode both
    // directions are masked all the same.
    device.remove(QStringLiteral("MonMask"));
    EXPECT_TRUE(IsMaskNeeded(device, MonRecSend));
    EXPECT_TRUE(IsMaskNeeded(device, MonRecReceived));
}
