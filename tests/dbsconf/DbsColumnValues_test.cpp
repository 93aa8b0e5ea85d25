// The column set-up and value lists of the interface tables over the demo
// hotel on both backends: the technical columns hidden only in the reduced
// view, buttons for the columns that have a list, description columns
// widened to their texts, the language and room lists read from the PMS
// with the current row's cells as bound values, and a failing lookup that
// opens nothing.
#include "dbsconf/DbsColumnValues.h"
#include "dbsconf/DbsPickerFixture.h"
#include "dbsconf/DbsMultiPicker.h"
#include "dbsconf/DbsTestCell.h"
#include "dbsconf/DbsValueItem.h"
#include "xml/XmlSchemaCache.h"

#include "support/Printers.h"

using namespace qor;
using namespace qor::test;

using DbsColumnValuesTest = DbsPickerFixture;

namespace {

// A true in hiddenWhenReduced expects hiding in the reduced view and a visible column in the full
// view, so one table of cases serves both passes of the test.
struct SetupCase
{
    const char *column;
    bool button;
    bool hiddenWhenReduced;
};

// Compares the cells as text, so the number type a backend delivers does not matter. The first
// match wins, and -1 comes back when no row has the id, so check the result before using it as a
// row.
int rowWithId(DbsGridModel &grid, const QString &column, int id)
{
    for (int r = 0; r < grid.rows(); ++r)
        if (grid.value(r, column).toString() == QString::number(id))
            return r;
    return -1;
}

// The full built-in schema set, as for an interface without a stored one.
void loadFullSchemas(DbsPickerFixture &f)
{
    // Stored schemas have to go before the check runs, or it would work with them instead of the
    // built-in set.
    f.exec(QStringLiteral("DELETE FROM ISCH"));
    f.model.CheckLinkSchemas(1, QStringLiteral("KOVA"));
    // Messages shown by the check are dropped, so the prompt starts empty for the steps that
    // follow.
    f.prompt.shown.clear();
}

} // namespace

TEST_P(DbsColumnValuesTest, SetUpGivesButtonsAndHidesTechnicalColumnsOnlyInTheReducedView)
{
    model.Expand(QStringLiteral("IRMS"));
    ASSERT_EQ(model.table(), QStringLiteral("IRMS"));
    // Some of these names do not belong to IRMS, because set-up goes by the column name and not by
    // the open table. Case matters: "ILAN_PMS" gets a button, "ilan_pms" does not.
    const QList<SetupCase> cases = {
        {"IRMS_ID", false, true},        {"IRMS_ST_COS", false, true},   {"IDRF_VIEW_NAME_TMP", false, true},
        {"IRMS_AL_COS", true, false},    {"IRMS_AL_WAK", true, false},   {"IRMS_EXT_TYPE", true, false},
        {"IRMS_DIAL_MSK", true, false},  {"IRMS_EXT_NUM", false, false}, {"ilan_pms", false, false},
        {"ICTS_LONGDESC", false, false}, {"ILAN_PMS", true, false},
    };
    DbsColumnValues values(model);
    // One DbsColumnValues object lives through both passes, so set-up has to ask the model for its
    // view mode at each call instead of keeping the mode from construction.
    for (bool reduced : {false, true}) {
        model.setShowMin(reduced);
        for (const SetupCase &c : cases) {
            SCOPED_TRACE(std::string(c.column) + (reduced ? " reduced" : ""));
            const DbsColumnValues::Setup setup = values.setUp(QString::fromLatin1(c.column));
            EXPECT_EQ(setup.button, c.button);
            // For IRMS_ID this expects false in the full view and true in the reduced one; for
            // IRMS_AL_COS it expects false in both.
            EXPECT_EQ(setup.hidden, reduced && c.hiddenWhenReduced);
        }
    }
    // Identifier columns never get a list.
    EXPECT_FALSE(values.pick(QStringLiteral("IRMS_ST_COS")).has_value());
    // A column can be visible in both views and still have no list; pick then agrees with the
    // missing button.
    EXPECT_FALSE(values.pick(QStringLiteral("IRMS_EXT_NUM")).has_value());
}

