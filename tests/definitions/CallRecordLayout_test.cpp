// The record-layout items of the field-position driver (single-line records,
// defaults by type code) and of the printer-port driver (multi-line records).
#include "DriverOptionTestKit.h"

#include "core/DeclarationDefaults.h"
#include "definitions/CallRecordLayout.h"
#include "definitions/DriverNodeDefaults.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

using namespace qor;
using namespace qortest;

namespace {

// Puts a configuration into the shared document, runs the layout declaration and reads the outcome
// back from the nodes with attr, suggestions and definitions. The inherited declare() runs the
// whole driver definition, which takes the type code from the PARSE node; declareLayout() runs the
// field-position part alone, with the type code given by the caller. Both leave the chosen driver
// in driver and error text in desc, so a test loads its configuration first and checks these
// afterwards.
class CallRecordLayoutTest : public DriverOptionTest
{
protected:
    // Declares the field-position layout for a type code directly, the way
    // a charge-port switch does.
    qint32 declareLayout(const QString &fktLogo, bool raise = false)
    {
        // No object properties are needed here: the layout finds its place from the path and the
        // type code that go into the node.
        ObjPropertyCol objects;
        // The values are matched by position, so their order has to follow DriverNodeRun.
        // ParsePath is the PARSE node, while typePath(fktLogo) is the node below it that receives
        // the items.
        DriverNodeRun node{driver,    objects, editor,  desc,    raise,          QStringLiteral("QOR"),
                           QStringLiteral("QOR1"), ParsePath, fktLogo, GetParserName(fktLogo), typePath(fktLogo)};
        // The number returned reflects the items declared last and not the worst one met on the
        // way; ResultIsTheLastItems shows the difference.
        return DefUniRecFormat(node);
    }
};

// A code with defaults of its own names its own column, the HCX and M2K families each share a
// group column, and the other codes listed get the generic one. The returned name decides which
// defaults a fresh object receives.
TEST(UniDefaultColumn, TypeCodesChooseTheirColumn)
{
    // A suffix on HCX has to be an underscore and exactly three characters: HCX_IAT and HCX_000
    // reach the group, while HCX_ (none), HCX_0 (one) and HCX_ZZZ1 (four) fall back to generic.
    // Case counts as well, so hcx_iat and m2k are generic. UNI_CYU has its own column although
    // UNI_A4U has not.
    const QList<QPair<const char *, const char *>> cases = {
        {"UNI", "generic"},      {"UNI_A4U", "generic"},  {"ATD", "generic"},      {"ATD_PCP", "generic"},
        {"LAS", "generic"},      {"A24", "A24"},          {"S25", "S25"},          {"CBX", "CBX"},
        {"UNI_CYU", "UNI_CYU"},  {"F96", "F96"},          {"MS2", "MS2"},          {"NK1", "NK1"},
        {"HCX", "HCX group"},    {"HCX_IAT", "HCX group"}, {"HCX_000", "HCX group"}, {"HCX_ZZZ", "HCX group"},
        {"HCX_", "generic"},     {"HCX_0", "generic"},    {"HCX_ZZZ1", "generic"}, {"hcx_iat", "generic"},
        {"M2K", "M2K group"},    {"M2K_PST", "M2K group"}, {"M2K_TRX", "M2K group"}, {"m2k", "generic"},
    };
    // The code is added to the message because a failing row could not be told from its neighbours
    // by the column name alone.
    for (const auto &[code, column] : cases)
        EXPECT_EQ(UniDefaultColumn(QString::fromLatin1(code)), QString::fromLatin1(column)) << code;
}

// One type code with a sample of the defaults expected for it. The members are in the order in
// which the table below fills them.
struct ColumnCase
{
    const char *fktLogo;
    // The text before the slash is the folder below the type node, the text after it the item name
    // without its type code. For A24, "Posting/_UnitStart" stands for A24_UnitStart in the folder
    // Posting; a leading slash means the type node itself.
    QList<QPair<const char *, const char *>> values; // folder/key, default
};

// A few defaults of each column, as a fresh object of the type gets them.
const QList<ColumnCase> ColumnCases = {
    {"UNI", {{"Validity/_MinimumLength", "0"}, {"Posting/_ExtentionStart", "0"}, {"Posting/_Time12hourFormatChar", "P"},
             {"Posting/_Length_Multiplier", "1"}, {"/_StartSeqCharList", ""}}},
    {"A24", {{"Posting/_TimeSeconds", "84"}, {"Posting/_UnitStart", "62"}, {"/_StartSeqCharList", "17"},
             {"Posting/_LengthSecLength", "5"}}},
    {"S25", {{"Posting/_TimeSeconds", "0"}, {"Posting/_UnitStart", "61"}, {"/_StartSeqCharList", "17"}}},
    {"CBX", {{"Validity/_MinimumLength", "53"}, {"Validity/_ValidCharacter_1", ":"}, {"Posting/_LengthDateInDays", "3"},
             {"Posting/_DateYear", "-1"}, {"Posting/_Time12hourFormatChar", ""}, {"Posting/_TrunkAccessStart", "42"}}},
    {"UNI_CYU", {{"Posting/_Length_Multiplier", "60"}, {"Posting/_CrossRef1Start", "58"},
                 {"Posting/_CrossRef2Length", "1"}, {"Posting/_ChargeStart", "38"}}},
    {"F96", {{"Validity/_MinimumLength", "94"}, {"Validity/_ValidPosition_2", "16"}, {"Posting/_UnitLength", "6"}}},
    {"HCX_CXC", {{"Posting/_CallEpilogLength", "2"}, {"Posting/_Time12hourFormatChar", " "},
                 {"Posting/_Time12hourFormatStart", "3"}, {"Posting/_Length_Multiplier", "60"}}},
    {"MS2", {{"Validity/_MinimumLength", "80"}, {"Validity/_ValidPosition_2", "61"}, {"Validity/_ValidCharacter_2", "R"},
             {"Posting/_ExtentionLength", "5"}}},
    {"M2K_TRX", {{"Validity/_MinimumLength", "64"}, {"Validity/_ValidPosition_2", "0"}, {"Validity/_ValidCharacter_1", "/"},
                 {"Posting/_ExtentionLength", "4"}}},
    {"NK1", {{"Posting/_CallEpilogLength", "-1"}, {"Roomstatus/_RS_IdentifierChar", "*7"},
             {"Roomstatus/_RS_ValueStart", "44"}, {"Roomstatus/_RS_ValueLen", "1"}, {"Posting/_ChargeLength", "7"}}},
};

// Walks the table and loads each type anew, so that the values read back come from the defaults
// and not from what an earlier row has stored.
TEST_F(CallRecordLayoutTest, DefaultsFollowTheTypeCode)
{
    for (const ColumnCase &type : ColumnCases) {
        SCOPED_TRACE(type.fktLogo);
        const QString fktLogo = QString::fromLatin1(type.fktLogo);
        loadType(fktLogo);
        // The result is not checked: on a fresh node the items are missing at first, and the call
        // reports that although it fills them in.
        declareLayout(fktLogo);
        EXPECT_EQ(createdStem(), QStringLiteral("ParseUNI"));
        for (const auto &[where, value] : type.values) {
            const QString key = QString::fromLatin1(where);
            // "Posting/_UnitStart" is cut at 7, giving the folder Posting and the rest
            // "_UnitStart". "/_StartSeqCharList" is cut at 0, so the folder is empty and the path
            // stays at the type node, with no slash added.
            const qsizetype cut = key.indexOf(u'/');
            const QString folder = key.left(cut);
            const QString path = typePath(fktLogo) + (folder.isEmpty() ? QString() : QLatin1Char('/') + folder);
            const QString item = fktLogo + key.mid(cut + 1);
            EXPECT_EQ(attr(path, item), QString::fromLatin1(value)) << where;
            // The one suggestion is the type's default.
            EXPECT_EQ(suggestions(path, item), QStringList({QString::fromLatin1(value)})) << where;
        }
    }
}

// Checks the shape of the layout through the full definition: which folders exist, how many items
// each has, and the items whose default differs from their list of choices.
TEST_F(CallRecordLayoutTest, LayoutOfAFieldPositionObject)
{
    loadType(QStringLiteral("UNI_CYU"));
    declare();
    EXPECT_EQ(createdStem(), QStringLiteral("ParseUNI"));
    const QString path = typePath(QStringLiteral("UNI_CYU"));
    // The lists are compared in order, so the position of a folder is part of what is expected.
    // CONFIG, which holds the editor's descriptions, comes first.
    EXPECT_EQ(NodeChildNames(path), QStringList({"CONFIG", "Validity", "Posting", "Roomstatus", "Minibar"}));
    const QList<QPair<const char *, const char *>> folders = {
        {"Validity", "Validity"}, {"Posting", "Charge Posting"}, {"Roomstatus", "Roomstatus"}, {"Minibar", "Minibar"}};
    // Each folder has a CONFIG node of its own with the name shown for it. That name can differ
    // from the node name: Posting is shown as "Charge Posting".
    for (const auto &[folder, name] : folders)
        EXPECT_EQ(attr(path + QLatin1Char('/') + QString::fromLatin1(folder) + QStringLiteral("/CONFIG"),
                       QStringLiteral("Name")),
                  QString::fromLatin1(name));
    // These counts fix the size of the layout. An item added to or dropped from a folder has to be
    // followed here, even if no other expectation mentions it.
    EXPECT_EQ(definitions(path + QStringLiteral("/Validity")).size(), 9);
    EXPECT_EQ(definitions(path + QStringLiteral("/Posting")).size(), 55);
    EXPECT_EQ(definitions(path + QStringLiteral("/Roomstatus")).size(), 6);
    EXPECT_EQ(definitions(path + QStringLiteral("/Minibar")).size(), 8);
    // The type node itself carries just the sequence items; the positions and lengths are in the
    // folders below it.
    EXPECT_EQ(definitions(path), QStringList({"UNI_CYU_StartSequence", "UNI_CYU_StartSeqCharList",
                                                     "UNI_CYU_StopSequence", "UNI_CYU_StopSeqCharList"}));
    const QString posting = path + QStringLiteral("/Posting");
    EXPECT_EQ(attr(posting, QStringLiteral("UNI_CYU_Charge_Multiplier")), QStringLiteral("100"));
    EXPECT_EQ(attr(posting, QStringLiteral("UNI_CYU_LengthHourLength")), QStringLiteral("2"));
    // The default 2 is the last of the three choices, so a default need not be the first
    // suggestion.
    EXPECT_EQ(suggestions(posting, QStringLiteral("UNI_CYU_LengthHourLength")), QStringList({"0", "1", "2"}));
    EXPECT_EQ(attr(posting, QStringLiteral("UNI_CYU_DialedNumber_AllowOnlyDigits")), QStringLiteral("N"));
    const QString minibar = path + QStringLiteral("/Minibar");
    EXPECT_EQ(suggestions(minibar, QStringLiteral("UNI_CYU_Minibar_Mode")), QStringList({"0", "1", "2"}));
    EXPECT_EQ(suggestions(minibar, QStringLiteral("UNI_CYU_Minibar_Multiplier")), QStringList({"1"}));
    EXPECT_EQ(sheet(minibar, QStringLiteral("UNI_CYU_Minibar_Multiplier")), QStringLiteral("SheetSpecInit"));
    // Both values are read without naming an object, so they belong to the driver declared last.
    // The printer-port driver leaves 1 as the size where this one leaves 0.
    EXPECT_EQ(GetDoublePostingSizeDef(), 0);
    EXPECT_EQ(GetDoublePostingTypeDef(), QStringLiteral("ProtRec"));
}

// Loads stored values of which some are out of range, and checks that just those go back to the
// type's default. The second half does the same under the raise flag, where the first refused
// value ends the run.
TEST_F(CallRecordLayoutTest, StoredPositionsAreCheckedAndRepaired)
{
    const QString cbx = typePath(QStringLiteral("CBX"));
    // Of the five values, 12, 3 and -4 are refused and replaced by the CBX defaults 3, 2 and 53;
    // the start 30 and the flag 1 are accepted as they are.
    loadType(QStringLiteral("CBX"), QString(),
             QStringLiteral("<Posting CBX_LengthDateInDays=\"12\" CBX_CallStart=\"30\" CBX_LengthHourLength=\"3\" "
                            "CBX_Ext_RemoveLeadingZeros=\"1\"/><Validity CBX_MinimumLength=\"-4\"/>"));
    declareLayout(QStringLiteral("CBX"));
    const QString posting = cbx + QStringLiteral("/Posting");
    EXPECT_EQ(attr(posting, QStringLiteral("CBX_LengthDateInDays")), QStringLiteral("3"));
    EXPECT_EQ(suggestions(posting, QStringLiteral("CBX_LengthDateInDays")), QStringList({"3"}));
    // A position that is not the suggestion stays: suggestions do not bind.
    EXPECT_EQ(attr(posting, QStringLiteral("CBX_CallStart")), QStringLiteral("30"));
    // The stored 3 is beyond the hour lengths 0, 1 and 2 that a field-position type offers, so the
    // default 2 replaces it. Here the choices do limit the value, unlike the start position above.
    EXPECT_EQ(attr(posting, QStringLiteral("CBX_LengthHourLength")), QStringLiteral("2"));
    EXPECT_EQ(attr(posting, QStringLiteral("CBX_Ext_RemoveLeadingZeros")), QStringLiteral("1"));
    EXPECT_EQ(attr(cbx + QStringLiteral("/Validity"), QStringLiteral("CBX_MinimumLength")), QStringLiteral("53"));

    // Text where a number belongs is refused like a number out of range. The item is the first of
    // its folder, which the last check of this test relies on.
    loadType(QStringLiteral("UNI"), QString(), QStringLiteral("<Validity UNI_MinimumLength=\"abc\"/>"));
    try {
        declareLayout(QStringLiteral("UNI"), true);
        // Without an error the test ends here, since the checks below describe the state an
        // interrupted declaration leaves behind.
        FAIL() << "no error";
    } catch (const RaisedError &error) {
        EXPECT_EQ(error.number(), Config_InvValue);
        // The raised error carries the same text that is left in desc, so a caller may show
        // either.
        EXPECT_EQ(error.description(), desc);
    }
    // The default is written before the error is raised: "abc" is already 0 when the caller sees
    // the failure.
    EXPECT_EQ(attr(typePath(QStringLiteral("UNI")) + QStringLiteral("/Validity"), QStringLiteral("UNI_MinimumLength")),
              QStringLiteral("0"));
    // The raise stops the declaration at the refused item, so the item after it does not exist
    // yet. A caller that catches the error is left with a partial layout.
    EXPECT_FALSE(has(typePath(QStringLiteral("UNI")) + QStringLiteral("/Validity"), QStringLiteral("UNI_ValidPosition_1")));
}

// The record characters have no lower bound: their empty defaults and any
// character pass, so a declared layout declares again without a repair,
// also with the raise flag.
TEST_F(CallRecordLayoutTest, RecordCharactersPassTheirCheck)
{
    // One type with generic defaults, one with its own column and one of the printer-port driver,
    // because the two drivers declare their record characters separately.
    for (const char *type : {"UNI", "MS2", "PRN_TST"}) {
        SCOPED_TRACE(type);
        const QString fktLogo = QString::fromLatin1(type);
        // The port selection and the common items are stored beforehand, so that the strict pass
        // below is about the layout and is not ended by some other item.
        loadType(fktLogo, fktLogo + QStringLiteral("_PortSelection=\"1\""), QString(), CommonItems);
        declare();
        const QString validity = typePath(fktLogo) + QStringLiteral("/Validity");
        // The two drivers name the same kind of item differently: UNI_InvalidCharacter_2 against
        // PRN_TST_Invalid_2_Char.
        const QString character =
            fktLogo + (fktLogo.startsWith(QStringLiteral("PRN")) ? QStringLiteral("_Invalid_2_Char")
                                                                  : QStringLiteral("_InvalidCharacter_2"));
        WriteConf(validity, character, false, QStringLiteral("*"));
        // The first pass may have recorded repairs while it completed the node. They are dropped
        // here so that the list shows the second pass alone.
        repairs.clear();
        EXPECT_NO_THROW(declare(true));
        // The streamed text is evaluated just when the check fails, so first() is not called on an
        // empty list.
        EXPECT_TRUE(repairs.isEmpty()) << repairs.first().description.toStdString();
        EXPECT_EQ(attr(validity, character), QStringLiteral("*"));
        // MS2 has a character as its default where the other two have none, so this shows that a
        // filled default survives the second pass too.
        if (fktLogo == QStringLiteral("MS2")) {
            EXPECT_EQ(attr(validity, QStringLiteral("MS2_ValidCharacter_1")), QStringLiteral("/"));
        }
    }
}

// Shows what the number returned by the layout means: it tells about the end of the declaration,
// and a zero does not say that nothing was repaired.
TEST_F(CallRecordLayoutTest, ResultIsTheLastItems)
{
    loadType(QStringLiteral("UNI"));
    // On the fresh node the last item is still missing, which is the number returned. The same
    // call stores it, so the next one finds everything and returns 0.
    EXPECT_EQ(declareLayout(QStringLiteral("UNI")), Config_AttrNotFound);
    EXPECT_EQ(declareLayout(QStringLiteral("UNI")), 0);
    WriteConf(typePath(QStringLiteral("UNI")) + QStringLiteral("/Validity"), QStringLiteral("UNI_MinimumLength"), false,
              QStringLiteral("x"));
    // The refused "x" is in the first folder and is repaired, but the items after it pass and set
    // the result back to 0.
    EXPECT_EQ(declareLayout(QStringLiteral("UNI")), 0);
    EXPECT_EQ(attr(typePath(QStringLiteral("UNI")) + QStringLiteral("/Validity"), QStringLiteral("UNI_MinimumLength")),
              QStringLiteral("0"));
}

// The check for the type code comes before the driver is exchanged and before any item is written,
// so a failure changes nothing.
TEST_F(CallRecordLayoutTest, MissingTypeCodeRaisesBeforeAnything)
{
    // The UNI node is present but PARSE has no FktLogo. The code handed to declareLayout does not
    // make up for the missing attribute.
    load(QStringLiteral("<QOR5><QOR1><PARSE><UNI/></PARSE></QOR1><PMS1/><GENERAL/></QOR5>"));
    // A driver with a known name stands in beforehand; finding it again after the throw proves
    // that it was neither replaced nor released.
    driver = std::make_unique<StemDriver>(QStringLiteral("old"));
    EXPECT_THROW(declareLayout(QStringLiteral("UNI")), RaisedError);
    EXPECT_EQ(createdStem(), QStringLiteral("old"));
    EXPECT_TRUE(NodeChildNames(typePath(QStringLiteral("UNI"))).isEmpty());
}

// A charge port whose field-position driver is not built yet ends with the
// numbered error, its layout declared, rather than with no driver at all.
TEST_F(CallRecordLayoutTest, ChargePortWithoutAFieldPositionDriver)
{
    // An empty creator takes the place of the registered one, so the factory knows the name
    // ParseUNI but cannot build anything for it.
    DriverFactory::instance().setCreator(QStringLiteral("ParseUNI"), DriverCreator());
    loadType(QStringLiteral("S25"), QStringLiteral("S25_PortSelection=\"1\""));
    try {
        declare();
        FAIL() << "no error";
    } catch (const RaisedError &error) {
        EXPECT_EQ(error.number(), Parse_NotSupported);
        EXPECT_EQ(error.source(), QStringLiteral("DefObjCol/DefParseObject"));
        EXPECT_TRUE(error.description().contains(QStringLiteral("ParseUNIClass"))) << error.description().toStdString();
    }
    // There is no driver, yet the layout is complete: the items are declared before the driver is
    // asked for, so S25 already has its own unit start 61.
    EXPECT_EQ(driver, nullptr);
    EXPECT_EQ(attr(typePath(QStringLiteral("S25")) + QStringLiteral("/Posting"), QStringLiteral("S25_UnitStart")),
              QStringLiteral("61"));
}

// The printer-port driver describes a record of several lines, so its fields have a line as well
// as a position. The expected defaults follow from the item names instead of a table.
TEST_F(CallRecordLayoutTest, PrinterPortLayout)
{
    loadType(QStringLiteral("PRN_TST"));
    declare();
    EXPECT_EQ(createdStem(), QStringLiteral("ParsePRN"));
    EXPECT_EQ(GetDoublePostingSizeDef(), 1);
    const QString path = typePath(QStringLiteral("PRN_TST"));
    const QString validity = path + QStringLiteral("/Validity");
    const QString posting = path + QStringLiteral("/Posting");
    const QStringList valid = definitions(validity);
    const QStringList fields = definitions(posting);
    EXPECT_EQ(valid.size(), 12);
    EXPECT_EQ(fields.size(), 47);
    EXPECT_EQ(attr(posting + QStringLiteral("/CONFIG"), QStringLiteral("Name")), QStringLiteral("Charge Posting"));
    // Runs over the items found in the definitions, so an item added later is checked as well and
    // has to follow the naming rule or be named below.
    for (const QString &item : valid + fields) {
        const QString where = valid.contains(item) ? validity : posting;
        QString expected = QStringLiteral("0");
        // Characters and the default extension are empty, multipliers and the extension's line are
        // 1, and what remains is 0. The spellings Extension and Extention both occur in the stored
        // item names, so neither can be changed here alone.
        if (item.endsWith(QStringLiteral("_Char")) || item == QStringLiteral("PRN_TST_Extension_Default"))
            expected.clear();
        else if (item.endsWith(QStringLiteral("_Multiplier")) || item == QStringLiteral("PRN_TST_Extention_Line"))
            expected = QStringLiteral("1");
        EXPECT_EQ(attr(where, item), expected) << item.toStdString();
        EXPECT_EQ(suggestions(where, item), QStringList({expected})) << item.toStdString();
    }

    // A stored position stays; text in a position is replaced.
    WriteConf(posting, QStringLiteral("PRN_TST_Call_Pos"), false, QStringLiteral("12"));
    WriteConf(posting, QStringLiteral("PRN_TST_Unit_Line"), false, QStringLiteral("abc"));
    // A negative line is refused like text is, and goes back to 0.
    WriteConf(validity, QStringLiteral("PRN_TST_Valid_1_Line"), false, QStringLiteral("-2"));
    declare();
    EXPECT_EQ(attr(posting, QStringLiteral("PRN_TST_Call_Pos")), QStringLiteral("12"));
    EXPECT_EQ(attr(posting, QStringLiteral("PRN_TST_Unit_Line")), QStringLiteral("0"));
    EXPECT_EQ(attr(validity, QStringLiteral("PRN_TST_Valid_1_Line")), QStringLiteral("0"));
}

// Switches one PARSE node from one printer-port type to another and checks that the items of each
// type stay in a node of their own.
TEST_F(CallRecordLayoutTest, PrinterPortTypesKeepSeparateLayouts)
{
    load(QStringLiteral("<QOR5><QOR1><PARSE FktLogo=\"PRN_TST\"/></QOR1><PMS1/><GENERAL/></QOR5>"));
    declare();
    WriteConf(typePath(QStringLiteral("PRN_TST")) + QStringLiteral("/Posting"), QStringLiteral("PRN_TST_Call_Pos"), false,
              QStringLiteral("9"));
    // Just the type code changes; the document and the PRN_TST node remain, as they do when a site
    // selects another type.
    WriteConf(ParsePath, QStringLiteral("FktLogo"), false, QStringLiteral("PRN_VJO"));
    declare();
    EXPECT_EQ(attr(typePath(QStringLiteral("PRN_VJO")) + QStringLiteral("/Posting"), QStringLiteral("PRN_VJO_Call_Pos")),
              QStringLiteral("0"));
    // The 9 entered for the first type is still there, so switching back finds the earlier layout.
    // The new type started from its default 0 and did not take the 9 over.
    EXPECT_EQ(attr(typePath(QStringLiteral("PRN_TST")) + QStringLiteral("/Posting"), QStringLiteral("PRN_TST_Call_Pos")),
              QStringLiteral("9"));
}

} // namespace
