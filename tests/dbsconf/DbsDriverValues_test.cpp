// The driver row's column values over the demo hotel on both backends: the
// settings an interface's record schemas can use (without schemas every
// column offers only its first setting and the reduced view hides it), the
// wake-up retries by the configuration's wake-up handling, the article
// prefixes by department, the Track2 rules, and the feature words.
#include "dbsconf/DbsColumnValues.h"
#include "dbsconf/DbsMultiPicker.h"
#include "dbsconf/DbsPickerFixture.h"
#include "dbsconf/DbsTestCell.h"

#include "support/Printers.h"

#include "xml/XmlSchemaCache.h"

using namespace qor;
using namespace qor::test;

namespace {

// Each test puts the interface into a known state, asks DbsColumnValues for a driver column's list
// and compares the item texts word for word. That state lies in three places: the ICFG row changed
// by SQL, the cells of the current IDRV row, and the schema caches of the incoming and outgoing
// XML documents. The helpers here set up the caches, and they have to run before the list is
// picked. SetUp leaves the grid on the first driver row, which the cell changes and the lists
// depend on.
class DbsDriverValuesTest : public DbsPickerFixture
{
protected:
    void SetUp() override
    {
        DbsPickerFixture::SetUp();
        // A skip or a fatal failure in the base set-up returns only from that function, so it is
        // asked for here before the model is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        model.Expand(QStringLiteral("IDRV"));
        ASSERT_EQ(model.table(), QStringLiteral("IDRV"));
        ASSERT_GT(model.grid().rows(), 0);
        model.grid().setCurrentRow(0);
    }
    // Clearing the recorded boxes last keeps those shown up to this point out of what a test may
    // look at afterwards.
    void fullSchemas()
    {
        exec(QStringLiteral("DELETE FROM ISCH"));
        model.CheckLinkSchemas(1, QStringLiteral("KOVA"));
        prompt.shown.clear();
    }
    // Each document gets a new cache of its own, so a schema added to one is not found in the
    // other, and whatever was loaded before no longer counts.
    void noSchemas()
    {
        model.xmlOut().SetSchemaCache(std::make_shared<XmlSchemaCache>());
        model.xmlIn().SetSchemaCache(std::make_shared<XmlSchemaCache>());
    }
    // Only the named schemas, each declaring the attributes given.
    void schemas(const QList<std::pair<QString, QStringList>> &declared)
    {
        // Starting from empty caches lets a test call this once per case without the schemas of
        // the case before adding up.
        noSchemas();
        for (const auto &[name, attributes] : declared) {
            QString text = QStringLiteral("<Schema name=\"") + name
                           + QStringLiteral("\" xmlns=\"urn:schemas-microsoft-com:xml-data\">");
            for (const QString &a : attributes)
                text += QStringLiteral("<AttributeType name=\"") + a + QStringLiteral("\"/>");
            // The element takes the part of the name before "Schema_": WakeupSetSchema_O declares
            // the element WakeupSet.
            text += QStringLiteral("<ElementType name=\"") + name.section(QStringLiteral("Schema_"), 0, 0)
                    + QStringLiteral("\">");
            for (const QString &a : attributes)
                text += QStringLiteral("<attribute type=\"") + a + QStringLiteral("\"/>");
            text += QStringLiteral("</ElementType></Schema>");
            QString why;
            // The suffix chooses the document: a name ending in _I goes to the incoming one, any
            // other name to the outgoing one.
            XmlDocClass &doc = name.endsWith(QStringLiteral("_I")) ? model.xmlIn() : model.xmlOut();
            // A schema that is refused ends only this helper; the calling test is marked as failed
            // but runs on with the schemas added so far.
            ASSERT_EQ(doc.AddSchemaCache(text, &why), 0) << why.toStdString();
        }
    }
    // The lists object lives for this call only and its error text goes with it. Tests that check
    // lastError() therefore keep a DbsColumnValues of their own.
    std::optional<DbsColumnValues::PickList> pick(const QString &column)
    {
        DbsColumnValues values(model);
        return values.pick(column);
    }
};

struct FirstCase
{
    const char *column;
    const char *only;
};

} // namespace

