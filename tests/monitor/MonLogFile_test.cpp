/*
 * Follows the monitor's log from its file name through writing, loading back, rotation and timed
 * saving. A rich-text log is the whole box saved at once and shown again at the next start, while
 * a plain-text log grows by lines that wait for a timer before they reach the file. The MonTest
 * fixture supplies the settings, the working folder and a virtual clock standing at 10:00:00 on
 * the fifth of March, which is why names end in 05 and save times read 0.00s. Tests set up files
 * and settings before init(), because Init already loads or rotates an existing log. Hooks set by
 * a test are cleared again, since they are not part of a single MonClass.
 */
#include "monitor/MonLogFile.h"

#include "core/CodePage.h"
#include "core/ControlHost.h"
#include "core/TimerControl.h"
#include "core/UserSettings.h"
#include "monitor/MonDateFormat.h"
#include "monitor/MonFileDialog.h"
#include "monitor/MonHooks.h"
#include "monitor/MonLineTags.h"
#include "monitor/MonRtfLog.h"
#include "monitor/MonTestKit.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qor;
using qortest::MonTest;

namespace {

// ---- Names ----

TEST(MonDateFormat, FormatsOfTheMonitorAndTheLogNames)
{
    const QDateTime t(QDate(2026, 3, 5), QTime(7, 8, 9));
    // One-digit day, month and hour values show the padding: a doubled letter fills up with a
    // zero, a single one does not. Quoted text is copied without its quotes, so the quoted d stays
    // a letter while the dd after it becomes 05.
    const std::pair<const char *, const char *> cases[] = {
        {"mm.dd", "03.05"},        {"yy.mm.dd", "26.03.05"}, {"yyyy.mm.dd", "2026.03.05"},
        {"dd.mm.yy", "05.03.26"},  {"dd.mm.yyyy", "05.03.2026"}, {"dd", "05"},
        {"d_hh", "5_07"},          {"hh.mm", "07.08"},       {"h:n:s", "7:8:9"},
        {"\"d\"dd", "d05"},        {"DD", "05"},
    };
    for (const auto &[format, expected] : cases)
        EXPECT_EQ(FormatMonDate(t, QString::fromLatin1(format)), QString::fromLatin1(expected)) << format;
}

TEST(MonLogName, PlaceholderIsTheFirstBracketBeforeTheFirstClose)
{
    qsizetype start = 0;
    qsizetype length = 0;
    ASSERT_TRUE(FindLogDatePlaceholder(QStringLiteral(".\\SIM_QOR1_<dd>.RTF"), start, length));
    // The position counts from zero and the length includes both brackets: eleven characters stand
    // before the bracket, and <dd> is four long.
    EXPECT_EQ(start, 11);
    EXPECT_EQ(length, 4);
    EXPECT_FALSE(FindLogDatePlaceholder(QStringLiteral(".\\SIM_QOR1.RTF"), start, length));
    // The closing bracket comes before the opening one, so there is no placeholder although both
    // signs occur.
    EXPECT_FALSE(FindLogDatePlaceholder(QStringLiteral("a>b<c"), start, length));
}

TEST(MonLogName, EveryOccurrenceOfThePlaceholderReplaced)
{
    const QDateTime t(QDate(2026, 12, 24), QTime(18, 0));
    EXPECT_EQ(ReplaceLogDatePlaceholder(QStringLiteral(".\\<mm.dd>\\x_<mm.dd>.RTF"), t),
              QStringLiteral(".\\12.24\\x_12.24.RTF"));
}

TEST(MonLogName, RotatedNames)
{
    const QDate day(2026, 3, 5);
    EXPECT_EQ(RotatedLogName(QStringLiteral(".\\SIM_QOR1.TXT"), day), QStringLiteral(".\\SIM_QOR1_05.TXT"));
    // The day goes in before each .TXT of the path, folder names included, so a folder called
    // A.TXT turns into another folder.
    EXPECT_EQ(RotatedLogName(QStringLiteral(".\\A.TXT\\B.TXT"), day), QStringLiteral(".\\A_05.TXT\\B_05.TXT"));
    // Other spellings never give the current log's own name.
    EXPECT_EQ(RotatedLogName(QStringLiteral(".\\log.txt"), day), QStringLiteral(".\\log_05.txt"));
    // Without an extension the day is added at the very end; the dot in the folder name must not
    // be taken for the start of an extension.
    EXPECT_EQ(RotatedLogName(QStringLiteral(".\\dir.d\\log"), day), QStringLiteral(".\\dir.d\\log_05"));
}

TEST(MonLogName, FolderOfAName)
{
    EXPECT_EQ(LogFolderOf(QStringLiteral(".\\SIM.LOG\\x.TXT")), QStringLiteral(".\\SIM.LOG\\"));
    EXPECT_EQ(LogFolderOf(QStringLiteral("x.TXT")), QString());
    EXPECT_EQ(LocalLogPath(QStringLiteral(".\\SIM.LOG\\x.TXT")), QStringLiteral("./SIM.LOG/x.TXT"));
}

TEST_F(MonTest, TemplateOnTheFifthDayOfTheMonth)
{
    settings.logFileName = QStringLiteral(".\\<FktLogo>_<ObjName>_<dd>.RTF");
    init();
    EXPECT_EQ(mon.LogFileName(false), QStringLiteral(".\\SIM_QOR1_05.RTF"));
    // Without a stored record the placeholder stays: nothing of that name.
    EXPECT_EQ(mon.LogFileName(true), QStringLiteral(".\\SIM_QOR1_<dd>.RTF"));
}

TEST_F(MonTest, TypeCodesOfTheTemplate)
{
    settings.logFileName = QStringLiteral(".\\<QOR_FktLogo>.LOG\\<FktLogo>_<ObjName>.RTF");
    col.set(QStringLiteral("ObjName"), Variant(QStringLiteral("PMS1")));
    init();
    EXPECT_EQ(mon.LogFileName(false), QStringLiteral(".\\SIM.LOG\\KOVA_PMS1.RTF"));

    // The hook is asked with the letters of the object name without its number, PMS for PMS1. Only
    // the <FktLogo> part changes to SERV; the folder stays SIM because the hook answers SIM for
    // other sides.
    SetDefFktLogoHook([](const QString &side) { return side == u"PMS" ? QStringLiteral("SERV") : QStringLiteral("SIM"); });
    EXPECT_EQ(mon.LogFileName(false), QStringLiteral(".\\SIM.LOG\\SERV_PMS1.RTF"));
    SetDefFktLogoHook({});

    // Codes given in the settings win over the derived ones. They are handed to a new monitor
    // through Init, as mon was set up with the earlier settings.
    settings.fktLogo = QStringLiteral("ZVT1");
    settings.qorFktLogo = QStringLiteral("CSB1");
    MonClass other;
    ASSERT_TRUE(other.Init(col, settings));
    EXPECT_EQ(other.LogFileName(false), QStringLiteral(".\\CSB1.LOG\\ZVT1_PMS1.RTF"));
    // A name without placeholder is the same either way.
    EXPECT_EQ(other.LogFileName(true), other.LogFileName(false));
}

// ---- Rich-text log ----

TEST(MonRtfLog, FragmentEscapesDecoded)
{
    EXPECT_EQ(RtfFragmentToText(QStringLiteral("a\\\\b\\{c\\}\\'41\\u8364?\\u-10179?\\u-8704?z")),
              QStringLiteral("a\\b{c}A\u20AC\U0001F600z"));
    EXPECT_EQ(RtfFragmentToText(QStringLiteral("one\\par two")), QStringLiteral("one\ntwo"));
}

// The monitor writes a plain text as it stands instead of taking it through
// the rich form: that must give the same line for every plain text.
TEST(MonRtfLog, PlainTextComesBackFromItsRichFormUnchanged)
{
    QString all;
    for (char16_t c = 0x20; c < 0x7F; ++c)
        if (IsPlainMonText(QString(QChar(c)))) {
            all += QChar(c);
            EXPECT_EQ(RtfFragmentToText(ConvCharSet(QString(QChar(c)), -1, CP_RtfAnsiTags)), QString(QChar(c)))
                << char(c);
        }
    // Of the 95 printable ASCII characters three are not plain, the backslash and the two braces,
    // because they are control signs in rich text. This count keeps the loop from passing with
    // hardly any character tested.
    EXPECT_EQ(all.size(), 0x7F - 0x20 - 3);
    for (const QString &text :
         {all, QStringLiteral("GI|RN1234|G#5678|GNSmith John|"), QStringLiteral("a b  c "), QString()})
        EXPECT_EQ(RtfFragmentToText(ConvCharSet(text, -1, CP_RtfAnsiTags)), text);
    for (const QString &text :
         {QStringLiteral("a\\b"), QStringLiteral("{"), QStringLiteral("}"), QStringLiteral("\u00FC"),
          QString(QChar(0x02)), QStringLiteral("\r\n"), QString(QChar(0x7F))})
        EXPECT_FALSE(IsPlainMonText(text));
}

TEST(MonRtfLog, RoundTripKeepsTextColoursBoldnessAndFonts)
{
    MonBox box;
    box.setFont(QStringLiteral("Terminal"), 6, false);
    // The two appended pieces differ in colour, boldness and font, so they must stay separate
    // runs. Their text holds what is hard to carry in RTF: braces, a backslash, a tab, a control
    // character and characters outside ASCII.
    box.setInsertColor({255, 0, 0});
    box.setInsertBold(true);
    box.append(QStringLiteral("[err] {braces} \\ back\r\n"));
    box.setInsertColor({0, 0, 255});
    box.setInsertBold(false);
    box.setInsertFont(QStringLiteral("Arial Unicode MS"), 8);
    box.append(QStringLiteral("Gr\u00FC\u00DFe \u20AC \u4E2D\ttab \u0001\r\n"));

    const QByteArray rtf = WriteRtfLog(box);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    for (char c : rtf)
        ASSERT_LT(static_cast<unsigned char>(c), 128) << "only 7-bit bytes";

    QString text;
    QList<MonRun> runs;
    ASSERT_TRUE(ReadRtfLog(rtf, text, runs));
    EXPECT_EQ(text, box.text());
    // Has to be an ASSERT, as the loop below uses the same index for both lists and would run past
    // the end of the shorter one.
    ASSERT_EQ(runs.size(), box.runs().size());
    for (qsizetype i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].length, box.runs()[i].length);
        EXPECT_EQ(runs[i].format, box.runs()[i].format);
    }
}