TEST_P(DbsColumnValuesTest, ADescriptionColumnIsWidenedToItsWidestText)
{
    ASSERT_EQ(model.table(), QStringLiteral("ICFG"));
    DbsColumnValues values(model);
    // Ten units a character stand in for real font metrics, so the wanted widths can be worked out
    // by hand.
    const auto width = [](const QString &text) { return int(text.size()) * 10; };
    // "Demo interface" has 14 characters, so the wanted width is 14 * 10 + 100 = 240.
    EXPECT_EQ(values.setUp(QStringLiteral("ICFG_LONGDESC"), width).wantedWidth,
              int(QStringLiteral("Demo interface").size()) * 10 + 100);
    // -1 means the column asks for no width of its own, even though a measuring function was
    // passed.
    EXPECT_EQ(values.setUp(QStringLiteral("ICFG_FKT_LOGO"), width).wantedWidth, -1);
}

TEST_P(DbsColumnValuesTest, LanguageListsComeFromTheActivePmsLanguages)
{
    model.Expand(QStringLiteral("ILAN"));
    ASSERT_EQ(model.table(), QStringLiteral("ILAN"));
    DbsColumnValues values(model);
    // No PMS language: nothing opens.
    EXPECT_FALSE(values.pick(QStringLiteral("ILAN_PMS")).has_value());
    // Finding no language is not an error. The empty text is what tells this case from a lookup
    // that failed.
    EXPECT_TRUE(values.lastError().isEmpty());

    // The four languages cover the cases one by one: active, inactive, inactive flag left out, and
    // a short code used twice.
    exec(QStringLiteral("INSERT INTO WLAN (WLAN_ID, WLAN_SHORTDESC, WLAN_LONGDESC, WLAN_INACTIVE) VALUES "
                        "(1, 'E', 'English', 0)"));
    exec(QStringLiteral("INSERT INTO WLAN (WLAN_ID, WLAN_SHORTDESC, WLAN_LONGDESC, WLAN_INACTIVE) VALUES "
                        "(2, 'D', 'Deutsch', 1)"));
    // The doubled quote is SQL escaping; the stored code is O'B. Such a code would break a
    // statement that pasted it in as text, so it shows that the later lookup binds its value.
    exec(QStringLiteral("INSERT INTO WLAN (WLAN_ID, WLAN_SHORTDESC, WLAN_LONGDESC) VALUES (3, 'O''B', 'Quoted')"));
    // Shares its code with language 3. The pick list must show both, while the lookup by code must
    // return one.
    exec(QStringLiteral("INSERT INTO WLAN (WLAN_ID, WLAN_SHORTDESC, WLAN_LONGDESC) VALUES (4, 'O''B', 'Second')"));
    const auto pms = values.pick(QStringLiteral("ILAN_PMS"));
    ASSERT_TRUE(pms.has_value()) << values.lastError().toStdString();
    EXPECT_EQ(pms->picker, DbsColumnValues::Picker::Single);
    // The default entry leads, and Deutsch is missing because it is marked inactive. Quoted and
    // Second left the flag out and still count as active.
    EXPECT_EQ(pms->items, (QStringList{QStringLiteral("Default Language = \"\""), QStringLiteral("English = \"E\""),
                                       QStringLiteral("Quoted = \"O'B\""), QStringLiteral("Second = \"O'B\"")}));

    const auto codes = values.pick(QStringLiteral("ILAN_QOR"));
    ASSERT_TRUE(codes.has_value());
    // Just the number of codes is pinned here, so adding or removing a code means changing this
    // number too.
    EXPECT_EQ(codes->items.size(), 187);

    // The row's language, found by a bound value; the first row only.
    ASSERT_GT(model.grid().rows(), 0);
    // The description lookup takes its value from the current row, so a row has to be current
    // before pick is called.
    model.grid().setCurrentRow(0);
    // Entry i belongs to shorts[i]. An empty code gives Default, O'B gives Quoted as the first of
    // its two matches, and D gives Default because Deutsch is inactive.
    const QStringList languages[] = {{QStringLiteral("PMS lang. = \"Default\"")},
                                     {QStringLiteral("PMS lang. = \"Quoted\"")},
                                     {QStringLiteral("PMS lang. = \"Default\"")}};
    const QString shorts[] = {QString(), QStringLiteral("O'B"), QStringLiteral("D")};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(shorts[i].toStdString());
        // The code is just a pending change of the cell, yet pick has to see it: the lists follow
        // what the user has entered, not what is stored.
        model.grid().setPending(0, model.grid().columnIndex(QStringLiteral("ILAN_PMS")), Variant(shorts[i]));
        const auto desc = values.pick(QStringLiteral("ILAN_LONGDESC"));
        ASSERT_TRUE(desc.has_value()) << values.lastError().toStdString();
        EXPECT_EQ(desc->items, languages[i]);
    }
}