TEST_P(DbsDriverValuesTest, WithoutSchemasEachColumnOffersItsFirstSettingAndIsHiddenInTheReducedView)
{
    exec(QStringLiteral("UPDATE ICFG SET ICFG_CMD_WAK = 1 WHERE ICFG_ID = 1"));
    noSchemas();
    const FirstCase cases[] = {
        {"IDRV_IHST", "Do not fill IHST = 0"},
        {"IDRV_ACCT_TYPE", "Do not post Cash/CreditCard = 0"},
        {"IDRV_NO_POST", "NoPost handling inactive = 0"},
        {"IDRV_CREDLMT", "Do not check CreditLimit = 0"},
        {"IDRV_VCKO", "VidChkO not allowed = 0"},
        {"IDRV_VIP_CT", "Disable VipChargeCalc = 0"},
        {"IDRV_CAS", "No CallAccounting = 0"},
        {"IDRV_DIAL_MSK", "Don't mask DialedDigits = 0"},
        {"IDRV_IRND_TYPE", "No rounding = 0"},
        {"IDRV_YMES_PRFX", "Don't use MessID Prefix = 0"},
        {"IDRV_WAK_RETNUM", "WakeUp is inactive = 0"},
        {"IDRV_WAK_RETTIME", "WakeUp inactive = 0"},
        {"IDRV_VM_NOTIFY", "VmNotify inactive = 0"},
        {"IDRV_AN_PREF", "No selectable feature = \"\""},
        {"IDRV_IDCO_SELECT", "No selectable feature = \"\""},
        {"IDRV_POST_TYPE", "No selectable feature = \"\""},
        {"IDRV_TR2_NUM", "No selectable feature = \"\""},
        {"IDRV_FEATURES", "No selectable feature = \"\""},
    };
    // No command setting is on: the features have nothing to keep.
    exec(QStringLiteral("UPDATE ICFG SET ICFG_CMD_WAK = 0, ICFG_CMD_CHK = 0, ICFG_CMD_MSG = NULL WHERE ICFG_ID = 1"));
    // Stored values can add entries to the feature list, as a notify value of 2 or a Busi word
    // does in the feature test below. Emptying these cells leaves only the entry that stands for
    // no feature.
    setCell(QStringLiteral("IDRV_TR2_NUM"), Variant(qint64(0)));
    setCell(QStringLiteral("IDRV_VM_NOTIFY"), Variant());
    setCell(QStringLiteral("IDRV_FEATURES"), Variant());
    DbsColumnValues values(model);
    for (const FirstCase &c : cases) {
        SCOPED_TRACE(c.column);
        const QString column = QString::fromLatin1(c.column);
        const auto list = values.pick(column);
        ASSERT_TRUE(list.has_value()) << values.lastError().toStdString();
        EXPECT_EQ(list->items, QStringList{QString::fromLatin1(c.only)});
        // This holds for IDRV_IDCO_SELECT and IDRV_TR2_NUM too, which open a multiple picker once
        // schemas give them real items.
        EXPECT_EQ(list->picker, DbsColumnValues::Picker::Single);
        // The button is there in both views; only the hidden flag follows the reduced view.
        for (bool reduced : {false, true}) {
            model.setShowMin(reduced);
            const auto setup = values.setUp(column);
            EXPECT_TRUE(setup.button);
            EXPECT_EQ(setup.hidden, reduced);
        }
        // The view setting belongs to the model that all columns share, so it is put back before
        // the next one is picked.
        model.setShowMin(false);
    }
    // The guest-number prefix needs no schema and always stays.
    const QStringList prefixes = items(QStringLiteral("IDRV_YRES_PRFX"));
    // The size is asserted first because the checks below index up to the last item.
    ASSERT_EQ(prefixes.size(), 11);
    EXPECT_EQ(prefixes[1], QStringLiteral("10 digit Vendor = \"") + QString(20, u'0') + u'"');
    EXPECT_EQ(prefixes[10], QStringLiteral("6 digit Vendor + MultiPms = \"") + QString(25, u'0') + u'"');
    model.setShowMin(true);
    EXPECT_FALSE(values.setUp(QStringLiteral("IDRV_YRES_PRFX")).hidden);
    model.setShowMin(false);
    // A column without a rule is no error: it gets no button and no list.
    EXPECT_FALSE(values.setUp(QStringLiteral("IDRV_XYZ")).button);
    EXPECT_FALSE(values.pick(QStringLiteral("IDRV_XYZ")).has_value());
}