TEST(MonRtfLog, RefusesWhatIsNoRichText)
{
    QString text = QStringLiteral("kept");
    QList<MonRun> runs;
    EXPECT_FALSE(ReadRtfLog("plain text log\r\n", text, runs));
    // The header is right but the outer group is not closed. A refused text must leave the
    // caller's string as it was, which lets the caller fall back to another way of loading.
    EXPECT_FALSE(ReadRtfLog("{\\rtf1\\ansi unfinished", text, runs));
    EXPECT_EQ(text, QStringLiteral("kept"));
}

TEST(MonRtfLog, ReadsRichTextOfOtherWriters)
{
    // The colour table starts with an empty entry for the default colour, so \cf1 means the green
    // one. One blank after \b0 ends the control word and only the second belongs to the text. The
    // \* group is one that a reader may skip if it does not know it, and its content must not show
    // up in the text.
    const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fswiss Arial;}}{\\*\\generator X;}"
                           "{\\colortbl ;\\red0\\green128\\blue0;}\\pard\\cf1\\b bold\\b0  caf\\'e9\\par}";
    QString text;
    QList<MonRun> runs;
    ASSERT_TRUE(ReadRtfLog(rtf, text, runs));
    EXPECT_EQ(text, QStringLiteral("bold caf\u00E9\n"));
    EXPECT_TRUE(runs.first().format.bold);
    EXPECT_EQ(runs.first().format.color, (MonColor{0, 128, 0}));
    EXPECT_EQ(runs.first().format.fontName, QStringLiteral("Arial"));
}

