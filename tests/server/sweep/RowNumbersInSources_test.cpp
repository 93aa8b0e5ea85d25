// The list of the numbers read from table rows against the sources of the
// interface server (src/server) and the database editor (src/dbsconf): a
// number that a source reads from a row of a table no sweep fills whole,
// by a name the list does not name, is a number no sweep entry fills, and
// fails here. The scan itself is in RowNumbersScan.h, which the row sweep
// shares to hold the reads its runs reach against the same lists.
#include "server/sweep/RowNumbersScan.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qor::test;

namespace {

// The scan on the forms it is made for, and on reads that make no number.
TEST(RowNumbersInSources, TheScanFindsTheNumbersASourceReads)
{
    const struct
    {
        const char *source;
        const char *numbers;
    } cases[] = {
        {R"(row.retry = IntOf(db.ReadField(Variant(QStringLiteral("IWKC_RETRY"))));)", "IWKC_RETRY"},
        {R"(const qint64 p = field(ctx.comm, "IDLR_KEY_CODE_POS").integerValue();)", "IDLR_KEY_CODE_POS"},
        {R"(split.DialMask = field(ctx.comm, "IRMS_DIAL_MSK"); x = RoundToIntegerWithin<qint32>(split.DialMask);)",
         "IRMS_DIAL_MSK"},
        {R"(mvWakRetTime = Variant(double(int32Of(read("IDRV_WAK_RETTIME"), name, 180)));)", "IDRV_WAK_RETTIME"},
        {R"(const auto n = DbsValueItem::number(values.cell(QStringLiteral("IRND_DIGITS")));)", "IRND_DIGITS"},
        {R"(const Variant name = field(ctx.comm, "IGST_GN"); text += name.toString();)", ""},
        {R"(// IntOf(field(ctx.comm, "IN_A_COMMENT")))", ""},
        // Names made with .arg, joined with a code, held in a loop's variable.
        {R"(const Variant u = db.ReadField(Variant(QStringLiteral("ICTT_UNIT_%1").arg(n))); x = RoundToInteger<qint32>(u);)",
         "ICTT_UNIT_*"},
        {R"(const qint32 al = Ctx::whole(db.ReadField(Variant(QStringLiteral("AL_") + code)), -1);)", "AL_*"},
        {R"(for (const char *column : {"AL_ML", "AL_TV"}) score += Ctx::whole(comm.ReadField(Variant(QString::fromLatin1(column))));)",
         "AL_ML AL_TV"},
        {R"(if (HasValue(e) && Ctx::whole(column("AL_COS")) == 5) {})", "AL_COS"},
        // The editor's conversions and reads.
        {R"(const bool on = DbsColumnValues::NumberOr(values.cell(QStringLiteral("ICTS_CAS_TYPE")), 0) > 0;)",
         "ICTS_CAS_TYPE"},
        {R"(x = Variant(numberCell(values, QStringLiteral("IDLR_ID")));)", "IDLR_ID"},
        {R"(mlIcfgId = numberOf(m_grid.currentValue(QStringLiteral("ICFG_ID"))).value_or(0);)", "ICFG_ID"},
        // A text that a statement makes into a number, directly or through
        // a variable made from it.
        {R"(prefix = field(ctx.comm, "IDRV_AN_PREF").toString().trimmed(); a = (prefix + b).toLongLong();)",
         "IDRV_AN_PREF"},
        {R"(s.IntSplit = ctx.comm.ReadField(Variant(QStringLiteral("ICTT_INT_SPLT"))); const QString list = s.IntSplit.toString(); SplitShares(list, amount);)",
         "ICTT_INT_SPLT"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        const std::set<QString> found = NumbersIn(QString::fromLatin1(c.source));
        QStringList names(found.begin(), found.end());
        EXPECT_EQ(names.join(u' '), QLatin1String(c.numbers));
    }
}

// A read is covered in a source that a row of its table or of its column
// names, or where the list names it; the same read elsewhere is not.
TEST(RowNumbersInSources, AReadIsCoveredOnlyWhereAnEntryRunsIt)
{
    const struct
    {
        const char *name;
        const char *source;
        bool covered;
    } cases[] = {
        {"AL_ML", "SvrCommandCheck.cpp", true},
        {"AL_ML", "SvrPostInquiry.cpp", false},
        {"IRMS_DIAL_MSK", "SvrPostingHandlers.cpp", true},
        {"IRMS_IO", "SvrPostingHandlers.cpp", false},
        {"IWKC_RETRY", "SvrWakeupHandlers.cpp", true},
        {"IWKC_RETRY", "SvrGuestChanges.cpp", false},
        // The key a table's sweep holds, covered by its own row only.
        {"IWKC_ID", "SvrWakeupHandlers.cpp", true},
        {"IDLR_ID", "SvrKeyCoders.cpp", false},
        {"NOPOSTFLAG", "SvrPostInquiry.cpp", true},
        {"NOPOSTFLAG", "SvrPostingHandlers.cpp", true},
        {"NOPOSTFLAG", "SvrBillView.cpp", false},
        {"IERR_NUM", "SvrErrorTexts.cpp", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in " + c.source);
        const QString source = QLatin1String(c.source);
        EXPECT_EQ(Uncovered(QStringLiteral("server"), QLatin1String(c.name), {source}).isEmpty(), c.covered);
    }
}

TEST(RowNumbersInSources, EveryNumberReadFromARowIsListed)
{
    const Reads reads = NumbersInSources();
    // The scan reached the sources, and the forms they read numbers in:
    // names made with .arg or joined with a code, held in a loop's
    // variable, texts made into numbers, the editor's value lists.
    for (const auto &[reader, name] :
         {std::pair{"server", "IWKC_RETRY"}, std::pair{"server", "AL_WAK"}, std::pair{"server", "ICTT_UNIT_*"},
          std::pair{"server", "ICTT_PRICE_*"}, std::pair{"server", "AL_*"}, std::pair{"server", "AL_ML"},
          std::pair{"server", "AL_COS"}, std::pair{"server", "ICFG_ID"}, std::pair{"server", "IDRV_AN_PREF"},
          std::pair{"server", "ICTT_INT_SPLT"}, std::pair{"editor", "IDRV_WAK_RETNUM"},
          std::pair{"editor", "ICTS_CAS_TYPE"}, std::pair{"editor", "IDLR_ID"}}) {
        const auto of = reads.find(QLatin1String(reader));
        EXPECT_TRUE(of != reads.end() && of->second.count(QLatin1String(name))) << reader << " " << name;
    }
    for (const auto &[reader, names] : reads) {
        for (const auto &[name, files] : names) {
            const QStringList where = Uncovered(reader, name, files);
            if (!where.isEmpty())
                ADD_FAILURE() << "the " << reader.toStdString() << " reads " << name.toStdString()
                              << " as a number (" << where.join(QStringLiteral(", ")).toStdString()
                              << ") and no row sweep runs that read with it at its edges";
        }
    }
}

// Every number has its entry or its reason, and an entry of the row sweep
// (of a number or of a swept table) is one of its tests.
TEST(RowNumbersInSources, EachNumberNamesItsEntryOrItsReason)
{
    const testing::UnitTest &unit = *testing::UnitTest::GetInstance();
    std::vector<std::pair<const char *, const char *>> entries;
    for (const RowNumber &n : RowNumbers()) {
        EXPECT_NE(n.entry == nullptr, n.reason == nullptr) << n.column;
        if (n.source)
            EXPECT_TRUE(QFile::exists(QStringLiteral(QOR_SOURCE_DIR "/src/server/") + QLatin1String(n.source)))
                << n.column << " names " << n.source << ", no source of the server";
        if (n.entry)
            entries.push_back({n.column, n.entry});
    }
    for (const SweptTable &t : ServerSweptTables()) {
        entries.push_back({t.table, t.entry});
        // The sources a row names are the server's.
        for (const QString &source : QString::fromLatin1(t.sources).split(u' '))
            EXPECT_TRUE(QFile::exists(QStringLiteral(QOR_SOURCE_DIR "/src/server/") + source))
                << t.table << " names " << source.toStdString() << ", no source of the server";
    }
    // A name read beside a column's own stands for a column of a swept
    // table.
    for (const ReadName &n : ServerReadNames()) {
        const QString table = QString::fromLatin1(n.column).section(u'.', 0, 0);
        EXPECT_TRUE(std::any_of(ServerSweptTables().begin(), ServerSweptTables().end(),
                                [&table](const SweptTable &t) {
                                    return table == QString::fromLatin1(t.table).section(u'.', 0, 0);
                                }))
            << n.read << " reads " << n.column << ", a table no sweep fills";
    }
    for (const auto &[column, name] : entries) {
        SCOPED_TRACE(column);
        const QString entry = QLatin1String(name);
        const QString suite = entry.section(u'.', 0, 0);
        const QString test = entry.section(u'.', 1);
        if (suite != QLatin1String("ServerRowSweep") && suite != QLatin1String("PostingRowSweep"))
            continue;
        bool known = false;
        for (int i = 0; i < unit.total_test_suite_count() && !known; ++i) {
            const testing::TestSuite &s = *unit.GetTestSuite(i);
            if (!QString::fromLatin1(s.name()).endsWith(u'/' + suite))
                continue;
            for (int j = 0; j < s.total_test_count() && !known; ++j)
                known = QString::fromLatin1(s.GetTestInfo(j)->name()).section(u'/', 0, 0) == test;
        }
        EXPECT_TRUE(known) << name << " is no entry of the row sweep";
    }
}

// The tables and views a source's statements read: the names after FROM
// and JOIN (and those of a list after FROM) in its literals, a name that a
// literal ends with and code continues (a view of an interface) by that
// beginning.
std::set<QString> TablesIn(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("//[^\n]*")));
    std::set<QString> tables;
    static const QRegularExpression from(QStringLiteral(
        R"(\b(?:FROM|JOIN|From)\s+([A-Z][A-Z0-9_]*(?:\s*(?:\(\+\))?\s*,\s*[A-Z][A-Z0-9_]*)*))"));
    static const QRegularExpression comma(QStringLiteral(R"(\s*(?:\(\+\))?\s*,\s*)"));
    for (auto it = from.globalMatch(text); it.hasNext();)
        for (const QString &name : it.next().captured(1).split(comma))
            tables.insert(name);
    return tables;
}

std::map<QString, std::set<QString>> TablesInSources()
{
    std::map<QString, std::set<QString>> tables;
    const QDir dir(QStringLiteral(QOR_SOURCE_DIR "/src/server"));
    for (const QString &file : dir.entryList({QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files)) {
        QFile source(dir.filePath(file));
        if (source.open(QIODevice::ReadOnly))
            for (const QString &table : TablesIn(QString::fromUtf8(source.readAll())))
                tables[table].insert(file);
    }
    return tables;
}

TEST(RowNumbersInSources, TheTableScanFindsTheTablesAStatementReads)
{
    const struct
    {
        const char *source;
        const char *tables;
    } cases[] = {
        {R"(q("SELECT * FROM IWKC, IRMS, IGST  WHERE IGST_ICFG_ID(+) = 1");)", "IGST IRMS IWKC"},
        {R"(q("SELECT * FROM ICFG, Y6_QOR_ROOM WHERE X"); q("SELECT A FROM IGST JOIN IRMS ON 1 = 1");)",
         "ICFG IGST IRMS Y6_QOR_ROOM"},
        {R"(q(QStringLiteral("SELECT * FROM Y6_QOR_RES_") + n);)", "Y6_QOR_RES_"},
        {R"(q("SELECT * From IDRV WHERE IDRV_ICFG_ID = 1");)", "IDRV"},
        {R"(// SELECT * FROM IN_A_COMMENT)", ""},
        {R"(text("Used default from ICFG_ZDCO_ID!");)", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        const std::set<QString> found = TablesIn(QString::fromLatin1(c.source));
        EXPECT_EQ(QStringList(found.begin(), found.end()).join(u' '), QLatin1String(c.tables));
    }
}

// Every table and view the server's statements read is swept or named with
// its reason, each named one is read, and one named as holding no number
// holds none the scan of the number reads finds.
TEST(RowNumbersInSources, EveryTableTheServerReadsIsSweptOrNamed)
{
    const std::map<QString, std::set<QString>> tables = TablesInSources();
    ASSERT_TRUE(tables.count(QStringLiteral("IWKC")) && tables.count(QStringLiteral("Y6_QOR_RES_")));
    const Reads reads = NumbersInSources();
    std::set<QString> named;
    for (const ReadTable &t : ServerReadTables()) {
        const QString table = QLatin1String(t.table);
        SCOPED_TRACE(t.table);
        EXPECT_TRUE(named.insert(table).second) << "named twice";
        EXPECT_TRUE(tables.count(table)) << "no statement of the server reads it";
        if (!t.reason) {
            EXPECT_TRUE(std::any_of(ServerSweptTables().begin(), ServerSweptTables().end(),
                                    [&table](const SweptTable &s) {
                                        return QString::fromLatin1(s.table).section(u'.', 0, 0).startsWith(table);
                                    }))
                << "named swept, and no entry sweeps it";
        } else if (t.reason == NoNumberRead) {
            for (const auto &[name, files] : reads.at(QStringLiteral("server")))
                EXPECT_FALSE(name.startsWith(table + u'_', Qt::CaseInsensitive))
                    << "named as holding no number, and the server reads " << name.toStdString() << " as one";
        }
    }
    for (const auto &[table, files] : tables) {
        const QStringList where(files.begin(), files.end());
        EXPECT_TRUE(named.count(table)) << "the server reads " << table.toStdString() << " ("
                                        << where.join(QStringLiteral(", ")).toStdString()
                                        << "), which is neither swept nor named with its reason";
    }
}

} // namespace