TEST_P(DbsColumnValuesTest, RoomListsFollowTheRowsDestinationType)
{
    model.Expand(QStringLiteral("IRMS"));
    DbsGridModel &grid = model.grid();
    const int row = rowWithId(grid, QStringLiteral("IRMS_ID"), 2);
    ASSERT_GE(row, 0);
    grid.setCurrentRow(row);
    DbsColumnValues values(model);
    const int type = grid.columnIndex(QStringLiteral("IRMS_DEST_TYPE"));

    // Type -1 makes the row its own destination, so the list has a single entry carrying the row's
    // own id, here 2.
    grid.setPending(row, type, Variant(qint64(-1)));
    auto list = values.pick(QStringLiteral("IRMS_DEST_ID"));
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->items, QStringList{QStringLiteral("DestId is even IRMS_ID = 2")});

    // Type 0 reads the rooms from the database. The emptiness check below has to come before
    // first(), which needs at least one entry.
    grid.setPending(row, type, Variant(qint64(0)));
    list = values.pick(QStringLiteral("IRMS_DEST_ID"));
    ASSERT_TRUE(list.has_value()) << values.lastError().toStdString();
    ASSERT_FALSE(list->items.isEmpty());
    EXPECT_TRUE(list->items.first().startsWith(QStringLiteral("RoomNum "))) << list->items.first().toStdString();

    // An unlisted type and an empty cell both give a list without items. That is not the same as
    // no value: pick succeeded and there is nothing to choose.
    for (const Variant &other : {Variant(qint64(3)), Variant(QString())}) {
        grid.setPending(row, type, other);
        list = values.pick(QStringLiteral("IRMS_DEST_ID"));
        ASSERT_TRUE(list.has_value());
        EXPECT_TRUE(list->items.isEmpty());
    }

    const auto io = values.pick(QStringLiteral("IRMS_IO"));
    ASSERT_TRUE(io.has_value());
    EXPECT_EQ(io->items, (QStringList{QStringLiteral("Input & Output = 0"), QStringLiteral("Input only = 1"),
                                      QStringLiteral("Output only = 2")}));
    const auto rights = values.pick(QStringLiteral("IRMS_AL_COS"));
    ASSERT_TRUE(rights.has_value());
    EXPECT_EQ(rights->items.first(), QStringLiteral("Always switchable = 5"));
}

TEST_P(DbsColumnValuesTest, ExtensionTypeIsOneBaseTypeAndOneDigit)
{
    model.Expand(QStringLiteral("IRMS"));
    DbsColumnValues values(model);
    const auto list = values.pick(QStringLiteral("IRMS_EXT_TYPE"));
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->picker, DbsColumnValues::Picker::Multi);
    ASSERT_EQ(list->items.size(), 7);
    // The cell starts with a base type and no digit, which has to tick one item alone.
    FakeCell cell(QStringLiteral("IRMS_EXT_TYPE"), QStringLiteral("R"));
    DbsMultiPicker picker;
    picker.setItems(list->items);
    picker.open(cell);
    EXPECT_EQ(picker.tickedItems(), QList<int>{0});
    // Item 4 stands for the digit 2. It joins the base type already there, so R becomes R2.
    picker.toggle(4, true);
    EXPECT_EQ(cell.value(), QStringLiteral("R2"));
    // Item 2 is the base type H. It pushes out R, because a cell holds one base type, but leaves
    // the digit alone: R2 becomes H2.
    picker.toggle(2, true);
    EXPECT_EQ(cell.value(), QStringLiteral("H2"));
    // The ticks follow the cell: item 0 was cleared without being toggled by hand.
    EXPECT_EQ(picker.tickedItems(), (QList<int>{2, 4}));
}