// A log file's colour components are bytes and its characters 16-bit
// numbers; a value beyond that width makes the file no log the reader shows
// (it is loaded as plain text), never one with another colour or character.
TEST(MonRtfLog, ParametersBeyondTheirWidthRefuseTheText)
{
    struct Case
    {
        const char *colour;
        const char *body;
        bool read;
        QString text;
        MonColor color;
    };
    const char *black = "\\red0\\green0\\blue0";
    const Case cases[] = {
        {"\\red255\\green0\\blue0", "x", true, QStringLiteral("x\n"), {255, 0, 0}},
        {"\\red256\\green0\\blue0", "x", false, {}, {}},
        {"\\red0\\green-1\\blue0", "x", false, {}, {}},
        {"\\red0\\green0\\blue65535", "x", false, {}, {}},
        {black, "\\u65535?x", true, QStringLiteral("\uFFFFx\n"), {0, 0, 0}},
        {black, "\\u-32768?x", true, QStringLiteral("\u8000x\n"), {0, 0, 0}},
        {black, "\\u65536?x", false, {}, {}},
        {black, "\\u-32769?x", false, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.colour) + " " + c.body);
        const QByteArray rtf = QByteArray("{\\rtf1\\ansi{\\colortbl ;") + c.colour + ";}\\pard\\cf1 " + c.body
                               + "\\par}";
        QString text = QStringLiteral("kept");
        QList<MonRun> runs;
        ASSERT_EQ(ReadRtfLog(rtf, text, runs), c.read);
        if (!c.read) {
            EXPECT_EQ(text, QStringLiteral("kept"));
            continue;
        }
        EXPECT_EQ(text, c.text);
        ASSERT_FALSE(runs.isEmpty());
        EXPECT_EQ(runs.first().format.color, c.color);
    }
}

