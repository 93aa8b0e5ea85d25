/*
 * Runs the configuration functions against real files in a temporary folder. These are free
 * functions that share one document, one file name and one changed flag for the whole process, so
 * the fixture resets the name, the command line and the flag around each test. A headless host
 * takes the part of the main window and records the shown name, the changed mark and the
 * configuration mode, while a headless prompt collects the message boxes. Most tests open a text,
 * call the functions and then compare the document in memory, the bytes on disk and what host and
 * prompt recorded.
 */
#include "xml/XmlConfigModule.h"

#include "core/CommandLine.h"
#include "core/ConfStoreHost.h"
#include "core/ObjPropertyCol.h"
#include "core/UserPrompt.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "xml/XmlDocClass.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qor;

namespace {

// Several tests rest on details here: Pool_3 is missing between Pool_2 and Pool_4, Empty is the
// second attribute of QOR1, PMS1 has no PROT child, and CONFIG stands at three places, once as the
// only child of GENERAL. The text is spelled as the document writes it, since it is compared
// literally.
const QString Sample = QStringLiteral(
    "<QOR5>"
    "<QOR1 FktLogo=\"CSB\" Empty=\"\"><PARSE A=\"1\" Pool_1=\"x\" Pool_2=\"y\" Pool_4=\"z\"/>"
    "<XmlSchemaDef><Schema name=\"S0\"/><Schema name=\"S1\"/></XmlSchemaDef></QOR1>"
    "<PMS1><PARSE B=\"2\"><CONFIG Help=\"deep\"/></PARSE><CONFIG Help=\"one\"/></PMS1>"
    "<GENERAL><CONFIG/></GENERAL>"
    "</QOR5>");

// Gives each test its own folder, host and prompt. Tests that touch the shared configuration need
// this fixture, or they would see the state left by the one before.
class ConfStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The prompt installed before is kept and put back in TearDown; otherwise the module would
        // go on pointing at a member of a destroyed fixture.
        previousPrompt = UserPrompt::install(&prompt);
        // An empty name makes the next GetConfFileName take the name from the command line again.
        SetConfFileName(QString());
        ClearCommandLineText();
    }
    void TearDown() override
    {
        // TearDown runs before the members are destroyed, so the prompt and the host still exist
        // while they are detached and reset.
        UserPrompt::install(previousPrompt);
        SetConfFileName(QString());
        ClearCommandLineText();
        SetConfChanged(false);
    }

    QString file(const QString &name) const { return dir.filePath(name); }
    // A file that cannot be opened gives a marker instead of an empty array, so a missing file and
    // an empty one are told apart and the marker shows in the failure text.
    static QByteArray bytesOf(const QString &name)
    {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Replaces the whole file, and the data is on disk when the function returns, because the
    // QFile closes as it goes out of scope. A failed assertion leaves only this helper; the
    // calling test goes on.
    static void writeBytes(const QString &name, const QByteArray &bytes)
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Opens a configuration of the given text as the main window does.
    void openText(const QString &xml)
    {
        // The same name is used on every call, so a second openText in one test replaces the file
        // as well as the document.
        const QString name = file(QStringLiteral("Hotel.xml"));
        writeBytes(name, xml.toUtf8());
        host.setConfigXmlName(false, name);
        ASSERT_TRUE(OpenConf(name));
        SetConfFileName(name);
        // Clears the flag last, so that a test which later finds it set knows its own calls did
        // it.
        SetConfChanged(false);
    }
    // Shows the document in memory, which can differ from the file on disk until it is saved.
    QString docText() const { return GetConfDoc().Xml(false, false); }

    QTemporaryDir dir;
    HeadlessConfStoreHost host;
    // Declared after the host whose address it takes, so it is destroyed first and the module
    // never holds a host that is gone.
    ScopedConfStoreHost hostScope{&host};
    HeadlessPrompt prompt;
    UserPrompt *previousPrompt = nullptr;
};

// ---------------------------------------------------------------- opening

TEST_F(ConfStoreTest, MissingFileGivesFirstStartDocumentInTheWorkingCopy)
{
    // A missing file counts as a first start: the default document goes into a working copy beside
    // it and the program enters configuration mode. The missing file is not created, and no box is
    // shown.
    const QString missing = file(QStringLiteral("Missing.xml"));
    host.setConfigXmlName(false, missing);

    ASSERT_TRUE(OpenConf(missing));

    const QString tmp = GetTmpConfFile();
    // The name carries the process id, so process 4711 would use Tmp4711.Xml and two running
    // programs do not share a working copy.
    EXPECT_EQ(tmp, dir.path() + QStringLiteral("/Tmp") + QString::number(QCoreApplication::applicationPid())
                       + QStringLiteral(".Xml"));
    // The line end belongs to the file only; the text of the document in memory has none.
    EXPECT_EQ(bytesOf(tmp), FirstStartConfXml.toLatin1() + "\r\n");
    EXPECT_EQ(docText(), FirstStartConfXml);
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_TRUE(host.configMode());
    EXPECT_EQ(host.configXmlName(), tmp);
    EXPECT_TRUE(host.changedMark());
    EXPECT_TRUE(prompt.shown().isEmpty());
}