// The value of a retry item is one less than the trials it names, since the first call is not a
// retry: "3 WakeUp trials" stores 2. With external handling the time-out labels are multiplied by
// the trials while the stored seconds stay. One stored retry makes two trials, so 300 seconds
// reads as 10 minutes instead of 5.
TEST_P(DbsDriverValuesTest, WakeUpRetriesFollowTheConfigurationsHandling)
{
    schemas({{QStringLiteral("WakeupSetSchema_O"), {QStringLiteral("RoomNum")}}});
    struct
    {
        int wak;
        // The stored retries: null, a number, or a text that is no number and so counts as none.
        Variant retries;
        const char *retnum;
        const char *rettime;
    } const cases[] = {
        {0, Variant(), "WakeUp is inactive = 0", "WakeUp inactive = 0"},
        {1, Variant(), "Only 1 WakeUp trial  = 0|2 WakeUp trials = 1|3 WakeUp trials = 2|4 WakeUp trials = 3",
         "WakeUp RetryTime (1min.)  = 60|WakeUp RetryTime (2min.)  = 120|WakeUp RetryTime (5min.)  = 300|"
         "WakeUp RetryTime (10min.)  = 600"},
        {2, Variant(qint64(1)), "No WakeUp retries (WakeUp ext. handl.) = 0",
         "WakeUp TimeOut (2min.)  = 60|WakeUp TimeOut (4min.)  = 120|WakeUp TimeOut (10min.)  = 300|"
         "WakeUp TimeOut (20min.)  = 600"},
        {2, Variant(QStringLiteral("x")), "No WakeUp retries (WakeUp ext. handl.) = 0",
         "WakeUp TimeOut (1min.)  = 60|WakeUp TimeOut (2min.)  = 120|WakeUp TimeOut (5min.)  = 300|"
         "WakeUp TimeOut (10min.)  = 600"},
    };
    DbsColumnValues values(model);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.wak);
        // The handling is changed in the table behind the open model, and the next pick already
        // follows it, with no need to open the view again.
        exec(QStringLiteral("UPDATE ICFG SET ICFG_CMD_WAK = %1 WHERE ICFG_ID = 1").arg(c.wak));
        // The retries have to be in the row before the time list is picked, because its labels are
        // worked out from them.
        setCell(QStringLiteral("IDRV_WAK_RETNUM"), c.retries);
        EXPECT_EQ(items(QStringLiteral("IDRV_WAK_RETNUM")).join(u'|'), QString::fromLatin1(c.retnum));
        EXPECT_EQ(items(QStringLiteral("IDRV_WAK_RETTIME")).join(u'|'), QString::fromLatin1(c.rettime));
        // Hidden in the reduced view only while wake-up is inactive.
        model.setShowMin(true);
        EXPECT_EQ(values.setUp(QStringLiteral("IDRV_WAK_RETNUM")).hidden, c.wak == 0);
        model.setShowMin(false);
    }
}

// With external handling the time-outs count the trials, the stored
// retries read as a 16-bit number (one beyond it, or no number, counts as
// no retries) and the first call; the count is a 16-bit number as well, so
// 32767 retries, whose trials have no place in it, open no list.
TEST_P(DbsDriverValuesTest, WakeUpTimeOutsCountTrialsThatFitSixteenBits)
{
    schemas({{QStringLiteral("WakeupSetSchema_O"), {QStringLiteral("RoomNum")}}});
    exec(QStringLiteral("UPDATE ICFG SET ICFG_CMD_WAK = 2 WHERE ICFG_ID = 1"));
    const struct
    {
        // Kept as text so that a case can hold values no integer type takes, such as 1e19, or no
        // number at all. 32766 gives 32767 trials, the highest count that fits; 32768 is out of
        // range, is read as 0 and gives one trial; -32768 is still in range and gives -32767.
        const char *retries;
        // The first time-out item, or none for no list.
        const char *first;
    } cases[] = {
        {"0", "WakeUp TimeOut (1min.)  = 60"},
        {"2", "WakeUp TimeOut (3min.)  = 60"},
        {"-1", "WakeUp TimeOut (0min.)  = 60"},
        {"32766", "WakeUp TimeOut (32767min.)  = 60"},
        {"32767", nullptr},
        {"32768", "WakeUp TimeOut (1min.)  = 60"},
        {"-32768", "WakeUp TimeOut (-32767min.)  = 60"},
        {"-32769", "WakeUp TimeOut (1min.)  = 60"},
        {"2147483647", "WakeUp TimeOut (1min.)  = 60"},
        {"2147483648", "WakeUp TimeOut (1min.)  = 60"},
        {"-2147483648", "WakeUp TimeOut (1min.)  = 60"},
        {"-2147483649", "WakeUp TimeOut (1min.)  = 60"},
        {"9223372036854775807", "WakeUp TimeOut (1min.)  = 60"},
        {"-9223372036854775808", "WakeUp TimeOut (1min.)  = 60"},
        {"1e19", "WakeUp TimeOut (1min.)  = 60"},
        {"many", "WakeUp TimeOut (1min.)  = 60"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.retries);
        setCell(QStringLiteral("IDRV_WAK_RETNUM"), Variant(QString::fromLatin1(c.retries)));
        const auto list = pick(QStringLiteral("IDRV_WAK_RETTIME"));
        // A case without a first item expects no list at all, which is different from an empty
        // one.
        ASSERT_EQ(list.has_value(), c.first != nullptr);
        if (list) {
            ASSERT_EQ(list->items.size(), 4);
            EXPECT_EQ(list->items.first(), QString::fromLatin1(c.first));
        }
    }
    // Handled inside, the retry times do not count the trials.
    exec(QStringLiteral("UPDATE ICFG SET ICFG_CMD_WAK = 1 WHERE ICFG_ID = 1"));
    // The same count under internal handling has no effect on the labels, so the list opens and
    // starts at one minute.
    setCell(QStringLiteral("IDRV_WAK_RETNUM"), Variant(QStringLiteral("2147483647")));
    const auto inside = pick(QStringLiteral("IDRV_WAK_RETTIME"));
    ASSERT_TRUE(inside.has_value());
    EXPECT_EQ(inside->items.first(), QStringLiteral("WakeUp RetryTime (1min.)  = 60"));
}