TEST_P(DbsColumnValuesTest, AFailingLookupOpensNothingAndSaysWhy)
{
    model.Expand(QStringLiteral("IRMS"));
    DbsColumnValues values(model);
    // The IRMS view has no ILAN_PMS column to look the language up by.
    EXPECT_FALSE(values.pick(QStringLiteral("ILAN_LONGDESC")).has_value());
    EXPECT_FALSE(values.lastError().isEmpty());
    // PostgreSQL refuses to drop a view that other objects depend on unless CASCADE is given; the
    // other backend gets the plain statement.
    exec(GetParam() == SqlBackend::Postgres ? QStringLiteral("DROP VIEW Y6_QOR_YRMS_ID CASCADE")
                                            : QStringLiteral("DROP VIEW Y6_QOR_YRMS_ID"));
    model.grid().setCurrentRow(0);
    // Destination type 0 is the one that reads the rooms, so this pick runs into the dropped view.
    model.grid().setPending(0, model.grid().columnIndex(QStringLiteral("IRMS_DEST_TYPE")), Variant(qint64(0)));
    EXPECT_FALSE(values.pick(QStringLiteral("IRMS_DEST_ID")).has_value());
    EXPECT_FALSE(values.lastError().isEmpty());
}

TEST_P(DbsColumnValuesTest, SupplementListsComeFromThePostingRecordOfTheInterface)
{
    model.Expand(QStringLiteral("ISUP"));
    // The attribute lists are built from the interface's schemas, so these must be loaded before
    // the first pick.
    loadFullSchemas(*this);
    DbsColumnValues values(model);
    // Marks the upper end of the numbered attributes: 4 still has a list, 5 has none.
    EXPECT_TRUE(values.setUp(QStringLiteral("ISUP_ATTR_4")).button);
    EXPECT_FALSE(values.setUp(QStringLiteral("ISUP_ATTR_5")).button);
    const auto field = values.pick(QStringLiteral("ISUP_FIELD"));
    ASSERT_TRUE(field.has_value());
    EXPECT_EQ(field->items.first(), QStringLiteral("Supplement \"Phone No.\" info = \"TEL\""));
    const auto attr = values.pick(QStringLiteral("ISUP_ATTR_2"));
    ASSERT_TRUE(attr.has_value()) << values.lastError().toStdString();
    EXPECT_EQ(attr->items.first(), QStringLiteral("Unused = \"\""));
    // The posting request: itemised amounts are never offered.
    EXPECT_TRUE(attr->items.contains(QStringLiteral("Suppl. info = \"TotalAmount\"")));
    // The opening quote in the pattern ties the match to the start of the value, so "Subtotal"
    // with any number after it is caught, while a name that merely contains the word is not.
    for (const QString &item : attr->items)
        EXPECT_FALSE(item.contains(QLatin1String("\"Subtotal")) || item.contains(QLatin1String("\"Discount1")))
            << item.toStdString();
    // An interface that posts calls only: their duration, then its
    // formatted form.
    const QString simple = model.xmlIn().GetSchemaNameXml(QStringLiteral("PostSimpleSchema_I"));
    ASSERT_FALSE(simple.isEmpty());
    // A fresh cache throws out the full set loaded above, so the call posting schema added next is
    // the single one the lists can draw on.
    model.xmlIn().SetSchemaCache(std::make_shared<XmlSchemaCache>());
    QString why;
    // AddSchemaCache answers 0 on success; otherwise the reason is left in why.
    ASSERT_EQ(model.xmlIn().AddSchemaCache(simple, &why), 0) << why.toStdString();
    ASSERT_EQ(model.xmlIn().SchemaItemNum(), 1);
    const auto calls = values.pick(QStringLiteral("ISUP_ATTR_0"));
    ASSERT_TRUE(calls.has_value()) << values.lastError().toStdString();
    const qsizetype duration = calls->items.indexOf(QStringLiteral("Suppl. info = \"Duration\""));
    ASSERT_GE(duration, 0) << calls->items.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(calls->items.contains(QStringLiteral("Suppl. info = \"Subtotal3\"")));
    // QList::value gives an empty string past the end, so a missing successor fails this
    // comparison instead of reading outside the list.
    EXPECT_EQ(calls->items.value(duration + 1), QStringLiteral("Suppl. info = \"Formatted_Duration\""));
}