// The same missing file as in the test before, but with start-up not finished: no default
// document, no working copy, no change of mode, just the result false for the caller to act on.
TEST_F(ConfStoreTest, DuringStartUpAnUnusableFileOnlyGivesFalse)
{
    host.setStartUpDone(false);
    const QString missing = file(QStringLiteral("Missing.xml"));
    host.setConfigXmlName(false, missing);

    EXPECT_FALSE(OpenConf(missing));
    EXPECT_FALSE(QFile::exists(GetTmpConfFile()));
    EXPECT_FALSE(host.configMode());
    EXPECT_TRUE(prompt.shown().isEmpty());
}

// In the first text QOR1 is still open when the fourth line closes QOR5, hence Line:4 in its
// report. The second uses a reference to character 0, which XML does not allow. The last parses
// but has no PMS1. In each case the user's file must stay as it is and the default document takes
// its place in the working copy.
TEST_F(ConfStoreTest, FileThatDoesNotParseIsKeptByteForByteAndReported)
{
    // The second is well formed but lacks PMS1, so it cannot be used either.
    const QByteArray broken[] = {QByteArray("<QOR5>\r\n<QOR1 A=\"1\">\r\n<PMS1/>\r\n</QOR5>\r\n"),
                                 // A value cut at a reference to no character would be saved cut.
                                 QByteArray("<QOR5><QOR1 A=\"secret&#0;tail\"/><PMS1/></QOR5>"),
                                 QByteArray("<QOR5><QOR1 A=\"\xC3\xA9\"/></QOR5>")};
    for (const QByteArray &bytes : broken) {
        SCOPED_TRACE(bytes.toStdString());
        const QString name = file(QStringLiteral("Hotel.xml"));
        writeBytes(name, bytes);
        host.setConfigXmlName(false, name);
        // The prompt collects boxes over all rounds, so each round counts from here.
        const qsizetype boxesBefore = prompt.shown().size();

        ASSERT_TRUE(OpenConf(name));
        EXPECT_EQ(bytesOf(name), bytes);
        // From the second round on, the working copy was last saved after the WriteConf of the
        // round before, so this also shows that it is written anew.
        EXPECT_EQ(bytesOf(GetTmpConfFile()), FirstStartConfXml.toLatin1() + "\r\n");
        EXPECT_EQ(docText(), FirstStartConfXml);

        // Saving the working copy does not reach the kept file either.
        WriteConf(GetObjPath("QOR1"), "FktLogo", true, "CSB");
        // The changed document goes to the working copy, never to the name the user gave.
        ASSERT_TRUE(SaveConf(GetTmpConfFile()));
        EXPECT_EQ(bytesOf(name), bytes);

        // Exactly one box for each file: opening shows it, and the save that follows adds none.
        ASSERT_EQ(prompt.shown().size(), boxesBefore + 1);
        const QString box = prompt.shown().last();
        EXPECT_TRUE(box.contains(QStringLiteral("\"") + name + QStringLiteral("\""))) << box.toStdString();
        // The number and the name of the error both appear, also for the file that parses but
        // cannot be used.
        EXPECT_TRUE(box.contains(QString::number(Xml_Parse))) << box.toStdString();
        EXPECT_TRUE(box.contains(QStringLiteral("Xml_Parse"))) << box.toStdString();
    }
    // The parser's line is part of the report of the file that does not parse.
    EXPECT_TRUE(prompt.shown().first().contains(QStringLiteral("In Line:4"))) << prompt.shown().first().toStdString();
    EXPECT_TRUE(prompt.shown().last().contains(QStringLiteral(" (On parse \""))) << prompt.shown().last().toStdString();
}

// With -I on the command line the file is handled as before, kept and replaced by the default
// document in configuration mode, but nobody is there to answer a box.
TEST_F(ConfStoreTest, UnattendedRunShowsNoBoxForAnUnusableFile)
{
    SetCommandLineText(QStringLiteral("Hotel.xml -I"));
    const QString name = file(QStringLiteral("Hotel.xml"));
    writeBytes(name, "<QOR5><QOR1>");
    host.setConfigXmlName(false, name);
    ASSERT_TRUE(OpenConf(name));
    EXPECT_TRUE(prompt.shown().isEmpty());
    EXPECT_EQ(bytesOf(name), QByteArray("<QOR5><QOR1>"));
    EXPECT_TRUE(host.configMode());
}