TEST_F(MonTest, RichTextLogWrittenAndLoadedBackAtTheNextStart)
{
    init();
    mon.Display(MonErr, QStringLiteral("failure \u20AC"));
    mon.Display(MonRecSend, QStringLiteral("sent"));
    // With both arguments empty the log goes to its regular file, and the closing line carries the
    // default word SaveLog.
    mon.WriteLog(QString(), QString());
    const QString path = QStringLiteral("SIM_QOR1_05.RTF");
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(readFile(path).startsWith("{\\rtf1"));

    QStringList record;
    ASSERT_TRUE(ReadSettingList(QStringLiteral("Qor5_Settings\\/etc/qor5/Qor5Config.Xml"),
                                QStringLiteral("QOR1\\LastLogFile"), record, true));
    // The record holds the absolute path, so the next start can find the file without relying on
    // the current folder.
    EXPECT_EQ(record.first(), QFileInfo(path).absoluteFilePath());

    // The saved box is what the next start shows, colours included.
    const QString saved = mon.box()->text();
    const qsizetype errorAt = saved.indexOf(QStringLiteral("failure"));
    // Cuts the box text before its last time stamp, so the comparison does not depend on whether
    // the closing line of the save was already in the file.
    const QString savedWithoutClosingLine = saved.left(saved.lastIndexOf(QStringLiteral("[03.05")));
    MonClass next;
    ASSERT_TRUE(next.Init(col, settings));
    EXPECT_TRUE(next.box()->text().startsWith(savedWithoutClosingLine));
    // The position found in the first box is valid here too, because the loaded text was just
    // checked to start with the same characters.
    EXPECT_EQ(next.box()->formatAt(errorAt).color, (MonColor{255, 0, 0}));
    EXPECT_TRUE(next.box()->formatAt(errorAt).bold);
    EXPECT_TRUE(next.box()->text().endsWith(QStringLiteral("Init MonClass-->done\n")));
}