TEST_P(DbsColumnValuesTest, AnswerTextListsOfferStatusesFlagsAndTheDefinitionsParts)
{
    // The one row of the test instead of the demo hotel's answer texts.
    exec(QStringLiteral("DELETE FROM IERR WHERE IERR_ICFG_ID = 1"));
    // Unescaped, the cell reads RoomNum"Hello""...": an attribute, a free text and the placeholder
    // for a new free text.
    exec(QStringLiteral("INSERT INTO IERR (IERR_ID, IERR_ICFG_ID, IERR_TXT_DEF) VALUES (4, 1, "
                        "'RoomNum\"Hello\"\"...\"')"));
    model.Expand(QStringLiteral("IERR"));
    ASSERT_EQ(model.table(), QStringLiteral("IERR"));
    ASSERT_GT(model.grid().rows(), 0);
    model.grid().setCurrentRow(0);
    loadFullSchemas(*this);
    DbsColumnValues values(model);

    const auto status = values.pick(QStringLiteral("IERR_ANS_STAT"));
    ASSERT_TRUE(status.has_value());
    ASSERT_EQ(status->items.size(), 22);
    QStringList codes;
    for (const QString &item : status->items)
        codes.append(DbsValueItem::unquoted(DbsValueItem::value(item)));
    // Joining the codes checks their order as well as their presence.
    EXPECT_EQ(codes.join(QLatin1Char(',')),
              QStringLiteral("OK,BM,DM,BY,CD,CO,DN,FX,IA,NA,NF,NG,NM,NP,NR,SV,RF,RY,UR,DE,AN,AA"));

    const auto request = values.pick(QStringLiteral("IERR_REQ_TYPE"));
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->picker, DbsColumnValues::Picker::Multi);
    EXPECT_EQ(request->items.first(), QStringLiteral("DefaultAction.RequestType(Default) = \"\""));
    for (const QString &item : request->items.mid(1)) {
        EXPECT_TRUE(item.startsWith(QStringLiteral("DefaultAction.RequestType("))) << item.toStdString();
        // section takes the label up to the first ") = ". The prefix has 26 characters, so a label
        // may have at most 26 + 67 = 93.
        EXPECT_LE(item.section(QStringLiteral(") = "), 0, 0).size(), int(QStringLiteral("DefaultAction.RequestType(").size()) + 67);
    }

    const auto acts = values.pick(QStringLiteral("IERR_ACT_TYPE"));
    ASSERT_TRUE(acts.has_value());
    EXPECT_EQ(acts->items.first(), QStringLiteral("Default for all = \"\""));
    // Putting the items in a set removes duplicates, so equal sizes mean that each action is
    // offered once.
    EXPECT_EQ(acts->items.size(), QSet<QString>(acts->items.begin(), acts->items.end()).size());

    const auto def = values.pick(QStringLiteral("IERR_TXT_DEF"));
    ASSERT_TRUE(def.has_value());
    const QStringList &items = def->items;
    ASSERT_GE(items.size(), 2);
    // The free text of the cell, never its placeholder; the add item last.
    EXPECT_TRUE(items.contains(QStringLiteral("FreeText = \"\"Hello\"\"")))
        << items.join(QLatin1Char('\n')).toStdString();
    // The cell does contain "...", but it must not turn up as a free text of its own; it is
    // represented by the add item at the end.
    EXPECT_EQ(items.count(QStringLiteral("FreeText = \"\"...\"\"")), 0);
    EXPECT_EQ(items.last(), QStringLiteral("add FreeText = \"\"...\"\""));
    // RoomNum stands in the cell as well, and being used there must not list it a second time.
    EXPECT_EQ(items.count(QStringLiteral("Attribute = \"RoomNum\"")), 1);
    // Ticked as the cell holds them, the parts write the definition back.
    FakeCell cell(QStringLiteral("IERR_TXT_DEF"), QStringLiteral("RoomNum\"Hello\"\"...\""));
    DbsMultiPicker picker;
    picker.setItems(items);
    picker.open(cell);
    EXPECT_TRUE(picker.ticked(int(items.indexOf(QStringLiteral("FreeText = \"\"Hello\"\"")))));
    // The add item is ticked too, because the cell still holds the placeholder it stands for.
    EXPECT_TRUE(picker.ticked(int(items.size() - 1)));
}