TEST_P(DbsDriverValuesTest, ArticlePrefixesNameEveryDepartmentOfTheirArticles)
{
    // The prefix list needs a schema that declares MinibarArticle; without one the column offers
    // only its first setting.
    schemas({{QStringLiteral("PostSimpleSchema_I"), {QStringLiteral("MinibarArticle")}}});
    exec(QStringLiteral("CREATE TABLE ZART (ZART_ID INTEGER, ZART_NUMERICDESC INTEGER, ZART_ZDCO_ID INTEGER)"));
    // No article: the list is not shown at all.
    EXPECT_FALSE(pick(QStringLiteral("IDRV_AN_PREF")).has_value());
    // The values are the id, the article number and the department. Articles 1201 and 1202 share
    // the prefix 12 and lie in departments 200 and 100, so their item names both, Minibar before
    // Telephone. Article 1301 gives 13 with Telephone alone, and 1401 in department 300 gives no
    // item.
    for (const char *row : {"1, 1201, 100", "2, 1202, 200", "3, 1301, 100", "4, 1401, 300"})
        exec(QStringLiteral("INSERT INTO ZART VALUES (%1)").arg(QLatin1String(row)));
    EXPECT_EQ(items(QStringLiteral("IDRV_AN_PREF")).join(u'|'),
              QStringLiteral("Don't use an article number prefix = \"\"|"
                             "2-digit VendorSystem charge to \"Minibar\" / \"Telephone\" = \"12\"|"
                             "2-digit VendorSystem charge to \"Telephone\" = \"13\""));
}

TEST_P(DbsDriverValuesTest, SelectorsAndPostTypesFollowTheInterface)
{
    fullSchemas();
    const QStringList selectors = items(QStringLiteral("IDRV_IDCO_SELECT"));
    ASSERT_FALSE(selectors.isEmpty());
    EXPECT_EQ(pick(QStringLiteral("IDRV_IDCO_SELECT"))->picker, DbsColumnValues::Picker::Multi);
    QStringList letters;
    // An item ends in its code between quotes, so the last two characters are the letter and the
    // closing quote, and the first of these is the letter. This works only for codes of one
    // letter.
    for (const QString &item : selectors)
        letters.append(item.right(2).left(1));
    // In the order of the interface's codes; a posting interface with
    // itemizers sells by item.
    ASSERT_FALSE(model.callPosting());
    EXPECT_EQ(letters.join(QString()), model.selectorCodes().join(QString())) << selectors.join(u'\n').toStdString();
    EXPECT_EQ(items(QStringLiteral("IDRV_POST_TYPE")).size(), 4);
    // The post types join without separator, in the order ticked.
    FakeCell cell(QStringLiteral("IDRV_POST_TYPE"), QString());
    DbsMultiPicker picker;
    picker.setItems(items(QStringLiteral("IDRV_POST_TYPE")));
    picker.open(cell);
    // Each toggle writes through to the cell, so the first and third items give C and then M
    // without a closing step.
    picker.toggle(0, true);
    picker.toggle(2, true);
    EXPECT_EQ(cell.value(), QStringLiteral("CM"));
}