// The working copy belongs in the folder of the named file, and that folder does not exist. The
// failed write shows the first box and the failed opening the second, and the mode stays off
// because there is no document to configure.
TEST_F(ConfStoreTest, UnwritableWorkingCopyGivesTwoBoxesAndFalse)
{
    const QString missing = dir.path() + QStringLiteral("/NoSuchFolder/Missing.xml");
    host.setConfigXmlName(false, missing);

    EXPECT_FALSE(OpenConf(missing));
    // Must be an assertion, since the next lines reach for both boxes by index.
    ASSERT_EQ(prompt.shown().size(), 2);
    EXPECT_TRUE(prompt.shown().at(0).contains(QStringLiteral("No write access to file: \"")));
    EXPECT_TRUE(prompt.shown().at(1).contains(QStringLiteral("Qor5 can't CreateConfig on Error:\"")));
    EXPECT_FALSE(host.configMode());
}

// The CONFIG elements are still there after opening; they are left out only on saving.
TEST_F(ConfStoreTest, UsableFileIsLoadedAsItIs)
{
    openText(Sample);
    EXPECT_EQ(docText(), Sample);
    EXPECT_FALSE(host.configMode());
    EXPECT_FALSE(QFile::exists(GetTmpConfFile()));
}

// ---------------------------------------------------------------- reading

TEST_F(ConfStoreTest, ReadOfMissingNodeOrAttributeFailsOrGivesEmpty)
{
    // The three entries miss at different depths: the attribute in an existing element, the PROT
    // element under an existing object, and the object itself. All of them must end alike.
    openText(Sample);
    const QString name = host.configXmlName();
    const std::pair<QString, QString> missing[] = {
        {GetParsePath("QOR1"), "NoSuchAttr"},
        {GetProtPath("QOR1"), "A"},
        {GetParsePath("QOR7"), "A"},
    };
    for (const auto &[path, attr] : missing) {
        SCOPED_TRACE((path + "/" + attr).toStdString());
        // The last argument decides: true makes a missing value read as empty, false raises an
        // error.
        EXPECT_EQ(ReadConf(path, attr, true), QString());
        try {
            ReadConf(path, attr, false);
            ADD_FAILURE() << "no error raised";
        } catch (const RaisedError &error) {
            // Written as an unsigned number and cast, because it lies above the range of qint32
            // and is held as a negative value.
            EXPECT_EQ(error.number(), qint32(0x8004008Du));
            EXPECT_TRUE(error.source().startsWith(QStringLiteral("XmlConfigModule/ReadConf/")));
            EXPECT_EQ(error.description(), QStringLiteral("Attribute not found in \"") + name
                                               + QStringLiteral("\" XmlPath:<") + path + "/" + attr + ">");
        }
    }
}

// ReadConf gives an empty text both for an empty attribute and, when allowed, for a missing one.
// ConfExist tells them apart, and so does reading with false, which does not raise here because
// the attribute exists.
TEST_F(ConfStoreTest, EmptyAttributeExistsAndReadsEmpty)
{
    openText(Sample);
    EXPECT_TRUE(ConfExist(GetObjPath("QOR1"), "Empty"));
    EXPECT_EQ(ReadConf(GetObjPath("QOR1"), "Empty", false), QString());
    EXPECT_EQ(ReadConf(GetParsePath("QOR1"), "A", false), QStringLiteral("1"));
    EXPECT_FALSE(ConfExist(QString(), "A"));
    EXPECT_FALSE(ConfExist(GetParsePath("QOR1"), QString()));
    // Two kinds of absence: a missing element gives an empty Variant, a missing attribute of an
    // existing element gives a null one.
    EXPECT_TRUE(GetConfAttrVal(GetParsePath("QOR7"), "A").isEmpty());
    EXPECT_TRUE(GetConfAttrVal(GetParsePath("QOR1"), "Z").isNull());
}

// Reads are kept until the document changes, whatever way it changes: the
// module's own writes, edits straight on the document, or a new document.
TEST_F(ConfStoreTest, ReadsFollowEveryChangeOfTheDocument)
{
    openText(Sample);
    const QString parse = GetParsePath("QOR1");
    // Reads a value and a missing attribute first, so that both a found and a failed lookup can be
    // kept before the changes start.
    EXPECT_EQ(ReadConf(parse, "A", true), QStringLiteral("1"));
    EXPECT_EQ(ReadConf(parse, "New", true), QString());

    WriteConf(parse, "A", false, QStringLiteral("2"));
    EXPECT_EQ(ReadConf(parse, "A", true), QStringLiteral("2"));

    // This edit goes round WriteConf, so the module is not told of it and has to notice from the
    // document itself.
    XmlDocClass &doc = GetConfDoc();
    ASSERT_TRUE(doc.SelectItemList(parse));
    doc.AddAttr(QStringLiteral("New"), Variant(QStringLiteral("n")));
    EXPECT_EQ(ReadConf(parse, "New", true), QStringLiteral("n"));

    ASSERT_TRUE(doc.SelectItemList(parse + QStringLiteral("/@A")));
    doc.RemoveItemSelection(parse + QStringLiteral("/@A"));
    EXPECT_FALSE(ConfExist(parse, "A"));

    DeleteConf(parse, "New");
    EXPECT_FALSE(ConfExist(parse, "New"));

    // The new document comes from the same file name, so the name alone cannot show that kept
    // reads are out of date.
    openText(QString(Sample).replace(QStringLiteral("A=\"1\""), QStringLiteral("A=\"9\"")));
    EXPECT_EQ(ReadConf(parse, "A", true), QStringLiteral("9"));
}