namespace {

// The condition view of one view definition on the guest-profile search.
void openViewDefinition(DbsPickerFixture &f)
{
    f.exec(QStringLiteral("DELETE FROM IDRF"));
    // Id 9 is repeated in the node name clicked below, so the two must change together.
    f.exec(QStringLiteral("INSERT INTO IDRF (IDRF_ID, IDRF_ICFG_ID, IDRF_VIEW_NAME, IDRF_CONDITION) VALUES (9, 1, "
                          "'Y6_QOR_PROFILESEARCH', 'GUEST_NAME PostListItem_DefRef1')"));
    f.model.NodeClick(QStringLiteral("IDRF"));
    f.model.NodeClick(QStringLiteral("IDRF_ID 9"));
    ASSERT_EQ(f.model.grid().rows(), 1);
    f.model.grid().setCurrentRow(0);
}

// Writes row 0 through setPending, the way a list does, and not through setData, which refuses
// locked columns. Nothing is saved; pick and setUp read the pending text.
void typeInto(DbsConfModel &model, const QString &column, const QString &text)
{
    model.grid().setPending(0, model.grid().columnIndex(column), Variant(text));
}

} // namespace

TEST_P(DbsColumnValuesTest, ViewDefinitionColumnsWrapAndWidenAConditionAtMostToHalfTheScreen)
{
    openViewDefinition(*this);
    DbsColumnValues values(model);
    values.setMaxColumnWidth(500);
    const auto width = [](const QString &text) { return int(text.size()) * 10; };
    // 100 characters measure 100 * 10 = 1000, twice the limit of 500, so the cap has to take
    // effect.
    typeInto(model, QStringLiteral("IDRF_ALIAS_CONDITION"), QString(100, QLatin1Char('x')));
    const auto condition = values.setUp(QStringLiteral("IDRF_CONDITION"), width);
    // The plain condition wraps like the alias condition but has no list, so wrapping and having a
    // button are separate rules.
    EXPECT_FALSE(condition.button);
    EXPECT_TRUE(condition.wrap);
    EXPECT_FALSE(values.pick(QStringLiteral("IDRF_CONDITION")).has_value());
    const auto alias = values.setUp(QStringLiteral("IDRF_ALIAS_CONDITION"), width);
    EXPECT_TRUE(alias.button);
    EXPECT_TRUE(alias.wrap);
    EXPECT_EQ(alias.wantedWidth, 500);
    // The view name is a column of the plain rows.
    model.OpenTableView(QStringLiteral("IDRF"), 1);
    ASSERT_GE(model.grid().columnIndex(QStringLiteral("IDRF_VIEW_NAME")), 0) << model.table().toStdString();
    // OpenTableView brought in another view, so the current row has to be set again.
    model.grid().setCurrentRow(0);
    typeInto(model, QStringLiteral("IDRF_VIEW_NAME"), QString(100, QLatin1Char('v')));
    const auto view = values.setUp(QStringLiteral("IDRF_VIEW_NAME"), width);
    EXPECT_FALSE(view.wrap);
    // 100 * 10 for the text plus 320 for this column. The limit of 500 does not cut it, unlike the
    // alias condition above.
    EXPECT_EQ(view.wantedWidth, 1320);
    const auto names = values.pick(QStringLiteral("IDRF_VIEW_NAME"));
    ASSERT_TRUE(names.has_value());
    ASSERT_EQ(names->items.size(), 10);
    EXPECT_EQ(names->items.last(), QStringLiteral("View/TableName = \"IGST\""));
}

TEST_P(DbsColumnValuesTest, TheExpressionBuilderOffersTheViewsColumnsAndAFreshFreeText)
{
    openViewDefinition(*this);
    DbsColumnValues values(model);
    auto list = values.pick(QStringLiteral("IDRF_ALIAS_CONDITION"));
    ASSERT_TRUE(list.has_value()) << values.lastError().toStdString();
    EXPECT_EQ(list->picker, DbsColumnValues::Picker::Multi);
    EXPECT_TRUE(list->items.contains(QStringLiteral("Y6_QOR_PROFILESEARCH.Field = \"GUEST_NAME\"")))
        << list->items.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(list->items.last(), QStringLiteral("add FreeText = \"'...'\""));

    // The expression already uses the text '...', so that text becomes an item of its own and the
    // add item needs a different one.
    typeInto(model, QStringLiteral("IDRF_ALIAS_CONDITION"), QStringLiteral("GUEST_NAME||'...'||GUEST_FIRSTNAME"));
    list = values.pick(QStringLiteral("IDRF_ALIAS_CONDITION"));
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->items.first(), QStringLiteral("FreeText = \"'...'\""));
    // One more dot keeps the new free text apart from the '...' already in the cell; otherwise the
    // two items could not be told apart.
    EXPECT_EQ(list->items.last(), QStringLiteral("add FreeText = \"'....'\""));
}