TEST_F(MonTest, CorruptedLastLogLoadedAsPlainText)
{
    const QString path = QDir(work.path()).absoluteFilePath(QStringLiteral("last.RTF"));
    // The group is never closed, so the rich-text reader refuses it. The bytes are then shown as
    // they are, and the note behind the start line is the only sign that the file was damaged.
    writeFile(path, "{\\rtf1 cut off here");
    WriteSettingItem(QStringLiteral("Qor5_Settings\\/etc/qor5/Qor5Config.Xml"), QStringLiteral("QOR1\\LastLogFile"),
                     path, 0);
    init();
    EXPECT_TRUE(mon.box()->text().startsWith(QStringLiteral("{\\rtf1 cut off here\n")));
    EXPECT_TRUE(lastLine().endsWith(QStringLiteral("Init MonClass-->done (corrupted LogFile detceted)")));
}

TEST_F(MonTest, TooLongLastLogNotLoaded)
{
    const QString path = QDir(work.path()).absoluteFilePath(QStringLiteral("big.RTF"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Sets the length without writing any content; the size alone must keep the file from
        // being loaded.
        ASSERT_TRUE(f.resize(10000001));
    }
    WriteSettingItem(QStringLiteral("Qor5_Settings\\/etc/qor5/Qor5Config.Xml"), QStringLiteral("QOR1\\LastLogFile"),
                     path, 0);
    init();
    EXPECT_EQ(boxLines().size(), 1);
    EXPECT_TRUE(lastLine().endsWith(QStringLiteral("Init MonClass-->done (LogFile too long, not loaded)")));
}

TEST_F(MonTest, LastLogLoadedOnlyIntoAnEmptyBox)
{
    init();
    mon.Display(MonRecSend, QStringLiteral("one"));
    mon.WriteLog(QString(), QString());
    const QString before = mon.box()->text();
    // The box still holds its lines from before, so this second Init must not load the file just
    // saved. If it did, the line would appear twice.
    ASSERT_TRUE(mon.Init(col, settings));
    EXPECT_TRUE(mon.box()->text().startsWith(before));
    EXPECT_EQ(mon.box()->text().count(QStringLiteral("-> one")), 1);
}

TEST_F(MonTest, FailedSaveLeavesTheLastGoodFile)
{
    init();
    mon.Display(MonRecSend, QStringLiteral("good"));
    mon.WriteLog(QString(), QString());
    const QString path = QStringLiteral("SIM_QOR1_05.RTF");
    const QByteArray good = readFile(path);
    ASSERT_FALSE(good.isEmpty());
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(work.path()).entryList(QDir::Files).size(), 1);

    // The target replaced by a folder: the save cannot complete.
    QFile::remove(path);
    // A folder at the target path makes the final step of the save fail even though the
    // surrounding folder can be written to.
    ASSERT_TRUE(QDir().mkdir(path));
    mon.Display(MonRecSend, QStringLiteral("more"));
    mon.WriteLog(QString(), QString());
    EXPECT_TRUE(QFileInfo(path).isDir());

    QDir().rmdir(path);
    writeFile(path, good);
    // The missing folder is not created by this function; the call reports false instead. An
    // existing file, as in the next call, is replaced as a whole.
    EXPECT_FALSE(WriteLogFileSafely(QStringLiteral("no/such/folder/x.RTF"), "data"));
    EXPECT_TRUE(WriteLogFileSafely(path, "new"));
    EXPECT_EQ(readFile(path), QByteArray("new"));
}

// ---- Saving and closing lines ----

TEST_F(MonTest, SaveEndsWithATimedClosingLineOfSeventyCharacters)
{
    init();
    mon.WriteLog(QString(), QString());
    const QString line = lastLine();
    // The tag with its two blanks is 12 characters long, so the text starts right behind it.
    // SaveLog(0.00s) and two blanks make 16 characters, and 54 dashes fill the line up to 70.
    const QString text = line.mid(line.indexOf(QStringLiteral(" <MessLvl2> ")) + 12);
    EXPECT_EQ(text, QStringLiteral("SaveLog(0.00s)  ") + QString(54, u'-'));
    EXPECT_EQ(text.size(), 70);
}