TEST_P(DbsDriverValuesTest, Track2RulesShareOneItemWhenKeysAndPostingsUseThem)
{
    const QString tooltip = QStringLiteral("Default min. Post*.Track2 length is 15 digits");
    const QStringList track = {QStringLiteral("Track2")};
    const QStringList room = {QStringLiteral("RoomNum")};
    struct
    {
        QList<std::pair<QString, QStringList>> declared;
        const char *rules; // the items before the lengths, "|"-joined
        // Whether the minimum lengths follow the rules; they come with the posting schemas and
        // bring the tooltip with them.
        bool lengths;
    } const cases[] = {
        {{{QStringLiteral("KeyRequestSchema_O"), track},
          {QStringLiteral("KeyAnswerSchema_I"), track},
          {QStringLiteral("PostRequestSchema_I"), track}},
         " Track2: Key*/Post*.Track2 as 16 digit STD format = 1| Track2: Key*/Post*.Track2 as defined in IDRF = 2|"
         " Track2: Key*.Track2 defined by Vendor, Post*.Track2 as stored in ICRD = 4",
         true},
        {{{QStringLiteral("KeyRequestSchema_O"), room},
          {QStringLiteral("KeyAnswerSchema_I"), room},
          {QStringLiteral("PostInquirySchema_I"), {QStringLiteral("PostInformation")}}},
         " Post*: Track2 as defined in IDRF = 2| Post*: Track2 as stored in ICRD = 4",
         true},
        {{{QStringLiteral("KeyRequestSchema_O"), track}},
         " Key*: Track2 as 16 digit STD format = 1| Key*: Track2 as defined in IDRF = 2",
         false},
        {{{QStringLiteral("KeyRequestSchema_O"), room}}, " Key*: Write KeyRequest to ICRD (usually) = 1", false},
        {{{QStringLiteral("PostRequestSchema_I"), track}},
         " Post*: Track2 as defined in IDRF = 2| Post*: Track2 as stored in ICRD = 4",
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rules);
        schemas(c.declared);
        const auto list = pick(QStringLiteral("IDRV_TR2_NUM"));
        ASSERT_TRUE(list.has_value());
        EXPECT_EQ(list->picker, DbsColumnValues::Picker::Multi);
        // The lengths run from 14 down to 4 digits, which makes 11 items. Their values double from
        // 8 to 8192, above the rule values 1, 2 and 4, so no two items share a bit. The default of
        // 15 digits appears only in the tooltip.
        const qsizetype rules = list->items.size() - (c.lengths ? 11 : 0);
        EXPECT_EQ(list->items.mid(0, rules).join(u'|'), QString::fromLatin1(c.rules));
        EXPECT_EQ(list->toolTip, c.lengths ? tooltip : QString());
        if (c.lengths) {
            EXPECT_EQ(list->items[rules], QStringLiteral(" Tr2Length: min. Post*.Track2 length is 14 digits = 8"));
            EXPECT_EQ(list->items.last(), QStringLiteral(" Tr2Length: min. Post*.Track2 length is  4 digits = 8192"));
        }
    }
}