TEST_P(DbsColumnValuesTest, TheWhereBuilderListsThePiecesOfTheConditionAndWhatMayFollow)
{
    openViewDefinition(*this);
    DbsColumnValues values(model);
    const QString v = QStringLiteral("Y6_QOR_PROFILESEARCH.");

    auto list = values.pick(QStringLiteral("IDRF_WHERE_CONDITION"));
    ASSERT_TRUE(list.has_value()) << values.lastError().toStdString();
    // Without this check an empty list would pass the loop below untested.
    ASSERT_FALSE(list->items.isEmpty());
    for (const QString &item : list->items)
        EXPECT_TRUE(item.startsWith(QStringLiteral("Cond. = \" WHERE "))) << item.toStdString();

    // Typed in lower case on purpose: the pieces must come back with keywords and column names in
    // upper case.
    typeInto(model, QStringLiteral("IDRF_WHERE_CONDITION"),
            QStringLiteral("where y6_qor_profilesearch.guest_name=y6_qor_profilesearch.guest_title "
                           "order by y6_qor_profilesearch.guest_title"));
    list = values.pick(QStringLiteral("IDRF_WHERE_CONDITION"));
    ASSERT_TRUE(list.has_value());
    const QStringList &items = list->items;
    ASSERT_GE(items.size(), 4);
    // The condition is cut before each operator, so the first piece ends at the left-hand column
    // and the next one starts with "=". The first piece has no leading space, unlike the " WHERE "
    // offered for an empty condition.
    EXPECT_EQ(items[0], QStringLiteral("Cond. = \"WHERE ") + v + QStringLiteral("GUEST_NAME\""));
    EXPECT_EQ(items[1], QStringLiteral("Cond. = \"=") + v + QStringLiteral("GUEST_TITLE\""));
    // ORDER BY stays last, behind the offered AND pieces, so that a newly ticked AND lands before
    // it.
    EXPECT_EQ(items.last(), QStringLiteral("Cond. = \" ORDER BY ") + v + QStringLiteral("GUEST_TITLE\""));
    EXPECT_TRUE(items.contains(QStringLiteral("Cond. = \" AND ") + v + QStringLiteral("GUEST_FIRSTNAME\"")));
    // GUEST_NAME is already compared in the condition and is not offered again.
    EXPECT_FALSE(items.contains(QStringLiteral("Cond. = \" AND ") + v + QStringLiteral("GUEST_NAME\"")));
    // The comparison is complete, so no item is suggested as the next step.
    EXPECT_EQ(list->current, -1);
    // The ticked pieces join to the condition again.
    FakeCell cell(QStringLiteral("IDRF_WHERE_CONDITION"),
                  QStringLiteral("WHERE ") + v + QStringLiteral("GUEST_NAME=") + v + QStringLiteral("GUEST_TITLE ORDER BY ")
                      + v + QStringLiteral("GUEST_TITLE"));
    DbsMultiPicker picker;
    picker.setItems(items);
    picker.open(cell);
    // Ticking item 0 makes the picker write the cell. The other two pieces come out as well, which
    // shows that open had ticked them, and the offers between them stay out.
    picker.toggle(0, true);
    EXPECT_EQ(cell.value(), QStringLiteral("WHERE ") + v + QStringLiteral("GUEST_NAME=") + v
                                + QStringLiteral("GUEST_TITLE ORDER BY ") + v + QStringLiteral("GUEST_TITLE"));

    // A comparison waiting for its right-hand side: a constant of its type.
    typeInto(model, QStringLiteral("IDRF_WHERE_CONDITION"), QStringLiteral("WHERE ") + v + QStringLiteral("GUEST_XCMS_ID"));
    list = values.pick(QStringLiteral("IDRF_WHERE_CONDITION"));
    ASSERT_TRUE(list.has_value());
    // -1 would mean no suggestion, so this must hold before current is used as an index below.
    ASSERT_GE(list->current, 0);
    EXPECT_TRUE(list->items[list->current].startsWith(QStringLiteral("Const.(")))
        << list->items[list->current].toStdString();
    EXPECT_TRUE(list->items[list->current].endsWith(QStringLiteral(") = \"=0\"")))
        << list->items[list->current].toStdString();
    // A column is offered as the right-hand side too, next to the constant.
    EXPECT_TRUE(list->items.contains(QStringLiteral("Cond. = \"=") + v + QStringLiteral("GUEST_NAME\"")));
}

