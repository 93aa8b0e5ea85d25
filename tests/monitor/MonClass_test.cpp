/*
 * Feeds a monitor numbered messages through Display and checks what comes back from its text box,
 * state-bar panels, log file and masking mode. Most tests change the fixture's settings, call
 * init(), send messages and then compare; settings changed later reach the open monitor only
 * through SetLineSettings. Stamps follow the fixture's clock, which starts at 2026-03-05 10:00:00
 * and moves when a test advances it, so exact times can be compared. Lines reach the log file in
 * batches, so tests that read it first write the waiting lines or close the monitor. Regional
 * settings and code pages are shared state, so tests that change them set them back.
 */
#include "monitor/MonClass.h"

#include "core/CollectionRoutines.h"
#include "monitor/LinkStateNames.h"
#include "core/CodePage.h"
#include "core/RegionalSettings.h"
#include "monitor/Masking.h"
#include "monitor/MonLineTags.h"
#include "monitor/MonRtfLog.h"
#include "core/RaisedError.h"
#include "monitor/MonTestKit.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace qor;
using qortest::MonTest;

namespace {

// ---- Lines: detail filter, colour and boldness ----

struct StyleCase
{
    qint32 messType;
    // A negative value marks a record, which the test takes as shown at detail -1 as well as at 1
    // to 4.
    qint32 lowestLevel; // shown from this detail level on (records: any level but 0)
    // Turns the threshold into an exact match: with lowestLevel 4 the line is expected at detail 4
    // and at no other.
    bool onlyThatLevel;
    MonColor color;
    bool bold;
};

constexpr MonColor kBlack{0, 0, 0};
constexpr MonColor kRed{255, 0, 0};
constexpr MonColor kBlue{0, 0, 255};

// Each row becomes a test of its own. MonMessLvl3, for instance, is expected at details 3 and 4
// only, black and not bold.
const StyleCase kStyleCases[] = {
    {MonErr, 1, false, kRed, true},
    {MonErrMsg, 1, false, kBlack, false},
    {MonMessLvl1, 1, false, kRed, true},
    {MonMessLvl1Plain, 1, false, kBlack, false},
    {MonMessLvl2, 2, false, kBlack, false},
    {MonMessLvl3, 3, false, kBlack, false},
    {MonMessLvl4, 4, false, kBlack, false},
    {MonRecSend, -1, false, kBlue, false},
    {MonRecSendRepeat, -1, false, kBlue, false},
    {MonRecReceived, -1, false, kRed, false},
    {MonRecReceivedRepeat, -1, false, kRed, false},
    {MonXmlSend, 3, false, {0, 112, 112}, false},
    {MonXmlReceived, 3, false, {160, 0, 160}, false},
    {MonDbAction, 4, true, {0, 128, 0}, false},
};

// Joins the monitor fixture with a table row, so each row starts with a fresh monitor and no text
// left by another type.
class MonLineStyleTest : public MonTest, public ::testing::WithParamInterface<StyleCase>
{
};

// One open monitor is taken through all the levels, so this also shows that SetLineSettings
// changes the filter without a new Init.
TEST_P(MonLineStyleTest, ShownByDetailLevelInItsColour)
{
    const StyleCase c = GetParam();
    settings.monDetail = QStringLiteral("4");
    init();
    // Detail -1 separates the two kinds of line: a record is shown there because -1 is not 0,
    // while a message of level 1 is hidden because -1 is below 1.
    for (qint32 detail : {-1, 0, 1, 2, 3, 4}) {
        // Works on a copy, so the fixture's settings stay as they were given to init().
        MonSettings line = settings;
        line.monDetail = QString::number(detail);
        mon.SetLineSettings(line);
        // The length taken here serves twice: growth tells that a line was added, and the same
        // number is the index of that line's first character for formatAt.
        const qsizetype before = mon.box()->length();
        mon.Display(c.messType, QStringLiteral("text %1").arg(detail));
        // Records are decided first, so their -1 is never compared as a level. For MonMessLvl2 at
        // detail 1 the last branch gives 1 >= 2, so nothing may be added.
        const bool expected = c.lowestLevel < 0 ? detail != 0
                              : c.onlyThatLevel ? detail == c.lowestLevel
                                                : detail >= c.lowestLevel;
        EXPECT_EQ(mon.box()->length() > before, expected) << "type " << c.messType << " detail " << detail;
        if (expected) {
            // The text carries the detail number, so a line left from an earlier round cannot pass
            // for this one.
            EXPECT_TRUE(lastLine().endsWith(QStringLiteral("text %1").arg(detail)));
            const MonCharFormat f = mon.box()->formatAt(before);
            EXPECT_EQ(f.color, c.color) << "type " << c.messType;
            EXPECT_EQ(f.bold, c.bold) << "type " << c.messType;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryType, MonLineStyleTest, ::testing::ValuesIn(kStyleCases));

TEST_F(MonTest, DetailLevelIsTheNumberTheSettingBeginsWith)
{
    // The number read is 2.5 and the rest is ignored. Rounded to even it gives level 2, so a level
    // 2 message appears and a level 3 message does not.
    settings.monDetail = QStringLiteral("2.5.1");
    init();
    qsizetype before = mon.box()->length();
    mon.Display(MonMessLvl2, QStringLiteral("shown at level 2"));
    EXPECT_GT(mon.box()->length(), before);
    before = mon.box()->length();
    mon.Display(MonMessLvl3, QStringLiteral("needs level 3"));
    EXPECT_EQ(mon.box()->length(), before);
}

// The level is the number the setting begins with, rounded halves to even;
// one that no 32-bit number holds counts as a setting without a number, 0.
TEST_F(MonTest, DetailLevelIsRoundedAndOneBeyondItsWidthIsZero)
{
    init();
    // "2.5" rounds to 2 and "3.5" to 4, which is why only the second shows levels 3 and 4. "0.5"
    // rounds to 0 and hides even errors. 99999999999 is above 2147483647 and so counts as 0, not
    // as a very high level.
    const struct
    {
        const char *detail;
        bool error;  // type 1, from level 1
        bool level3; // from level 3
        bool level4; // from level 4
    } cases[] = {
        {"2.5", true, false, false}, {"3.5", true, true, true},     {"2.6 and more", true, true, false},
        {"0.5", false, false, false}, {"99999999999", false, false, false}, {"-99999999999", false, false, false},
        {"4", true, true, true},
    };
    for (const auto &c : cases) {
        MonSettings next = settings;
        next.monDetail = QString::fromLatin1(c.detail);
        mon.SetLineSettings(next);
        // Measures each type from the length just before its own line, so a line written by one
        // check does not disturb the next.
        const auto shows = [&](qint32 type) {
            const qsizetype before = mon.box()->length();
            mon.Display(type, QStringLiteral("line"));
            return mon.box()->length() > before;
        };
        EXPECT_EQ(shows(MonErr), c.error) << c.detail;
        EXPECT_EQ(shows(MonMessLvl3), c.level3) << c.detail;
        EXPECT_EQ(shows(MonMessLvl4), c.level4) << c.detail;
    }
}

TEST_F(MonTest, LineIsTimeStampTagAndText)
{
    // "N" takes the reference counters out of record lines; without it a send line would read
    // "#0/0 ->" and the exact comparison would fail.
    settings.monRefNum = QStringLiteral("N");
    init();
    mon.Display(MonRecSend, QStringLiteral("AB|CD"));
    EXPECT_EQ(lastLine(), QStringLiteral("[03.05/10:00:00] -> AB|CD"));
    mon.Display(MonErr, QStringLiteral("went wrong"));
    // An error puts its text on a line of its own below the stamp and tag, so the last two lines
    // of the box have to be looked at.
    const QStringList lines = boxLines();
    EXPECT_EQ(lines.at(lines.size() - 2), QStringLiteral("[03.05/10:00:00] <Error>"));
    EXPECT_EQ(lines.last(), QStringLiteral("went wrong"));
}

TEST_F(MonTest, DateAndTimeFormatsOfTheStamp)
{
    settings.monRefNum = QStringLiteral("N");
    // In the date format "mm" is the month, while minutes are written "n" in the time format, so
    // the two cannot be mixed up.
    settings.monDateFormat = QStringLiteral("dd.mm.yyyy");
    settings.monTimeFormat = QStringLiteral("h:n:s.00");
    init();
    // 3250 ms after 10:00:00 is 3.25 s. Single letters give no leading zero, hence "10:0:3.25",
    // and ".00" shows hundredths.
    loop.advance(3250);
    mon.Display(MonRecReceived, QStringLiteral("X"));
    EXPECT_EQ(lastLine(), QStringLiteral("[05.03.2026/10:0:3.25] <- X"));
}

// The stamp follows the clock to the second (and to the fraction when the
// format shows one), a change of the formats and of the regional time
// separator, line by line.
TEST_F(MonTest, StampFollowsClockFormatsAndSeparator)
{
    settings.monRefNum = QStringLiteral("N");
    init();
    // Moves the clock first and displays afterwards, so the stamp returned belongs to the new
    // time. The steps add up from one call to the next.
    const auto stampAfter = [&](qint64 ms) {
        loop.advance(ms);
        mon.Display(MonRecReceived, QStringLiteral("X"));
        return lastLine();
    };
    EXPECT_EQ(stampAfter(0), QStringLiteral("[03.05/10:00:00] <- X"));
    // At 999 ms the stamp still shows second 00, so the fraction is cut off and not rounded; one
    // more millisecond brings 01.
    EXPECT_EQ(stampAfter(999), QStringLiteral("[03.05/10:00:00] <- X"));
    EXPECT_EQ(stampAfter(1), QStringLiteral("[03.05/10:00:01] <- X"));
    EXPECT_EQ(stampAfter(59000), QStringLiteral("[03.05/10:01:00] <- X"));
    MonSettings line = settings;
    line.monTimeFormat = QStringLiteral("hh:nn:ss.000");
    mon.SetLineSettings(line);
    EXPECT_EQ(stampAfter(0), QStringLiteral("[03.05/10:01:00.000] <- X"));
    EXPECT_EQ(stampAfter(7), QStringLiteral("[03.05/10:01:00.007] <- X"));
    EXPECT_EQ(stampAfter(1), QStringLiteral("[03.05/10:01:00.008] <- X"));
    line.monDateFormat = QStringLiteral("yyyy-mm-dd");
    mon.SetLineSettings(line);
    EXPECT_EQ(stampAfter(0), QStringLiteral("[2026-03-05/10:01:00.008] <- X"));
    // The regional settings are shared by the whole process. The old ones are kept here and put
    // back before the result is compared, so later stamps and tests see the usual separator.
    const RegionalSettings before = RegionalSettings::current();
    RegionalSettings regional = before;
    regional.timeSeparator = QStringLiteral("-");
    RegionalSettings::setCurrent(regional);
    const QString separated = stampAfter(0);
    RegionalSettings::setCurrent(before);
    EXPECT_EQ(separated, QStringLiteral("[2026-03-05/10-01-00.008] <- X"));
    EXPECT_EQ(stampAfter(0), QStringLiteral("[2026-03-05/10:01:00.008] <- X"));
    // Across midnight the date and the time come from the same reading.
    line.monTimeFormat = QStringLiteral("hh:nn:ss");
    mon.SetLineSettings(line);
    // The clock stands at 10:01:00.008, which is 36060008 ms into the day. Adding 50338992 gives
    // 86399000, exactly 23:59:59.000, so the next 999 ms stay within that second and 1 ms more
    // reaches midnight.
    EXPECT_EQ(stampAfter(50338992), QStringLiteral("[2026-03-05/23:59:59] <- X"));
    EXPECT_EQ(stampAfter(999), QStringLiteral("[2026-03-05/23:59:59] <- X"));
    EXPECT_EQ(stampAfter(1), QStringLiteral("[2026-03-06/00:00:00] <- X"));
}

// A format of the same length, given as a literal or read again as a new
// text, shapes the next stamp at once, as does the level of detail.
TEST_F(MonTest, SettingsOfTheSameLengthTakeEffectAtOnce)
{
    settings.monRefNum = QStringLiteral("N");
    init();
    // Sends a record and returns the last line of the box, which is the earlier line when the
    // level of detail keeps the record out.
    const auto line = [&] {
        mon.Display(MonRecReceived, QStringLiteral("X"));
        return lastLine();
    };
    EXPECT_EQ(line(), QStringLiteral("[03.05/10:00:00] <- X"));
    // The rows build on each other. At detail 0 the record is not written, so the fourth row
    // expects the line the third one left; the fifth then shows that "mm/dd" had been taken over
    // meanwhile.
    const struct
    {
        QString dateFormat;
        QString detail;
        QString expected; // the last line after a record
    } cases[] = {
        {QString::fromLatin1("dd.mm"), QString::fromLatin1("3"), QStringLiteral("[05.03/10:00:00] <- X")},
        {QString::fromLatin1("dd.mm"), QString::fromLatin1("3"), QStringLiteral("[05.03/10:00:00] <- X")},
        {QStringLiteral("mm.dd"), QStringLiteral("3"), QStringLiteral("[03.05/10:00:00] <- X")},
        {QString::fromLatin1("mm/dd"), QString::fromLatin1("0"), QStringLiteral("[03.05/10:00:00] <- X")},
        {QString::fromLatin1("mm/dd"), QString::fromLatin1("1"), QStringLiteral("[03/05/10:00:00] <- X")},
    };
    for (const auto &c : cases) {
        MonSettings next = settings;
        next.monDateFormat = c.dateFormat;
        next.monDetail = c.detail;
        mon.SetLineSettings(next);
        EXPECT_EQ(line(), c.expected) << qPrintable(c.dateFormat) << " " << qPrintable(c.detail);
    }
}

// The counters of the lines and of the panel as they go up and down between
// more values than are kept ready.
TEST_F(MonTest, ReferenceCountersFollowEveryChange)
{
    init();
    // Seven different pairs with some coming back later, and the list is run twice, so a text kept
    // from an earlier pair has to be found again under the right counters.
    const char *values[] = {"1|0", "0|1", "2|0", "0|0", "3|4", "5|6", "1|0", "7|7", "0|1", "3|4"};
    for (int round = 0; round < 2; ++round) {
        for (const char *value : values) {
            // Sets the counters without sending a record; the record after it must then show them,
            // for example "3|4" as "#3/4".
            mon.Display(MonRefNum, QString::fromLatin1(value));
            mon.Display(MonRecSend, QStringLiteral("R"));
            QString shown = QString::fromLatin1(value);
            shown.replace(u'|', u'/');
            EXPECT_EQ(lastLine(), QStringLiteral("[03.05/10:00:00]#") + shown + QStringLiteral(" -> R")) << value;
            EXPECT_EQ(mon.stateBar()->panel(QStringLiteral("RefNum"))->text, QStringLiteral("Ref#:") + shown)
                << value;
        }
    }
}

TEST_F(MonTest, DetailZeroWritesNothingToBoxOrPlainLog)
{
    settings = plainText(-1);
    settings.monDetail = QStringLiteral("0");
    init();
    const qsizetype before = mon.box()->length();
    // Goes by number, not by name, so errors, messages and records are all tried at detail 0. Type
    // 1 is the error.
    for (qint32 type = 1; type <= 14; ++type)
        mon.Display(type, QStringLiteral("line"));
    EXPECT_EQ(mon.box()->length(), before);
    // Closing comes before reading, so a line still waiting to be written would be in the file by
    // then and be noticed.
    mon.Closed();
    EXPECT_TRUE(readFile(QStringLiteral("SIM_QOR1.TXT")).isEmpty());
}

TEST_F(MonTest, HexDisplayOfRecords)
{
    settings.monType = QStringLiteral("HEX");
    settings.monRefNum = QStringLiteral("N");
    init();
    // Each character becomes its code in two hexadecimal digits within brackets: "A" is 0x41 and
    // "B" is 0x42.
    mon.Display(MonRecReceived, QStringLiteral("AB"));
    EXPECT_EQ(lastLine(), QStringLiteral("[03.05/10:00:00] <- [41][42]"));
    // An empty record still gets its line, made of the stamp, the tag and the blank after the tag.
    mon.Display(MonRecReceived, QString());
    EXPECT_EQ(lastLine(), QStringLiteral("[03.05/10:00:00] <- "));
    // Messages are never shown in hexadecimal.
    mon.Display(MonMessLvl1, QStringLiteral("AB"));
    EXPECT_TRUE(lastLine().endsWith(QStringLiteral(" <MessLvl1> AB")));
}

TEST_F(MonTest, ReferenceCountersOnSendAndReceiveLines)
{
    init();
    mon.Display(MonRefNum, QStringLiteral("2|0"));
    mon.Display(MonRecSend, QStringLiteral("R"));
    EXPECT_EQ(lastLine(), QStringLiteral("[03.05/10:00:00]#2/0 -> R"));
    // A repeated send shows no counters even though 2/0 is still set; its tag follows the stamp
    // directly.
    mon.Display(MonRecSendRepeat, QStringLiteral("R"));
    EXPECT_EQ(lastLine(), QStringLiteral("[03.05/10:00:00] +> R"));
}

TEST_F(MonTest, ControlCharactersOfRecordsShownAsTags)
{
    settings.monRefNum = QStringLiteral("N");
    settings.monCharSet = QStringLiteral("0");
    init();
    // Character 0x07 cannot be seen in a box, so a record shows its code in brackets.
    mon.Display(MonRecSend, QStringLiteral("A\u0007B"));
    EXPECT_EQ(lastLine(), QStringLiteral("[03.05/10:00:00] -> A[07]B"));
}

TEST_F(MonTest, RichConversionKeepsTheCharacters)
{
    settings.monRefNum = QStringLiteral("N");
    settings.monCharSet = QStringLiteral("1");
    init();
    // Braces and the backslash are control characters of rich text, and the last two characters
    // lie outside Latin-1, so each of them would be lost or changed if it were not escaped on the
    // way.
    const QString text = QStringLiteral("{a\\b} \u20AC \u4E2D");
    mon.Display(MonMessLvl1, text);
    EXPECT_EQ(lastLine(), QStringLiteral("[03.05/10:00:00] <MessLvl1> ") + text);
}

// A message line in each display mode shows what the message's rich form
// reads back as (the plain form in the system's mode), the common plain
// messages as much as any other text.
class MonMessageFormTest : public MonTest, public ::testing::WithParamInterface<const char *>
{
protected:
    // The rich form of the mode, 0 for the plain system mode.
    qint32 richTarget() const
    {
        // Goes by the mode the monitor settled on, not by the setting, because the parser's
        // character set can change the mode during Init.
        switch (mon.charMode()) {
        case MonClass::CharModeDriver: return CP_RtfOem;
        case MonClass::CharModeSystemUnicode: return CP_RtfText;
        case MonClass::CharModeDriverUnicode: return CP_RtfText2;
        default: return 0;
        }
    }
    // A record's form: the rich form with tags in the driver's modes, the
    // plain form with tags in the system's.
    QString recordForm(const QString &text) const
    {
        // The rich form is turned back into text because the box is compared as text. Both driver
        // modes use the same tagged form for records, though their forms for messages differ.
        if (mon.charMode() == MonClass::CharModeDriver || mon.charMode() == MonClass::CharModeDriverUnicode)
            return RtfFragmentToText(ConvCharSet(text, -1, CP_RtfAnsiTags));
        return ConvCharSet(text, -1, CP_PlainAnsiTags);
    }
    // Works out the expected line from the conversion routines alone and compares it with what
    // Display added to the box, so any shortcut Display takes must give the same result.
    void expectShownAsItsForm(qint32 messType, const QString &text)
    {
        const qint32 target = richTarget();
        // Relies on the four record types having numbers in one unbroken run, with MonRecSend
        // first and MonRecReceivedRepeat last.
        const bool record = messType >= MonRecSend && messType <= MonRecReceivedRepeat;
        // Records are asked for first because they carry tags in the system modes too, where
        // target is 0 and a message is taken as it stands.
        const QString shown = record        ? recordForm(text)
                              : target == 0 ? text
                                            : RtfFragmentToText(ConvCharSet(text, -1, target));
        const qsizetype before = mon.box()->length();
        mon.Display(messType, text);
        // Line breaks are converted over the whole line, its closing CR LF included, since a CR at
        // the end of the text could otherwise be judged without what follows it.
        const QString expected = MonBoxLineBreaks(QStringLiteral("[03.05/10:00:00]") + GetMessTypeTag(messType)
                                                  + shown + QStringLiteral("\r\n"));
        // A failure here leaves only this helper, so the calling loops go on and a test that
        // changed the code pages still sets them back. Percent encoding makes control characters
        // readable in the report.
        ASSERT_EQ(mon.box()->text().mid(before), expected)
            << "mode " << mon.charMode() << ": " << qPrintable(QString(text).toUtf8().toPercentEncoding());
    }
};

TEST_P(MonMessageFormTest, MessageShownAsItsRichFormReadsBack)
{
    settings.monRefNum = QStringLiteral("N");
    settings.monDetail = QStringLiteral("4");
    settings.monCharSet = QString::fromLatin1(GetParam());
    // Page 850 lets modes 255 and 256 stand. With 1252, mode 255 would become 0 and the driver's
    // forms would not be tried.
    settings.parseCharSet = QStringLiteral("850");
    init();
    // Chosen for the places where conversions part ways: paired and lone line breaks, character
    // references, rich text control characters and characters outside the code page.
    const QString texts[] = {
        QStringLiteral("ControllerSendRoad: KeyRequest to QOR1"),
        QStringLiteral("<?xml version=\"1.0\"?>\r\n<KeyRequest RoomNum=\"101\"/>\r\n"),
        QStringLiteral("two\r\nlines"),
        QStringLiteral("\r\n"),
        QStringLiteral("\r\r\n\n"),
        QStringLiteral("lone\rCR and lone\nLF"),
        QStringLiteral("tab\there"),
        QStringLiteral("A&#66;C &#x44; &amp; &#;"),
        QStringLiteral("back\\slash {braces}"),
        QStringLiteral("Gr\u00FC\u00DFe \u20AC \u4E2D"),
        QStringLiteral("control \u0001\u001F and \u007F"),
        QStringLiteral("\uF8E5 glyph"),
        QStringLiteral(" "),
    };
    for (const QString &text : texts)
        for (qint32 type : {MonMessLvl1Plain, MonMessLvl3, MonXmlSend, MonXmlReceived})
            expectShownAsItsForm(type, text);

    // Short texts of every ASCII character and a few beyond it.
    QString alphabet;
    // Starts at 0, so the null character takes part as well; the texts carry their length and do
    // not end there.
    for (char16_t u = 0; u < 0x80; ++u)
        alphabet += QChar(u);
    // Adds CR and LF twice more, so that pairs and lone breaks turn up more often than other
    // characters in the random texts.
    alphabet += QStringLiteral("\r\n\r\n\u00FC\u20AC\u0100\uF8E1");
    // A fixed seed gives the same texts in each run, so a failure can be repeated.
    QRandomGenerator random(8150);
    for (int i = 0; i < 3000; ++i) {
        QString text;
        // bounded(10) gives 0 to 9, so a text has 1 to 10 characters and is never empty.
        for (int n = 1 + int(random.bounded(10)); n > 0; --n)
            text += alphabet.at(int(random.bounded(int(alphabet.size()))));
        expectShownAsItsForm(MonMessLvl3, text);
    }
}

TEST_P(MonMessageFormTest, RecordShownAsItsTaggedFormReadsBack)
{
    settings.monRefNum = QStringLiteral("N");
    settings.monCharSet = QString::fromLatin1(GetParam());
    settings.parseCharSet = QStringLiteral("850");
    init();
    const QString records[] = {
        QStringLiteral("\u0002KR|KT1|WS1|RN101|G#4711|\u0003"),
        QStringLiteral("<LinkAlive Date=\"260101\"/>\r\n\t\t<X/>\r\n\t"),
        QStringLiteral("\r\n\r\n\t\r"),
        QStringLiteral("lone\rCR lone\nLF tab\tand \u0000 \u0007 \u000B \u000C \u000E \u001B \u007F"),
        QStringLiteral("back\\slash {braces} &#65;"),
        QStringLiteral("\u0002Gr\u00FC\u00DFe\u0003"),
        QStringLiteral("\u0002\u20AC\u0003"),
    };
    // The tags and the characters of the tables, under code pages of other
    // countries too (Japanese: a double-byte page of the locale).
    const SystemCodePages pages[] = {{1252, 850, 1033}, {1251, 866, 1049}, {1250, 852, 1029}, {1252, 850, 1041}};
    QString alphabet;
    for (char16_t u = 0; u < 0x80; ++u)
        alphabet += QChar(u);
    alphabet += QStringLiteral("\r\n\t\r\n\t\u00FC\u20AC");
    QRandomGenerator random(2026);
    for (const SystemCodePages &page : pages) {
        // The page changes while the monitor stays open, so Display has to convert by the page in
        // force at each line and not by the one found at Init.
        SystemCodePages::setCurrent(page);
        for (const QString &record : records)
            for (qint32 type : {MonRecSend, MonRecReceived, MonRecSendRepeat, MonRecReceivedRepeat})
                expectShownAsItsForm(type, record);
        for (int i = 0; i < 1500; ++i) {
            QString text;
            for (int n = 1 + int(random.bounded(12)); n > 0; --n)
                text += alphabet.at(int(random.bounded(int(alphabet.size()))));
            expectShownAsItsForm(i % 2 ? MonRecSend : MonRecReceived, text);
        }
    }
    // Puts back the default pages, which are shared, so that the tests that follow do not run
    // under the last entry of the table.
    SystemCodePages::setCurrent(SystemCodePages());
}

// Long texts with the odd line break, tab or control character anywhere
// in them, at the start and the end too, as documents and records are: the
// monitor looks for those characters a stretch at a time.
TEST_P(MonMessageFormTest, LongTextsShownAsTheirFormsReadBack)
{
    settings.monRefNum = QStringLiteral("N");
    settings.monDetail = QStringLiteral("4");
    settings.monCharSet = QString::fromLatin1(GetParam());
    settings.parseCharSet = QStringLiteral("850");
    init();
    // Holds CR twice and the null character once. The literal keeps its full length of nine
    // characters, so the null does not cut it short.
    const QString rare = QStringLiteral("\r\n\t\u0000\u0007\u000B\u000D\u0002\u0003");
    QRandomGenerator random(1220);
    for (int i = 0; i < 1500; ++i) {
        QString text;
        // A text has 1 to 80 characters. About one in twelve comes from the rare ones, which
        // leaves long runs of plain letters between them.
        for (int n = 1 + int(random.bounded(80)); n > 0; --n)
            text += random.bounded(12) ? QChar(u'a' + random.bounded(26)) : rare.at(int(random.bounded(int(rare.size()))));
        // True CR LF pairs are scarce when characters are drawn singly, so in each fifth text a LF
        // becomes a pair. Where a CR already stood before it, the result is CR CR LF, a lone CR
        // followed by a pair.
        if (i % 5 == 0)
            text.replace(u'\n', QStringLiteral("\r\n"));
        expectShownAsItsForm(i % 2 ? MonMessLvl3 : MonXmlReceived, text);
        expectShownAsItsForm(i % 2 ? MonRecSend : MonRecReceived, text);
    }
}

// Modes 0 and 1 are the system's, 255 and 256 the driver's; the settings hold them as text.
INSTANTIATE_TEST_SUITE_P(EveryMode, MonMessageFormTest, ::testing::Values("0", "1", "255", "256"));

TEST_F(MonTest, RecordAfterAMessageReturnsToTheModesFontAndSize)
{
    settings.monCharSet = QStringLiteral("256");
    settings.monFontSize = QStringLiteral("L");
    init();
    // Repeats the pair so that the change is seen in both directions, from message to record and
    // from record back to message.
    for (int i = 0; i < 3; ++i) {
        qsizetype before = mon.box()->length();
        mon.Display(MonMessLvl1, QStringLiteral("message"));
        MonCharFormat f = mon.box()->formatAt(before);
        EXPECT_EQ(f.fontName, QStringLiteral("Arial Unicode MS"));
        EXPECT_EQ(f.fontSize, mon.arialFontSize());
        before = mon.box()->length();
        mon.Display(MonRecSend, QStringLiteral("record"));
        f = mon.box()->formatAt(before);
        EXPECT_EQ(f.fontName, QStringLiteral("Terminal"));
        EXPECT_EQ(f.fontSize, mon.terminalFontSize());
    }
}

// ---- Box limit ----

TEST(MonCutMargin, GrowsMoreSlowlyThanTheLimit)
{
    // The three margins agree with limit / (2 * ln(limit / 8000)), rounded: for 50000 the
    // logarithm is 1.8326, and 50000 / 3.6652 gives 13642. As a share of the limit, the margin
    // falls from about 27 to 20 and then 8 percent.
    EXPECT_EQ(MonClass::CutMargin(50000), 13642);
    EXPECT_EQ(MonClass::CutMargin(100000), 19796);
    EXPECT_EQ(MonClass::CutMargin(5000000), 388334);
}

TEST(MonCutMargin, SmallLimitsNeverDivideByALogarithmAtOrBelowZero)
{
    // At 8000 the logarithm of limit / 8000 is zero, below it negative, and just above it so small
    // that the quotient would exceed the limit itself. Half the limit is the upper bound: 20000
    // may give at most 10000.
    for (qint32 limit : {8000, 7999, 100, 1, 0, -1, 8001, 9000, 20000}) {
        const qint32 margin = MonClass::CutMargin(limit);
        EXPECT_GE(margin, 0) << limit;
        // For 1, 0 and -1 the bound is 0, so together with the check above the margin must be
        // exactly 0.
        EXPECT_LE(margin, qMax(0, limit / 2)) << limit;
    }
    EXPECT_EQ(MonClass::CutMargin(8000), 4000);
}

TEST_F(MonTest, BoxCutBackOnceItPassesItsLimit)
{
    settings.logLength = 50000;
    init();
    EXPECT_EQ(mon.cutMargin(), 13642);
    int cuts = 0;
    qsizetype previous = mon.box()->length();
    // At over 200 characters a line, 800 lines bring more than 160000, enough to pass the limit
    // several times.
    const QString text(200, u'x');
    for (int i = 0; i < 800; ++i) {
        mon.Display(MonRecSend, text);
        const qsizetype now = mon.box()->length();
        // The box may grow to the limit plus the margin, 50000 + 13642 = 63642, before it is cut.
        ASSERT_LE(now, 63642);
        if (now < previous) {
            ++cuts;
            // A cut goes down to the limit less the margin, 50000 - 13642 = 36358. That leaves
            // 27284 characters of room, so cutting does not happen at each line.
            EXPECT_EQ(now, 36358);
        }
        previous = now;
    }
    EXPECT_GE(cuts, 2);
    // The newest line is whole.
    EXPECT_TRUE(lastLine().endsWith(text));
}

TEST_F(MonTest, SmallBoxLimitStillCuts)
{
    settings.logLength = 8000;
    init();
    // Gives more than 20000 characters, well past the 12000 at which a limit of 8000 with its
    // margin of 4000 has to cut.
    for (int i = 0; i < 200; ++i)
        mon.Display(MonRecSend, QString(100, u'y'));
    EXPECT_LE(mon.box()->length(), 12000);
    EXPECT_GT(mon.box()->length(), 0);
}

TEST_F(MonTest, PlainTextLogKeepsABoxOfOneHundredThousand)
{
    settings = plainText(50000);
    init();
    // With a plain-text log the length in the settings no longer sets the size of the box; it is
    // still reported unchanged by logLength().
    EXPECT_EQ(mon.boxLimit(), 100000);
    EXPECT_EQ(mon.logLength(), 50000);
}

// ---- State panels ----

struct StateCase
{
    qint32 value;
    const char *name;
    const char *lamp;
};

TEST_F(MonTest, CommStatePanel)
{
    init();
    // States run from 0 down to -3. A value on either side of that range, such as 1 or -4, gets
    // the name "UnDef" and the lamp of a disabled transport.
    const StateCase cases[] = {{0, "Sync", "LmpOn"},   {-1, "Asyn", "LmpAsyn"}, {-2, "Off", "LmpOff"},
                               {-3, "Disbl", "LmpDisabl"}, {1, "UnDef", "LmpDisabl"}, {-4, "UnDef", "LmpDisabl"}};
    for (const StateCase &c : cases) {
        mon.Display(MonCommState, c.value);
        const MonPanel *p = mon.stateBar()->panel(QStringLiteral("CommState"));
        EXPECT_EQ(p->text, QStringLiteral("Comm:") + QLatin1String(c.name)) << c.value;
        EXPECT_EQ(p->picture, QLatin1String(c.lamp)) << c.value;
        // The panel and the naming function must agree, since both are held against the same
        // table.
        EXPECT_EQ(CommStateToStr(c.value), QLatin1String(c.name));
    }
}

TEST_F(MonTest, LinkStatePanel)
{
    init();
    // Only "Alive" lights the lamp and only "Start" has the in-between picture. The other states
    // show it off, unknown values included, unlike the transport panel.
    const StateCase cases[] = {{0, "Alive", "LmpOn"},     {-1, "AliveReq", "LmpOff"}, {-2, "Start", "LmpAsyn"},
                               {-3, "StartReq", "LmpOff"}, {-4, "End", "LmpOff"},      {-5, "EndReq", "LmpOff"},
                               {-6, "ProtFail", "LmpOff"}, {-7, "CommOn", "LmpOff"},   {-8, "CommOff", "LmpOff"},
                               {-9, "UnDef", "LmpOff"},    {1, "UnDef", "LmpOff"}};
    for (const StateCase &c : cases) {
        mon.Display(MonLinkState, c.value);
        const MonPanel *p = mon.stateBar()->panel(QStringLiteral("LinkState"));
        EXPECT_EQ(p->text, QStringLiteral("Link:") + QLatin1String(c.name)) << c.value;
        EXPECT_EQ(p->picture, QLatin1String(c.lamp)) << c.value;
        EXPECT_EQ(LinkStateToStr(c.value), QLatin1String(c.name));
    }
}

TEST_F(MonTest, InitShowsDisabledTransportEndedLinkAndZeroCounters)
{
    init();
    EXPECT_EQ(mon.stateBar()->panel(QStringLiteral("CommState"))->text, QStringLiteral("Comm:Disbl"));
    EXPECT_EQ(mon.stateBar()->panel(QStringLiteral("LinkState"))->text, QStringLiteral("Link:End"));
    EXPECT_EQ(mon.stateBar()->panel(QStringLiteral("RefNum"))->text, QStringLiteral("Ref#:0/0"));
    EXPECT_EQ(mon.stateBar()->panel(QStringLiteral("RefNum"))->picture, QStringLiteral("LmpOn"));
}

TEST_F(MonTest, RefNumPanel)
{
    // The limit for both counters. A counter of 20 is still within it and 21 is not.
    settings.refNum = 20;
    init();
    struct Case
    {
        const char *value;
        const char *text;
        const char *lamp;
    };
    // The rows run in order on one monitor and each builds on the counters left before it: "5|0"
    // followed by "|3" gives 5/3, because an empty item leaves its counter alone. Moving a row
    // changes what later ones should expect. The lamp is on only when both counters are 0. Halves
    // round to even, so "2.5|3.5" gives 2/4, and negative numbers become 0.
    const Case cases[] = {
        {"5|0", "Ref#:5/0", "LmpAsyn"},  {"|3", "Ref#:5/3", "LmpAsyn"},   {"21|", "Ref#:21/3", "LmpOff"},
        // A counter over the limit that this call does not give is not checked.
        {"|4", "Ref#:21/4", "LmpAsyn"},  {"-2|0", "Ref#:0/0", "LmpOn"},   {"20|20", "Ref#:20/20", "LmpAsyn"},
        {"0|25", "Ref#:0/25", "LmpOff"},
        // One item, a third item, empty lists, leading blanks and no number.
        {"7", "Ref#:7/25", "LmpAsyn"},   {"1|2|30", "Ref#:1/2", "LmpAsyn"}, {"|", "Ref#:1/2", "LmpAsyn"},
        {"", "Ref#:1/2", "LmpAsyn"},     {" 3|x", "Ref#:3/0", "LmpAsyn"},   {"x|", "Ref#:0/0", "LmpOn"},
        // Counters end at the largest 16-bit number, a fraction rounded.
        {"000012|999999999", "Ref#:12/32767", "LmpOff"}, {"1234567890|2.9", "Ref#:32767/3", "LmpOff"},
        {"2.5|3.5", "Ref#:2/4", "LmpAsyn"}, {"99999999999|-99999999999", "Ref#:32767/0", "LmpOff"},
    };
    for (const Case &c : cases) {
        mon.Display(MonRefNum, QString::fromLatin1(c.value));
        const MonPanel *p = mon.stateBar()->panel(QStringLiteral("RefNum"));
        EXPECT_EQ(p->text, QLatin1String(c.text)) << c.value;
        EXPECT_EQ(p->picture, QLatin1String(c.lamp)) << c.value;
    }
}

TEST_F(MonTest, MonStatePanelShownOnRequestAndResetByDoubleClick)
{
    settings.monShowState = QStringLiteral("Y");
    init();
    // The pointer is kept through the whole test, so the checks below see the same panel being
    // updated and not a new one.
    const MonPanel *p = mon.stateBar()->panel(QStringLiteral("MonState"));
    EXPECT_TRUE(p->visible);
    EXPECT_EQ(p->picture, QStringLiteral("LmpOn"));
    // The save period is read after the first reset: no save time yet.
    EXPECT_EQ(p->text, QStringLiteral("Mon:0MB/0s"));
    mon.Display(MonStateReset, 1);
    // A double click on another panel must not reset the monitoring state, so the text stays
    // without its third part.
    mon.moMonStateBar_PanelDblClick(QStringLiteral("CommState"));
    EXPECT_EQ(p->text, QStringLiteral("Mon:0MB/0s"));
    mon.moMonStateBar_PanelDblClick(QStringLiteral("MonState"));
    EXPECT_EQ(p->picture, QStringLiteral("LmpOn"));
    EXPECT_EQ(p->text, QStringLiteral("Mon:0MB/0s/0s"));

    MonClass hidden;
    // The second monitor gets a collection and object name of its own, so it does not write into
    // the properties of the first; the window is shared.
    ObjPropertyCol other;
    other.set(QStringLiteral("ObjName"), Variant(QStringLiteral("QOR2")));
    other.set(QStringLiteral("ObjForm"), Variant::object(&host));
    MonSettings s = settings;
    s.monShowState = QStringLiteral("N");
    ASSERT_TRUE(hidden.Init(other, s));
    EXPECT_FALSE(hidden.stateBar()->panel(QStringLiteral("MonState"))->visible);
}

// ---- Standby ----

TEST_F(MonTest, StandbyOneDefersPanelsButShowsLines)
{
    init();
    mon.Display(MonCommState, 0);
    // The state shown before standby is 0, so "Comm:Sync" below proves that the later -2 was held
    // back and not merely lost among equal values.
    mon.SetMonInStby(1);
    EXPECT_EQ(mon.MonInStby(), 1);
    mon.Display(MonCommState, -2);
    // Each of these two calls gives one counter only. Both must be remembered and joined, which is
    // why leaving standby shows 5/7 and not just the last one.
    mon.Display(MonRefNum, QStringLiteral("5|"));
    mon.Display(MonRefNum, QStringLiteral("|7"));
    mon.Display(MonLinkState, 0);
    EXPECT_EQ(mon.stateBar()->panel(QStringLiteral("CommState"))->text, QStringLiteral("Comm:Sync"));
    EXPECT_EQ(mon.stateBar()->panel(QStringLiteral("RefNum"))->text, QStringLiteral("Ref#:0/0"));
    mon.Display(MonRecSend, QStringLiteral("still shown"));
    EXPECT_TRUE(lastLine().endsWith(QStringLiteral("still shown")));

    // Leaving standby brings the panels up to date with the last values received while they were
    // deferred.
    mon.SetMonInStby(0);
    EXPECT_EQ(mon.stateBar()->panel(QStringLiteral("CommState"))->text, QStringLiteral("Comm:Off"));
    EXPECT_EQ(mon.stateBar()->panel(QStringLiteral("LinkState"))->text, QStringLiteral("Link:Alive"));
    EXPECT_EQ(mon.stateBar()->panel(QStringLiteral("RefNum"))->text, QStringLiteral("Ref#:5/7"));
}

// A message with line breaks reads the same in the box and in a plain-text
// log: each CR LF pair one line feed, a lone CR or LF dropped, as the rich
// form of the Unicode modes gives them back.
TEST_F(MonTest, MessageBreaksInBoxAndPlainTextLog)
{
    settings = plainText(-1);
    settings.monCharSet = QStringLiteral("256");
    init();
    struct Case
    {
        QString text;
        QString shown;
    };
    // In the last case the first CR has no LF after it and is dropped, the next CR LF becomes one
    // line feed, and the final LF, without a CR, is dropped too.
    const Case cases[] = {
        {QStringLiteral("two\r\nlines"), QStringLiteral("two\nlines")},
        {QStringLiteral("<a/>\r\n<b/>\r\n"), QStringLiteral("<a/>\n<b/>\n")},
        {QStringLiteral("lone\rCR"), QStringLiteral("loneCR")},
        {QStringLiteral("lone\nLF\r\n"), QStringLiteral("loneLF\n")},
        {QStringLiteral("\r\r\n\n"), QStringLiteral("\n")},
    };
    QByteArray file;
    for (const Case &c : cases) {
        const qsizetype before = mon.box()->length();
        mon.Display(MonMessLvl3, c.text);
        const QString line = QStringLiteral("[03.05/10:00:00] <MessLvl3> ") + c.shown;
        EXPECT_EQ(mon.box()->text().mid(before), line + u'\n') << qPrintable(c.shown);
        // Within a message the file keeps the single line feed, while the line itself ends in CR
        // LF, so the two kinds of break remain distinct.
        file += line.toLatin1() + "\r\n";
    }
    // Without this the lines could still be waiting and the file would end earlier. Init has
    // written lines of its own, so only the end of the file is compared.
    writeWaitingLines();
    EXPECT_TRUE(readFile(QStringLiteral("SIM_QOR1.TXT")).endsWith(file));
}

TEST_F(MonTest, StandbyTwoWritesItsLineThenNothingToTheBox)
{
    settings = plainText(-1);
    init();
    // The notice must reach the box before standby takes effect, as the box takes no more lines
    // afterwards.
    mon.SetMonInStby(2);
    EXPECT_TRUE(mon.box()->text().contains(QStringLiteral("<MessLvl2> Monitoring goes into Standby Mode\n...\n...\n...")));
    const qsizetype before = mon.box()->length();
    mon.Display(MonRecSend, QStringLiteral("only in the file"));
    EXPECT_EQ(mon.box()->length(), before);
    // Another level while in standby changes nothing.
    mon.SetMonInStby(1);
    EXPECT_EQ(mon.MonInStby(), 2);
    // Writes out what is waiting; the record sent in standby is then found in the file although
    // the box never showed it.
    mon.Closed();
    EXPECT_TRUE(readFile(QStringLiteral("SIM_QOR1.TXT")).contains("only in the file\r\n"));
}

TEST_F(MonTest, StandbyControlValuesAndStatisticsCodesDoNothing)
{
    init();
    const QString text = mon.box()->text();
    // Standby is switched by SetMonInStby. The same request sent as a message changes neither the
    // mode nor the box.
    mon.Display(MonStandBy, 1);
    mon.Display(MonStandBy, 0);
    for (qint32 type : {18, 19, 20, 21, 0, 23, -1})
        mon.Display(type, QStringLiteral("x"));
    EXPECT_EQ(mon.box()->text(), text);
    EXPECT_EQ(mon.MonInStby(), 0);
}

// ---- Masking ----

TEST_F(MonTest, InitSetsMaskingModeZeroAndLinesFollowTheMode)
{
    const QString action = QStringLiteral("<CcAuthorize CreditcardNum=\"4111111111111111\" Amount=\"10\"/>");
    // Checked before init() to show that masking is in force until Init stores mode 0 in the
    // collection.
    EXPECT_TRUE(IsMaskNeeded(col, MonRecReceived));
    init();
    EXPECT_EQ(mon.MonMasking(), 0);
    EXPECT_FALSE(IsMaskNeeded(col, MonRecReceived));

    mon.DisplayMasked(MonRecReceived, action);
    EXPECT_TRUE(lastLine().contains(QStringLiteral("4111111111111111")));

    mon.SetMonMasking(MonMaskOutgoing);
    EXPECT_EQ(mon.MonMasking(), 2);
    // The mode is kept in the object's property collection, where IsMaskNeeded looks for it, so
    // the monitor and the masking routines cannot disagree.
    EXPECT_EQ(GetColItem(col, QStringLiteral("MonMask")).integerValue(), 2);
    // A device-side object masks what it receives under the outgoing bit.
    mon.DisplayMasked(MonRecReceived, action);
    EXPECT_FALSE(lastLine().contains(QStringLiteral("4111111111111111")));
    EXPECT_TRUE(lastLine().contains(QStringLiteral("1111")));
    // Only one direction is masked by this bit, so the same text sent the other way keeps its
    // number.
    mon.DisplayMasked(MonRecSend, action);
    EXPECT_TRUE(lastLine().contains(QStringLiteral("4111111111111111")));
}

TEST_F(MonTest, MaskingModeZeroWithoutANumber)
{
    init();
    // Changes the collection behind the monitor's back: MonMasking must read the current entry
    // each time, and give 0 for text without a number or for no entry at all.
    col.set(QStringLiteral("MonMask"), Variant(QStringLiteral("abc")));
    EXPECT_EQ(mon.MonMasking(), 0);
    col.remove(QStringLiteral("MonMask"));
    EXPECT_EQ(mon.MonMasking(), 0);
}

// The mode is read as the masking routines read it, rounded halves to even;
// one beyond 32 bits is no mode.
TEST_F(MonTest, MaskingModeIsRoundedAsTheMaskingReadsIt)
{
    init();
    // The text "1.5" and the number 2.5 both give 2, as halves go to the even neighbour. 1e10 and
    // 2 to the power of 40 exceed 2147483647 and give 0, not a number cut down to 32 bits.
    const struct
    {
        Variant stored;
        qint32 mode;
    } cases[] = {
        {Variant(QStringLiteral("1.5")), 2}, {Variant(2.5), 2},           {Variant(QStringLiteral("2.6")), 3},
        {Variant(3.0), 3},                   {Variant(1e10), 0},          {Variant(QStringLiteral("-1e300")), 0},
        {Variant(qint64(1) << 40), 0},
    };
    for (const auto &c : cases) {
        col.set(QStringLiteral("MonMask"), c.stored);
        EXPECT_EQ(mon.MonMasking(), c.mode) << c.stored.toString().toStdString();
    }
}

// ---- Initialisation ----

TEST_F(MonTest, InitLineAndCaption)
{
    // Set before init() because Init adds the name of the log it opens to the caption already
    // there.
    host.setProperty("Caption", QStringLiteral("QOR1"));
    init();
    EXPECT_TRUE(lastLine().endsWith(QStringLiteral(" <MessLvl3> Init MonClass-->done")));
    EXPECT_EQ(host.property("Caption").toString(), QStringLiteral("QOR1 Opening \".\\SIM_QOR1_05.RTF\""));
}

TEST_F(MonTest, InitFailureOpeningThePlainLogNamesTheStep)
{
    settings = plainText(-1);
    // The folders do not exist, so opening the file fails while the rest of Init has nothing to
    // object to.
    settings.logFileName = QStringLiteral(".\\missing\\deeper\\<ObjName>.TXT");
    // Catches the error by hand, as its source and description are to be examined and EXPECT_THROW
    // would only tell that it was raised.
    try {
        mon.Init(col, settings);
        FAIL() << "Init succeeded";
    } catch (const RaisedError &e) {
        EXPECT_TRUE(e.source().startsWith(QStringLiteral("MonClass/Init/")));
        // The name in the message is the finished one, with <ObjName> replaced by QOR1, followed
        // by nothing but the closing quote and bracket.
        EXPECT_TRUE(e.description().endsWith(QStringLiteral("(OpenLogFile: \".\\missing\\deeper\\QOR1.TXT\")")))
            << e.description().toStdString();
    }
}

TEST_F(MonTest, ALogThatStopsTakingLinesIsReportedOnceAndTheBoxGoesOn)
{
    // The log file on a device that is always full.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), QStringLiteral("SIM_QOR1.TXT")));
    // The link has to exist before init(), which opens the log under that name. On Linux /dev/full
    // can be opened but refuses each write for lack of space, so the failure comes with the lines
    // and not with Init.
    settings = plainText(-1);
    QStringList reports;
    mon.setLogFailureHandler([&](const QString &descr) { reports << descr; });
    init();
    // Refused in the first batch, and again in the next.
    mon.Display(MonRecSend, QStringLiteral("record 0"));
    // Ends the first batch here, so the two records that follow fall into a second one that is
    // refused separately; still only one report may come.
    writeWaitingLines();
    for (int i = 1; i < 3; ++i)
        mon.Display(MonRecSend, QStringLiteral("record %1").arg(i));
    writeWaitingLines();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].startsWith(QStringLiteral("Cannot write the log file \""))) << reports[0].toStdString();
    // The report goes to the handler and also into the box, where later records go on appearing
    // after it.
    EXPECT_TRUE(mon.box()->text().contains(reports[0]));
    EXPECT_TRUE(lastLine().endsWith(QStringLiteral("record 2")));
}

TEST_F(MonTest, InitWithoutWindowFailsOnTheTimer)
{
    // Init needs the window from the collection and raises an error without it.
    col.remove(QStringLiteral("ObjForm"));
    EXPECT_THROW(mon.Init(col, settings), RaisedError);
}

struct CharModeCase
{
    const char *monCharSet;
    const char *parseCharSet;
    qint32 mode;
    const char *font;
};

class MonCharModeTest : public MonTest, public ::testing::WithParamInterface<CharModeCase>
{
};

TEST_P(MonCharModeTest, ModeFromMonitorAndDriverCharacterSets)
{
    settings.monCharSet = QString::fromLatin1(GetParam().monCharSet);
    settings.parseCharSet = QString::fromLatin1(GetParam().parseCharSet);
    init();
    EXPECT_EQ(mon.charMode(), GetParam().mode);
    EXPECT_EQ(mon.GetModeFont(), QString::fromLatin1(GetParam().font));
    // Both driver modes, 255 and 256, select font character set 255; the system modes select 0.
    EXPECT_EQ(mon.box()->fontCharset(), GetParam().mode >= 255 ? 255 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MonCharModeTest,
    ::testing::Values(CharModeCase{"0", "850", 0, "Arial Unicode MS|8"}, CharModeCase{"1", "", 1, "Arial Unicode MS|8"},
                      CharModeCase{"255", "", 255, "Terminal|6"}, CharModeCase{"256", "", 256, "Terminal|6"},
                      CharModeCase{"255", "850", 255, "Terminal|6"}, CharModeCase{"256", "437", 256, "Terminal|6"},
                      CharModeCase{"255", "49990", 255, "Terminal|6"}, CharModeCase{"256", "20127", 256, "Terminal|6"},
                      CharModeCase{"255", "1252", 0, "Arial Unicode MS|8"},
                      CharModeCase{"256", "65001", 1, "Arial Unicode MS|8"}));

TEST_F(MonTest, FontSizes)
{
    struct Case
    {
        const char *size;
        double terminal;
        double arial;
    };
    // A letter gives each font its own size, a usable number such as 12 goes to both. "120", "0"
    // and "x" fall back to the sizes of "S".
    const Case cases[] = {{"S", 6, 8}, {"M", 7, 9}, {"L", 8, 10}, {"12", 12, 12}, {"120", 6, 8}, {"0", 6, 8}, {"x", 6, 8}};
    for (const Case &c : cases) {
        // The size is taken over in Init, so each row needs a new monitor.
        MonClass m;
        MonSettings s = settings;
        s.monFontSize = QString::fromLatin1(c.size);
        ASSERT_TRUE(m.Init(col, s));
        EXPECT_EQ(m.terminalFontSize(), c.terminal) << c.size;
        EXPECT_EQ(m.arialFontSize(), c.arial) << c.size;
    }
}

TEST_F(MonTest, DriverModeShowsMessagesInTheUnicodeFontAndRecordsInTerminal)
{
    settings.monCharSet = QStringLiteral("256");
    // Keeps mode 256 in force; with a page such as 65001 it would become 1 and records would not
    // be shown in Terminal.
    settings.parseCharSet = QStringLiteral("850");
    init();
    qsizetype before = mon.box()->length();
    mon.Display(MonMessLvl1, QStringLiteral("message"));
    EXPECT_EQ(mon.box()->formatAt(before).fontName, QStringLiteral("Arial Unicode MS"));
    before = mon.box()->length();
    mon.Display(MonRecSend, QStringLiteral("record"));
    EXPECT_EQ(mon.box()->formatAt(before).fontName, QStringLiteral("Terminal"));
}

} // namespace