// One protected value is written into the file as it stands on disk; the
// rest of the file, also in a Latin code page, is kept as it was.
TEST_F(ConfStoreTest, StoringOneValueOnDiskKeepsTheRestOfTheFile)
{
    // The byte FC is a ü in ISO-8859-1 but is not valid UTF-8, so the file survives only if its
    // declared encoding is used for reading and writing.
    const QString name = file(QStringLiteral("Hotel.xml"));
    writeBytes(name, QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                                "<QOR5><QOR1 Name=\"M\xfcller\" K=\"clear\"/><PMS1/><GENERAL/></QOR5>"));
    host.setConfigXmlName(false, name);
    ASSERT_TRUE(OpenConf(name));
    SetConfFileName(name);
    // The third argument is the value expected on disk. It holds clear and not other, so nothing
    // is stored; the next call matches and replaces it.
    EXPECT_FALSE(StoreConfOnDisk(GetObjPath("QOR1"), "K", QStringLiteral("other"), QStringLiteral("secret")));
    ASSERT_TRUE(StoreConfOnDisk(GetObjPath("QOR1"), "K", QStringLiteral("clear"), QStringLiteral("secret")));
    // Opened again so that the reads below come from the file and not from the document loaded
    // earlier.
    ASSERT_TRUE(OpenConf(name));
    EXPECT_EQ(ReadConf(GetObjPath("QOR1"), "K", true), QStringLiteral("secret"));
    EXPECT_EQ(ReadConf(GetObjPath("QOR1"), "Name", true), QStringLiteral("M\u00FCller"));
}

// ---------------------------------------------------------------- writing

TEST_F(ConfStoreTest, WriteCreatesMissingChildUnderExistingObject)
{
    // The sample has no PROT under PMS1, so the element is created together with its attribute.
    // The true argument marks the configuration as changed, in the module and at the host.
    openText(Sample);
    WriteConf(GetProtPath("PMS1"), "Baud", true, "9600");
    EXPECT_EQ(ReadConf(GetProtPath("PMS1"), "Baud"), QStringLiteral("9600"));
    EXPECT_TRUE(GetConfChanged());
    EXPECT_TRUE(host.changedMark());
    // Existing values are overwritten in place.
    WriteConf(GetParsePath("QOR1"), "A", false, "2");
    EXPECT_EQ(ReadConf(GetParsePath("QOR1"), "A"), QStringLiteral("2"));
}

// WriteConf creates the last element of a path only. QOR9 itself is missing, so PARSE has no
// parent to go under; the call raises, and document and flag stay as they were.
TEST_F(ConfStoreTest, WriteUnderMissingObjectFailsAndWritesNothing)
{
    openText(Sample);
    const QString before = docText();
    try {
        WriteConf(GetParsePath("QOR9"), "A", true, "1");
        ADD_FAILURE() << "no error raised";
    } catch (const RaisedError &error) {
        EXPECT_EQ(error.number(), Xml_Parse);
        // The source names the chain of callers from the outside in, so the error can be seen to
        // come from the document class.
        EXPECT_TRUE(error.source().startsWith(QStringLiteral("XmlConfigModule/WriteConf/XmlDocClass/")))
            << error.source().toStdString();
        EXPECT_TRUE(error.description().contains(QStringLiteral("QOR9/PARSE")));
    }
    EXPECT_EQ(docText(), before);
    EXPECT_FALSE(GetConfChanged());
}

// False means the flag is left alone, not cleared: it stays false after the first write and true
// after the second.
TEST_F(ConfStoreTest, WriteWithoutMarkLeavesChangedFlag)
{
    openText(Sample);
    WriteConf(GetParsePath("QOR1"), "New", false, "v");
    EXPECT_FALSE(GetConfChanged());
    SetConfChanged(true);
    WriteConf(GetParsePath("QOR1"), "New", false, "w");
    EXPECT_TRUE(GetConfChanged());
}