TEST_F(MonTest, ClosedSavesWithShutDownOrReInit)
{
    init();
    mon.Closed();
    // The dashes fill up to the same 70 characters, here without a time: 9 + 61 for ShutDown and 7
    // + 63 for ReInit.
    EXPECT_TRUE(lastLine().endsWith(QStringLiteral("<MessLvl2> ShutDown ") + QString(61, u'-')));
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral("SIM_QOR1_05.RTF")));

    SetStartStopReqHook([] { return StartStopReqRestart; });
    mon.Closed();
    SetStartStopReqHook({});
    EXPECT_TRUE(lastLine().endsWith(QStringLiteral("<MessLvl2> ReInit ") + QString(63, u'-')));
    // Unlike a line that merely follows the save, the closing word of Closed must be in the file
    // itself.
    EXPECT_TRUE(readFile(QStringLiteral("SIM_QOR1_05.RTF")).contains("ReInit"));
}

TEST_F(MonTest, DetailZeroSavesNothing)
{
    settings.monDetail = QStringLiteral("0");
    init();
    mon.WriteLog(QString(), QString());
    mon.Closed();
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("SIM_QOR1_05.RTF")));
}

// Stands in for the user's file dialog and confirms at once. It keeps a copy of the request before
// changing it, so a test can check what the monitor proposed; an empty chosen accepts the proposed
// name.
class FakeDialog : public MonFileDialog
{
public:
    bool showSave(SaveRequest &request) override
    {
        seen = request;
        if (!chosen.isEmpty())
            request.fileName = chosen;
        return true;
    }
    SaveRequest seen;
    QString chosen;
};

TEST_F(MonTest, SaveAsToTheChosenFile)
{
    FakeDialog dialog;
    dialog.chosen = QStringLiteral(".\\copy.rtf");
    col.set(QStringLiteral("CommonDialog"), Variant::object(&dialog));
    init();
    mon.WriteLogAs();
    EXPECT_EQ(dialog.seen.title, QStringLiteral("Save the QOR5 Log File"));
    EXPECT_EQ(dialog.seen.fileName, QStringLiteral(".\\SIM_QOR1_05.RTF"));
    EXPECT_EQ(dialog.seen.filter, QStringLiteral("QOR5 LogFile (*.rtf)|*.rtf"));
    EXPECT_EQ(dialog.seen.initialFolder, QStringLiteral(".\\"));
    EXPECT_TRUE(readFile(QStringLiteral("copy.rtf")).startsWith("{\\rtf1"));
}

// ---- Plain-text log ----

TEST_F(MonTest, PlainTextLogAppendsEveryShownLine)
{
    settings = plainText(-1);
    settings.monRefNum = QStringLiteral("N");
    init();
    mon.Display(MonRecSend, QStringLiteral("caf\u00E9"));
    mon.Display(MonMessLvl4, QStringLiteral("not shown at level 3"));
    // Shown lines are held back until the log's timer runs, so the file has to be brought up to
    // date before it is read.
    writeWaitingLines();
    const QByteArray log = readFile(QStringLiteral("SIM_QOR1.TXT"));
    // The file holds one byte for the accented letter, 0xE9, and not its two-byte UTF-8 form.
    EXPECT_TRUE(log.endsWith("[03.05/10:00:00] -> caf\xE9\r\n"));
    EXPECT_FALSE(log.contains("not shown"));
}

// Lines still waiting for the log's timer are written when the monitor
// goes, closed or not.
TEST_F(MonTest, PlainTextLinesWaitingWhenTheMonitorGoesAreWritten)
{
    settings = plainText(-1);
    {
        MonClass other;
        ASSERT_TRUE(other.Init(col, settings));
        other.Display(MonRecSend, QStringLiteral("last words"));
        // The clock has not moved since Display, so the line is not in the file yet. This shows
        // that the destructor at the end of the block writes it, without any call of Closed.
        EXPECT_FALSE(readFile(QStringLiteral("SIM_QOR1.TXT")).contains("last words"));
    }
    EXPECT_TRUE(readFile(QStringLiteral("SIM_QOR1.TXT")).endsWith("-> last words\r\n"));
}