TEST_P(DbsDriverValuesTest, FeatureWordsFollowTheSchemasAndKeepTheWorkstationsWord)
{
    exec(QStringLiteral("UPDATE ICFG SET ICFG_CMD_WAK = 0, ICFG_CMD_CHK = 0, ICFG_CMD_MSG = NULL, ICFG_CMD_RM = NULL, "
                        "ICFG_CMD_VN = NULL, ICFG_CMD_CC = NULL, ICFG_CMD_KEY = NULL, ICFG_CMD_BIL = NULL, "
                        "ICFG_INT_SPLT = 0 WHERE ICFG_ID = 1"));
    setCell(QStringLiteral("IDRV_TR2_NUM"), Variant());
    // A text that is no number does not count as a notify setting, so it must not bring up the
    // item that keeps the command settings.
    setCell(QStringLiteral("IDRV_VM_NOTIFY"), Variant(QStringLiteral("x")));
    schemas({{QStringLiteral("WakeupResultSchema_I"), {QStringLiteral("RoomNum")}},
             {QStringLiteral("CpSettlSchema_O"), {QStringLiteral("RoomNum")}}});
    struct
    {
        const char *stored;
        // Only the first stored word that begins with Busi_ counts, in exactly this case: Busi_B
        // after Busi_A is passed over, and neither busi_A nor XBusi_A matches.
        const char *busi; // the extra item's word, "" for none
    } const cases[] = {
        {"TaxEx|Busi_A|Busi_B", "Busi_A"},
        {"busi_A|XBusi_A", ""},
        {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        setCell(QStringLiteral("IDRV_FEATURES"), Variant(QString::fromLatin1(c.stored)));
        QStringList expected
            = {QStringLiteral("EFT: Use \"=\" as global Track2 DateSeparator = \"TR2GblDateSep\""),
               QStringLiteral("Fix an incorrect Time/Date in WakeupResult based on SysTime = \"WakFixTi\""),
               QStringLiteral("Fix incorrect WakeupResult handling of vendor (multiple results) = "
                              "\"WakFixRy\"")};
        if (*c.busi)
            expected.append(QStringLiteral("BUSI: Current QorBusi feature setiings = \"") + QLatin1String(c.busi)
                            + u'"');
        EXPECT_EQ(items(QStringLiteral("IDRV_FEATURES")), expected);
    }
    // A command setting that is on offers to keep the settings.
    const QString keep = QStringLiteral("Don't reset ICFG_CMD settings based on incoming Schemas = \"NoChgCmd\"");
    exec(QStringLiteral("UPDATE ICFG SET ICFG_CMD_WAK = 1 WHERE ICFG_ID = 1"));
    EXPECT_EQ(items(QStringLiteral("IDRV_FEATURES")).last(), keep);
    // Wake-up is switched off again so that the next check can owe the item to the notify value
    // alone.
    exec(QStringLiteral("UPDATE ICFG SET ICFG_CMD_WAK = 0 WHERE ICFG_ID = 1"));
    setCell(QStringLiteral("IDRV_VM_NOTIFY"), Variant(qint64(2)));
    EXPECT_EQ(items(QStringLiteral("IDRV_FEATURES")).last(), keep);

    // The posting features of a posting interface, the hide group of three.
    fullSchemas();
    const QStringList all = items(QStringLiteral("IDRV_FEATURES"));
    // The item is looked up by its text because its position depends on the schemas loaded; its
    // neighbours are then reached relative to it.
    const qsizetype bill = all.indexOf(QStringLiteral("  POS HidePost: on Bill if Split(x)=0 = \"PosHidSpl0_Bill\""));
    ASSERT_GE(bill, 0) << all.join(u'\n').toStdString();
    EXPECT_EQ(all[bill - 1], QStringLiteral("POS: Combine splits by department codes = \"PosCombSplt\""));
    FakeCell cell(QStringLiteral("IDRV_FEATURES"), QString());
    DbsMultiPicker picker;
    picker.setItems(all);
    picker.open(cell);
    picker.toggle(int(bill - 1), true);
    picker.toggle(int(bill), true);
    // Ticking a second item of the hide group replaces the group's word with PosHidSpl0_All, while
    // PosCombSplt, which is outside the group, stays in front of it.
    picker.toggle(int(bill + 1), true);
    EXPECT_EQ(cell.value(), QStringLiteral("PosCombSplt|PosHidSpl0_All"));
}

TEST_P(DbsDriverValuesTest, AConfigurationWithoutItsRowOpensNoWakeUpOrFeatureList)
{
    schemas({{QStringLiteral("WakeupSetSchema_O"), {QStringLiteral("RoomNum")}}});
    // The row is removed while the model is open, so the lookup fails at the moment the list is
    // picked.
    exec(QStringLiteral("DELETE FROM ICFG WHERE ICFG_ID = 1"));
    DbsColumnValues values(model);
    for (const char *column : {"IDRV_WAK_RETNUM", "IDRV_WAK_RETTIME", "IDRV_FEATURES"}) {
        SCOPED_TRACE(column);
        EXPECT_FALSE(values.pick(QString::fromLatin1(column)).has_value());
        EXPECT_FALSE(values.lastError().isEmpty());
        // The set-up keeps the button the rule gave before its lookup.
        model.setShowMin(true);
        const auto setup = values.setUp(QString::fromLatin1(column));
        EXPECT_TRUE(setup.button);
        // The reduced view is on here, yet a failed lookup does not hide the column.
        EXPECT_FALSE(setup.hidden);
        model.setShowMin(false);
    }
}

// Every test runs on both backends, so the SQL written in the tests has to be valid on each of
// them.
INSTANTIATE_TEST_SUITE_P(Backends, DbsDriverValuesTest, BothBackends(), BackendNamer());