// Deleting what is not there is no error and does not count as a change; only the second call sets
// the flag and the mark.
TEST_F(ConfStoreTest, DeleteRemovesOnlyExistingAttributes)
{
    openText(Sample);
    DeleteConf(GetParsePath("QOR1"), "NoSuchAttr");
    EXPECT_FALSE(GetConfChanged());
    DeleteConf(GetParsePath("QOR1"), "A");
    EXPECT_FALSE(ConfExist(GetParsePath("QOR1"), "A"));
    EXPECT_TRUE(GetConfChanged());
    EXPECT_TRUE(host.changedMark());
}

// ---------------------------------------------------------------- checking

struct CheckCase
{
    const char *value;
    bool numeric;
    // An empty Variant for min, max or list means that this limit is not checked.
    Variant min;
    Variant max;
    Variant list;
    qint32 result;
    const char *tail; // what the description ends with
};

// Both limits are inclusive, as 10 passes for 1 to 10, although the messages for a single limit
// use > and <. Equal limits are reported as one value instead of a range. Numeric values compare
// as numbers: 9 passes a maximum of 10, which it would not as text.
TEST_F(ConfStoreTest, CheckConfResultsAndMessages)
{
    const Variant yna = Variant::array({"Y", "N", "A"});
    // Eight entries are enough to shorten the message: it shows the first six, then dots and the
    // last, leaving out 7. The check still covers the whole list, as the value 7 passes.
    QList<Variant> eight;
    for (int i = 1; i <= 8; ++i)
        eight.append(QString::number(i));
    const CheckCase cases[] = {
        {"2", true, 1, 1, {}, Config_InvValue, "=\"2\" (valid value is Numeric=\"1\")"},
        {"1", true, 1, 1, {}, 0, ""},
        {"abc", true, {}, {}, {}, Config_InvValue, "=\"abc\" (valid value is Numeric)"},
        {"15", true, 1, 10, {}, Config_InvValue, " (valid value is Numeric=\"1\"-\"10\")"},
        {"10", true, 1, 10, {}, 0, ""},
        {"0", true, 1, {}, {}, Config_InvValue, " (valid value is Numeric>\"1\")"},
        {"11", true, {}, 10, {}, Config_InvValue, " (valid value is Numeric<\"10\")"},
        {"9", true, {}, 10, {}, 0, ""},
        {"X", false, {}, {}, yna, Config_InvValue, "=\"X\" (valid value is String=\"Y\", \"N\", \"A\")"},
        {"N", false, {}, {}, yna, 0, ""},
        {"9", false, {}, {}, Variant::array(eight),
         Config_InvValue, "(valid value is String=\"1\", \"2\", \"3\", \"4\", \"5\", \"6\"... , \"8\")"},
        {"7", true, {}, {}, Variant::array(eight), 0, ""},
        {"B", false, "C", {}, {}, Config_InvValue, " (valid value is String>\"C\")"},
    };
    for (const CheckCase &c : cases) {
        SCOPED_TRACE(c.value);
        openText(QStringLiteral("<QOR5><QOR1 V=\"%1\"/><PMS1/></QOR5>").arg(c.value));
        // A start value that must survive a successful check, since the description is written
        // only on failure.
        QString description = QStringLiteral("unchanged");
        EXPECT_EQ(CheckConf(GetObjPath("QOR1"), "V", c.numeric, c.min, c.max, c.list, &description), c.result);
        if (c.result == 0) {
            EXPECT_EQ(description, QStringLiteral("unchanged"));
        } else {
            EXPECT_TRUE(description.startsWith(QStringLiteral("Invalid value in \"") + host.configXmlName()
                                               + QStringLiteral("\" XmlPath:<./QOR5/QOR1/V>=")))
                << description.toStdString();
            EXPECT_TRUE(description.endsWith(QString::fromUtf8(c.tail))) << description.toStdString();
        }
    }
}

// A missing attribute has a result of its own, apart from that of an invalid value, and is
// returned and not raised. The text is worded like the error that ReadConf raises.
TEST_F(ConfStoreTest, CheckConfOfMissingAttribute)
{
    openText(Sample);
    QString description;
    EXPECT_EQ(CheckConf(GetParsePath("QOR1"), "Missing", false, {}, {}, {}, &description), Config_AttrNotFound);
    EXPECT_EQ(description, QStringLiteral("Attribute not found in \"") + host.configXmlName()
                               + QStringLiteral("\" XmlPath:<./QOR5/QOR1/PARSE/Missing>"));
}

// ---------------------------------------------------------------- lists