TEST_F(MonTest, PlainTextLogRotatedAtTheNextAutomaticSave)
{
    settings = plainText(50000);
    init();
    // Empties the queue first; otherwise the start lines would be appended to the prepared file
    // and spoil the comparison of its content.
    writeWaitingLines();
    writeFile(QStringLiteral("SIM_QOR1_05.TXT"), "archive of an earlier month");
    // One byte over the limit of 50000 is enough to rotate. The archive name holds only the day of
    // the month, so the file of an earlier month is already there and must be replaced, not
    // extended.
    writeFile(QStringLiteral("SIM_QOR1.TXT"), QByteArray(50001, 'a'));
    mon.WriteLog(QString(), QStringLiteral("AutoSaveLog"));
    EXPECT_EQ(readFile(QStringLiteral("SIM_QOR1_05.TXT")), QByteArray(50001, 'a'));
    // The current file starts anew with the closing line.
    writeWaitingLines();
    const QByteArray current = readFile(QStringLiteral("SIM_QOR1.TXT"));
    EXPECT_TRUE(current.startsWith("[03.05/10:00:00] <MessLvl2> AutoSaveLog(0.00s)  ---"));
    mon.Display(MonRecSend, QStringLiteral("after"));
    writeWaitingLines();
    EXPECT_TRUE(readFile(QStringLiteral("SIM_QOR1.TXT")).endsWith("-> after\r\n"));
}

TEST_F(MonTest, PlainTextLogNotRotatedWhileWithinItsLength)
{
    settings = plainText(50000);
    init();
    writeWaitingLines();
    // Exactly the permitted length does not rotate: only a file longer than the limit is moved
    // away.
    writeFile(QStringLiteral("SIM_QOR1.TXT"), QByteArray(50000, 'a'));
    mon.WriteLog(QString(), QStringLiteral("AutoSaveLog"));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("SIM_QOR1_05.TXT")));
    EXPECT_TRUE(readFile(QStringLiteral("SIM_QOR1.TXT")).startsWith(QByteArray(50000, 'a')));
}

TEST_F(MonTest, OversizedPlainTextLogRotatedAtStart)
{
    settings = plainText(50000);
    writeFile(QStringLiteral("SIM_QOR1.TXT"), QByteArray(60000, 'b'));
    init();
    EXPECT_EQ(readFile(QStringLiteral("SIM_QOR1_05.TXT")).size(), 60000);
    // The old content has moved to the archive, so the current file can hold no more than the few
    // lines of the start itself.
    EXPECT_LT(readFile(QStringLiteral("SIM_QOR1.TXT")).size(), 1000);
}

TEST_F(MonTest, UnlimitedPlainTextLogHasNoTimerAndIsNeverRotated)
{
    settings = plainText(-1);
    writeFile(QStringLiteral("SIM_QOR1.TXT"), QByteArray(60000, 'c'));
    init();
    // A limit of -1 means no limit. There is nothing to watch at intervals then, so no save timer
    // is added to the host, and even a save labelled AutoSaveLog leaves the 60000 bytes in place.
    EXPECT_EQ(host.findControl(QStringLiteral("timMonSavLog")), nullptr);
    EXPECT_EQ(mon.savLogTimer(), nullptr);
    mon.WriteLog(QString(), QStringLiteral("AutoSaveLog"));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("SIM_QOR1_05.TXT")));
    EXPECT_TRUE(readFile(QStringLiteral("SIM_QOR1.TXT")).startsWith(QByteArray(60000, 'c')));
}