TEST_P(DbsColumnValuesTest, TheAliasOffersTheActionsThatCarryReferencesAndTheirFields)
{
    openViewDefinition(*this);
    loadFullSchemas(*this);
    DbsColumnValues values(model);
    EXPECT_TRUE(values.setUp(QStringLiteral("IDRF_ALIAS_ACTION")).button);
    EXPECT_FALSE(values.setUp(QStringLiteral("IDRF_ALIAS_ACTION")).wrap);
    const auto actions = values.pick(QStringLiteral("IDRF_ALIAS_ACTION"));
    ASSERT_TRUE(actions.has_value()) << values.lastError().toStdString();
    const QStringList &items = actions->items;
    EXPECT_EQ(items.first(), QStringLiteral("Default Action = \"\""));
    EXPECT_EQ(items.size(), QSet<QString>(items.begin(), items.end()).size()) << items.join(u'\n').toStdString();
    for (const char *action : {"GuestIn", "KeyRequest", "PostListItem", "GuestOut", "PostSimple", "PostInquiry"})
        EXPECT_TRUE(items.contains(QStringLiteral("Action = \"") + QLatin1String(action) + u'"')) << action;
    for (const char *action : {"PostList", "RoomEquipment", "LinkStart"})
        EXPECT_FALSE(items.contains(QStringLiteral("Action = \"") + QLatin1String(action) + u'"')) << action;
    // The incoming actions after all outgoing ones.
    EXPECT_GT(items.indexOf(QStringLiteral("Action = \"PostSimple\"")),
              items.indexOf(QStringLiteral("Action = \"KeyRequest\"")));
    EXPECT_GT(items.indexOf(QStringLiteral("Action = \"PostSimple\"")),
              items.indexOf(QStringLiteral("Action = \"GuestIn\"")));

    // The row's action: its reference fields only.
    typeInto(model, QStringLiteral("IDRF_ALIAS_ACTION"), QStringLiteral("KeyRequest"));
    auto attrs = values.pick(QStringLiteral("IDRF_ALIAS_ATTR"));
    ASSERT_TRUE(attrs.has_value()) << values.lastError().toStdString();
    EXPECT_EQ(attrs->items, (QStringList{QStringLiteral("Attribute = \"GuestFormattedname\""),
                                         QStringLiteral("Attribute = \"Track2\"")}));
    // No action: the fields of every action of both directions, each once.
    typeInto(model, QStringLiteral("IDRF_ALIAS_ACTION"), QString());
    // With the action cleared, DefRef1 joins the two fields KeyRequest offered, while fields
    // shared by several actions must still appear once.
    attrs = values.pick(QStringLiteral("IDRF_ALIAS_ATTR"));
    ASSERT_TRUE(attrs.has_value());
    const QStringList &all = attrs->items;
    EXPECT_EQ(all.size(), QSet<QString>(all.begin(), all.end()).size()) << all.join(u'\n').toStdString();
    for (const char *field : {"DefRef1", "GuestFormattedname", "Track2"})
        EXPECT_TRUE(all.contains(QStringLiteral("Attribute = \"") + QLatin1String(field) + u'"')) << field;
    EXPECT_FALSE(all.contains(QStringLiteral("Attribute = \"DefRef0\"")));
    // Unlike the action list, which starts with a default entry, the field list has no empty
    // choice.
    for (const QString &item : all)
        EXPECT_FALSE(DbsValueItem::isEmptyChoice(item)) << item.toStdString();

    // An interface without schemas offers only the default action.
    model.xmlOut().SetSchemaCache(std::make_shared<XmlSchemaCache>());
    // Both directions have to be emptied, since the lists draw on the outgoing and the incoming
    // schemas.
    model.xmlIn().SetSchemaCache(std::make_shared<XmlSchemaCache>());
    EXPECT_EQ(values.pick(QStringLiteral("IDRF_ALIAS_ACTION"))->items,
              QStringList{QStringLiteral("Default Action = \"\"")});
    // The result still holds a value, an empty list; no schemas is not treated as a failed lookup.
    EXPECT_TRUE(values.pick(QStringLiteral("IDRF_ALIAS_ATTR"))->items.isEmpty());
}

// Runs each test once per backend. The parameter is what GetParam reads where the SQL differs.
INSTANTIATE_TEST_SUITE_P(Backends, DbsColumnValuesTest, BothBackends(), BackendNamer());