TEST_F(ConfStoreTest, ReadConfListStopsAtFirstGapAndKeepsDefault)
{
    // Counts up from Pool_1 and ends at the missing Pool_3, so the z of Pool_4 is never reached.
    // The array starts at 1, so an index equals the number in the attribute name.
    openText(Sample);
    Variant values;
    ReadConfList(GetParsePath("QOR1"), values, "Pool", "0", 1);
    ASSERT_TRUE(values.isArray());
    EXPECT_EQ(values.lowerBound(), 1);
    EXPECT_EQ(values.elements(), (QList<Variant>{"x", "y"}));

    // Without Other_1 the list holds the default as its one element. The array filled before is
    // replaced, not added to.
    ReadConfList(GetParsePath("QOR1"), values, "Other", "0", 1);
    EXPECT_EQ(values.lowerBound(), 1);
    EXPECT_EQ(values.elements(), QList<Variant>{"0"});

    // The index is given as text and converted, so 2.0 finds the second element. Values outside
    // the bounds, text that is no number, and 70000, which would not fit into 16 bits, all give
    // the default.
    const std::pair<const char *, const char *> lookups[] = {
        {"1", "x"}, {"2", "y"}, {"2.0", "y"}, {"3", "def"}, {"0", "def"}, {"", "def"}, {"a", "def"}, {"70000", "def"},
    };
    // Filled again, because the call before left only the default 0 in it.
    ReadConfList(GetParsePath("QOR1"), values, "Pool", "0", 1);
    for (const auto &[index, expected] : lookups)
        EXPECT_EQ(GetArrayValue(index, values, "def"), QString::fromUtf8(expected)) << index;
    EXPECT_EQ(GetArrayValue("1", Variant("not an array"), "def"), QStringLiteral("def"));
}

TEST_F(ConfStoreTest, ReadConfItemListsAttributesOfAnElement)
{
    openText(Sample);
    // Starts with a wrong name so that a call which finds nothing must be seen to clear it.
    QString name = QStringLiteral("stale");
    EXPECT_EQ(ReadConfItem(GetObjPath("QOR1") + "/@*", 0, name), QStringLiteral("CSB"));
    EXPECT_EQ(name, QStringLiteral("FktLogo"));
    // Index 1 and index 2 both return an empty text. Only the name tells an empty attribute from
    // the end of the list, so a loop over the attributes has to stop on the name.
    EXPECT_EQ(ReadConfItem(GetObjPath("QOR1") + "/@*", 1, name), QString());
    EXPECT_EQ(name, QStringLiteral("Empty"));
    EXPECT_EQ(ReadConfItem(GetObjPath("QOR1") + "/@*", 2, name), QString());
    EXPECT_EQ(name, QString());
    EXPECT_EQ(ReadConfItem(GetObjPath("QOR8") + "/@*", 0, name), QString());
    EXPECT_EQ(name, QString());
}

// The index counts Schema elements from 0, and -1 asks for the whole definition. An object without
// any gives a placeholder to fill in, while an index past the last schema gives an empty text.
TEST_F(ConfStoreTest, SchemaDefinitionsOfAnObject)
{
    openText(Sample);
    EXPECT_EQ(GetXmlSchemaDef("PMS1", 0),
              QStringLiteral("<XmlSchemaDef> <!--place Schema definition here--> </XmlSchemaDef>"));
    EXPECT_EQ(GetXmlSchemaDef("QOR1", 1), QStringLiteral("<Schema name=\"S1\"/>"));
    EXPECT_EQ(GetXmlSchemaDef("QOR1", 2), QString());
    EXPECT_TRUE(GetXmlSchemaDef("QOR1", -1).startsWith(QStringLiteral("<XmlSchemaDef>")));
    EXPECT_TRUE(GetXmlSchemaDef("QOR1", -1).contains(QStringLiteral("S0")));
}

// ---------------------------------------------------------------- saving

TEST_F(ConfStoreTest, SavedFileHasNoConfigElementsAndMemoryKeepsThem)
{
    // The value is an é given as UTF-8 bytes, so the reopening at the end also checks that it
    // survives the encoding of the saved file.
    openText(Sample);
    WriteConf(GetParsePath("QOR1"), "A", true, "\xC3\xA9");
    const QString memoryBefore = docText();
    const QString target = file(QStringLiteral("Saved.xml"));

    ASSERT_TRUE(SaveConf(target));

    const QByteArray saved = bytesOf(target);
    // All CONFIG elements of the sample are gone from the file, also the one inside PARSE, whose
    // own attribute B stays.
    EXPECT_FALSE(saved.contains("CONFIG")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("PARSE B=\"2\""));
    EXPECT_EQ(docText(), memoryBefore);
    // A save under a new name makes it the current file and clears the changed flag and the host's
    // mark.
    EXPECT_EQ(GetConfFileName(), target);
    EXPECT_FALSE(GetConfChanged());
    EXPECT_EQ(host.configXmlName(), target);
    EXPECT_FALSE(host.changedMark());
    // The saved file opens as a usable configuration with the same values.
    ASSERT_TRUE(OpenConf(target));
    EXPECT_EQ(ReadConf(GetParsePath("QOR1"), "A"), QStringLiteral("\u00E9"));
    EXPECT_EQ(ReadConf(GetParsePath("PMS1"), "B"), QStringLiteral("2"));
}