TEST_F(MonTest, PlainTextSaveAsCopiesTheCurrentLog)
{
    settings = plainText(-1);
    init();
    mon.Display(MonRecSend, QStringLiteral("copied"));
    writeFile(QStringLiteral("copy.TXT"), "old copy");
    // The line is still waiting for the timer at this point but has to be in the copy. The target
    // is overwritten, and it does not become the file that later lines go to.
    mon.WriteLog(QStringLiteral(".\\copy.TXT"), QString());
    EXPECT_TRUE(readFile(QStringLiteral("copy.TXT")).contains("-> copied\r\n"));
    EXPECT_FALSE(readFile(QStringLiteral("copy.TXT")).contains("old copy"));
    // Lines keep going to the current log.
    mon.Display(MonRecSend, QStringLiteral("later"));
    writeWaitingLines();
    EXPECT_TRUE(readFile(QStringLiteral("SIM_QOR1.TXT")).endsWith("-> later\r\n"));
}

TEST_F(MonTest, PlainTextLogFolderCreated)
{
    settings = plainText(-1);
    settings.logFileName = QStringLiteral(".\\<QOR_FktLogo>.LOG\\<FktLogo>_<ObjName>.TXT");
    init();
    mon.Display(MonRecSend, QStringLiteral("in the folder"));
    writeWaitingLines();
    EXPECT_TRUE(readFile(QStringLiteral("SIM.LOG/SIM_QOR1.TXT")).contains("in the folder"));
}

// ---- Automatic saving on the virtual clock ----

TEST_F(MonTest, AutomaticSaveEverySavePeriod)
{
    settings.savPeriod = QStringLiteral("2");
    init();
    TimerControl *timer = mon.savLogTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(host.findControl(QStringLiteral("timMonSavLog")), timer);
    // The timer ticks once a minute whatever the period is; the period counts ticks. With 2, the
    // first tick sets the counter to 1 and the second saves and returns it to 0.
    EXPECT_EQ(timer->interval(), 60000);
    EXPECT_TRUE(timer->isEnabled());

    loop.advance(60000);
    EXPECT_EQ(mon.minuteCounter(), 1);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("SIM_QOR1_05.RTF")));
    loop.advance(60000);
    EXPECT_EQ(mon.minuteCounter(), 0);
    ASSERT_TRUE(QFileInfo::exists(QStringLiteral("SIM_QOR1_05.RTF")));
    EXPECT_TRUE(lastLine().contains(QStringLiteral("<MessLvl2> AutoSaveLog(0.00s)  ---")));

    // A save by another caller does not reset the counter.
    loop.advance(60000);
    mon.WriteLog(QString(), QString());
    EXPECT_EQ(mon.minuteCounter(), 1);
}

TEST_F(MonTest, SavePeriodBelowOneNeverSaves)
{
    for (const char *period : {"0", "-1", ""}) {
        MonClass m;
        MonSettings s = settings;
        s.savPeriod = QString::fromLatin1(period);
        ASSERT_TRUE(m.Init(col, s));
        ASSERT_NE(m.savLogTimer(), nullptr) << period;
        // Ten minutes would be enough for several saves if a period of 0, a negative or an empty
        // one were taken as one minute. The timer exists and runs on, but the counter stays at 0.
        loop.advance(10 * 60000);
        EXPECT_EQ(m.minuteCounter(), 0) << period;
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("SIM_QOR1_05.RTF"))) << period;
    }
}

TEST_F(MonTest, InitAgainTakesOverTheTimerAndARemovedOneGoes)
{
    init();
    TimerControl *first = mon.savLogTimer();
    ASSERT_TRUE(mon.Init(col, settings));
    // The same object must be reused; a second timer under this name would count every minute
    // twice.
    EXPECT_EQ(mon.savLogTimer(), first);
    ASSERT_TRUE(mon.Init(col, plainText(-1)));
    EXPECT_EQ(host.findControl(QStringLiteral("timMonSavLog")), nullptr);
    // Lets a minute pass after the removal, so that a tick still queued for the removed timer
    // would show up here.
    loop.advance(60000);
}

} // namespace