// The working copy is only a safeguard: the user's own file still lacks the change, so the name,
// the flag and the mark must stay.
TEST_F(ConfStoreTest, SaveToWorkingCopyKeepsNameAndChangedMark)
{
    openText(Sample);
    const QString original = GetConfFileName();
    WriteConf(GetParsePath("QOR1"), "A", true, "5");

    ASSERT_TRUE(SaveConf(GetTmpConfFile()));

    EXPECT_EQ(GetConfFileName(), original);
    EXPECT_TRUE(GetConfChanged());
    EXPECT_TRUE(host.changedMark());
    EXPECT_FALSE(bytesOf(GetTmpConfFile()).contains("CONFIG"));
}

// The changed flag must stay set, or the program would take the change as saved. The CONFIG
// elements must also still be in memory, although they are left out of what was to be written.
TEST_F(ConfStoreTest, FailedSaveWarnsAndChangesNothing)
{
    openText(Sample);
    WriteConf(GetParsePath("QOR1"), "A", true, "5");
    const QString memoryBefore = docText();
    const QString target = dir.path() + QStringLiteral("/NoSuchFolder/Saved.xml");

    EXPECT_FALSE(SaveConf(target));

    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_TRUE(prompt.shown().first().endsWith(QStringLiteral("No write access to file: \"") + target
                                                 + QStringLiteral("\" --> File not saved")));
    EXPECT_EQ(docText(), memoryBefore);
    EXPECT_NE(GetConfFileName(), target);
    EXPECT_TRUE(GetConfChanged());
}

TEST_F(ConfStoreTest, SaveAsUsesTheDialogAndStopsWhenCancelled)
{
    openText(Sample);
    // No answer has been set on the host, which stands for a cancelled dialog. The dialog is
    // recorded all the same.
    EXPECT_FALSE(SaveConfAs());
    ASSERT_TRUE(host.lastDialog().has_value());
    EXPECT_EQ(host.lastDialog()->title, QStringLiteral("Save the QOR5 XmlConfig File"));
    EXPECT_EQ(host.lastDialog()->initialFolder, dir.path() + QStringLiteral("/"));
    EXPECT_EQ(host.lastDialog()->filter, QStringLiteral("QOR5 XmlConfFile (*.xml)|*.xml"));
    EXPECT_EQ(host.lastDialog()->fileName, GetConfFileName());

    const QString target = file(QStringLiteral("Other.xml"));
    // From here the host answers with a name, and the save goes on as a plain SaveConf would,
    // taking over that name.
    host.setSaveFileAnswer(target);
    EXPECT_TRUE(SaveConfAs());
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_EQ(GetConfFileName(), target);
}

// GENERAL loses its only child and is kept as an empty element. The work is done on something
// other than the given document, which still equals the sample afterwards.
TEST_F(ConfStoreTest, StripConfNodesLeavesTheDocumentAlone)
{
    openText(Sample);
    const QString stripped = StripConfNodes(GetConfDoc());
    EXPECT_FALSE(stripped.contains(QStringLiteral("CONFIG")));
    EXPECT_TRUE(stripped.contains(QStringLiteral("<GENERAL/>")));
    EXPECT_EQ(docText(), Sample);
}

TEST_F(ConfStoreTest, WriteTextFileInAnsiCodePageWithCrLf)
{
    const QString name = file(QStringLiteral("Text.Xml"));
    // Longer than the new text, so that any rest of it would show if the file were not cut off
    // first.
    writeBytes(name, QByteArray("a much longer old content that must go entirely"));
    ASSERT_TRUE(WriteTextFile(name, QStringLiteral("<A V=\"\u00E9\u20AC\"/>")));
    // In Windows code page 1252 the é is E9 and the euro sign 80. Latin-1 has no euro sign, so
    // that byte tells the two code pages apart.
    EXPECT_EQ(bytesOf(name), QByteArray("<A V=\"\xE9\x80\"/>\r\n"));

    EXPECT_FALSE(WriteTextFile(dir.path() + QStringLiteral("/NoSuchFolder/x.txt"), QStringLiteral("x")));
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_TRUE(prompt.shown().first().contains(QStringLiteral("No write access to file: \"")));
}

// ---------------------------------------------------------------- names

TEST_F(ConfStoreTest, ConfigurationFileNameFromTheCommandLine)
{
    const std::pair<const char *, const char *> cases[] = {
        {"C:\\Cfg\\Hotel.xml +I +W30", "C:\\Cfg\\Hotel.xml"},
        {"", "Qor5Config.Xml"},
        {"\"C:\\My Configs\\Hotel A.xml\"", "C:\\My Configs\\Hotel A.xml"},
        {"C:\\Cfg\\Hotel.xml -I", "C:\\Cfg\\Hotel.xml"},
        {"/srv/qor/Hotel.xml -I +M", "/srv/qor/Hotel.xml"},
        // Only what follows the last separator is searched for switches.
        {"D:\\A -B\\Hotel.xml", "D:\\A -B\\Hotel.xml"},
        {"/srv/a +b/Hotel.xml", "/srv/a +b/Hotel.xml"},
        // A quoted name followed by switches, as the joined arguments give it.
        {"\"/srv/My Configs/Hotel.xml\" -I", "/srv/My Configs/Hotel.xml"},
        // Switches alone name no file.
        {"+C", "Qor5Config.Xml"},
        {"Hotel.xml", "Hotel.xml"},
    };
    for (const auto &[line, expected] : cases) {
        SetCommandLineText(QString::fromUtf8(line));
        // The name is kept once it has been taken, so it has to be cleared before each line, or
        // every round would return the first result.
        SetConfFileName(QString());
        EXPECT_EQ(GetConfFileName(), QString::fromUtf8(expected)) << line;
    }
    // Once taken, the name stays until it is set again.
    SetCommandLineText(QStringLiteral("Other.xml"));
    // Expects the name from the last entry of the table, so that entry has to stay last or be
    // changed here too.
    EXPECT_EQ(GetConfFileName(), QStringLiteral("Hotel.xml"));
}

// The folder keeps its closing separator in the style of the name given, so a file name can be
// appended directly. A bare name gives the current folder.
TEST_F(ConfStoreTest, FolderOfAFileName)
{
    EXPECT_EQ(GetFilePath("C:\\Cfg\\Hotel.xml"), QStringLiteral("C:\\Cfg\\"));
    EXPECT_EQ(GetFilePath("/srv/qor/Hotel.xml"), QStringLiteral("/srv/qor/"));
    EXPECT_EQ(GetFilePath("Hotel.xml"), QDir::currentPath() + QStringLiteral("/"));
}

TEST_F(ConfStoreTest, OpenAcceptsBackslashSeparators)
{
    const QString name = file(QStringLiteral("Back.xml"));
    writeBytes(name, Sample.toUtf8());
    QString windowsStyle = name;
    // On a system that separates folders with a slash this is not a usable path, so OpenConf has
    // to convert it before it reaches the file.
    windowsStyle.replace(QLatin1Char('/'), QLatin1Char('\\'));
    host.setConfigXmlName(false, windowsStyle);
    ASSERT_TRUE(OpenConf(windowsStyle));
    // Shows that the file was found. The name of the working copy is still built from the name as
    // given, with its backslashes.
    EXPECT_EQ(ReadConf(GetParsePath("QOR1"), "A"), QStringLiteral("1"));
    EXPECT_EQ(GetTmpConfFile(), GetFilePath(windowsStyle) + QStringLiteral("Tmp")
                                    + QString::number(QCoreApplication::applicationPid()) + QStringLiteral(".Xml"));
}

// An object can be named by a text, by a Variant holding a text, or by a property collection,
// whose ObjName is used. These functions only put paths together, so the test needs no fixture.
TEST(ConfPaths, StandardPathsAndObjectReferences)
{
    ObjPropertyCol col;
    col.set("ObjName", "PMS2");
    EXPECT_EQ(GetRootPath(), QStringLiteral("./QOR5"));
    EXPECT_EQ(GetGeneralPath(), QStringLiteral("./QOR5/GENERAL"));
    EXPECT_EQ(GetSimAttrPath(), QStringLiteral("./QOR5/GENERAL/SimAttrDef"));
    EXPECT_EQ(GetGlobalDbsPath(3), QStringLiteral("./QOR5/GENERAL/GlobalDbsConnect3"));
    EXPECT_EQ(GetObjPath("QOR1"), QStringLiteral("./QOR5/QOR1"));
    EXPECT_EQ(GetParsePath(col), QStringLiteral("./QOR5/PMS2/PARSE"));
    EXPECT_EQ(GetProtPath(col), QStringLiteral("./QOR5/PMS2/PROT"));
    EXPECT_EQ(GetCommPath(Variant("QOR3")), QStringLiteral("./QOR5/QOR3/COMM"));
    EXPECT_EQ(GetMonPath("QOR1"), QStringLiteral("./QOR5/QOR1/MON"));
    EXPECT_EQ(GetPrnPath("QOR1"), QStringLiteral("./QOR5/QOR1/PRN"));
    try {
        // A number is no reference to an object, so it must raise an error and not become part of
        // a path.
        GetParsePath(Variant(5));
        ADD_FAILURE() << "no error raised";
    } catch (const RaisedError &error) {
        EXPECT_EQ(error.number(), 13);
        EXPECT_EQ(error.source(), QStringLiteral("XmlConfigModule/GetObjNameByRef"));
        EXPECT_EQ(error.description(), QStringLiteral("Invalid parameter type"));
    }
}

} // namespace
