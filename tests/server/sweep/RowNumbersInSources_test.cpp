// The list of the numbers read from table rows against the sources of the
// interface server (src/server) and the database editor (src/dbsconf): a
// number that a source reads from a row of a table no sweep fills whole,
// by a name the list does not name, is a number no sweep entry fills, and
// fails here.
//
// The scan sees a read (ReadField, field, read, value, col, cell, column,
// currentValue and the like) by a name given as a literal, made with .arg
// or by joining a literal with a code (the name then stands for every name
// it begins), or held in the variable of a loop over a list of literals;
// it counts the read when a conversion to a number takes it in the same
// expression (IntOf, whole, RoundToInteger..., NumberOr, numberOf, ...,
// or .toInt(), .integerValue(), .toLongLong() on it), when the read itself
// makes one (numberCell), or when a variable takes it and a conversion then
// takes that variable or one made from it (a local in the routine that
// reads it, a member of a record anywhere after).
// A read it cannot see (a column read by its position) is named in the
// list by hand.
#include "server/sweep/RowNumbers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using namespace qor::test;

namespace {

// reader -> name -> the sources that read it as a number.
using Reads = std::map<QString, std::map<QString, std::set<QString>>>;

const QString Conversion = QStringLiteral(
    R"((?:IntOf|RetryOf|whole|wholeOf|switchValue|switchNumber|RoundToInteger\w*|TruncateToInteger\w*|WholeToInteger\w*|FloorToInteger\w*|wholeNumber|)"
    R"(HasNumber|isNumber|number|numberOf|NumberOr|int16Of|int32Of|amountOf|Amount|multiOf|flags|nonZero|)"
    R"(CheckedFit|SplitShares))");
const QString Member = QStringLiteral(R"((?:toInt|toLongLong|toDouble|integerValue|numericForm|doubleValue))");
// A read by a name: a literal (captured first), perhaps made on with .arg
// or joined with a code (captured second), or a variable (captured third).
const QString Read = QStringLiteral(
    R"re(\b(?:\w+(?:\(\))?(?:\.|->|::))*(?:ReadField|field|read|value|col|cell|column|currentValue|currentDetail|)re"
    R"re(numberCell)\((?:[\w.>()-]+, )?(?:Variant\()?(?:(?:QStringLiteral|QLatin1String)\()?)re"
    R"re((?:"([A-Za-z]\w*(?:%\d\w*)?)"\)?(\s*\.arg\([^;]*?\)|\s*\+\s*\w+)?|QString::fromLatin1\((\w+)\)|QLatin1String\((\w+)\)))re"
    R"re(\)*)re");

// The name a read match reads: the literal, "NAME_*" for one made on.
QString NameOf(const QRegularExpressionMatch &m)
{
    QString name = m.captured(1);
    if (name.isEmpty())
        return name;
    const qsizetype placeholder = name.indexOf(u'%');
    if (placeholder >= 0)
        name = name.left(placeholder) + u'*';
    else if (m.captured(2).trimmed().startsWith(u'+'))
        name += u'*';
    return name;
}

// The literals a variable holds as the variable of a loop over a list of
// them, looked for before `at`.
QStringList LoopLiterals(const QString &text, const QString &variable, qsizetype at)
{
    const QRegularExpression loop(QStringLiteral(R"(for\s*\([^:;()]*\b)") + QRegularExpression::escape(variable)
                                  + QStringLiteral(R"(\s*:\s*\{([^{}]*)\}\s*\))"));
    QStringList literals;
    QRegularExpressionMatch last;
    for (auto it = loop.globalMatch(text.left(at)); it.hasNext();)
        last = it.next();
    if (!last.hasMatch())
        return literals;
    static const QRegularExpression literal(QStringLiteral(R"re("([A-Za-z]\w*)")re"));
    for (auto it = literal.globalMatch(last.captured(1)); it.hasNext();)
        literals.append(it.next().captured(1));
    return literals;
}

// The names a read match reads.
QStringList NamesOf(const QString &text, const QRegularExpressionMatch &m)
{
    const QString name = NameOf(m);
    if (!name.isEmpty())
        return {name};
    const QString variable = m.captured(3).isEmpty() ? m.captured(4) : m.captured(3);
    return LoopLiterals(text, variable, m.capturedStart());
}

// Whether a conversion to a number takes the variable in `text`, or a
// variable that a statement makes from it.
bool Converted(const QString &text, const QString &variable, qsizetype from, int hops = 1)
{
    const QString v = QRegularExpression::escape(variable);
    // Taken by a conversion, converted at the end of a chain of calls on
    // it, or at the end of a bracketed expression it begins.
    const QRegularExpression use(
        QStringLiteral(R"(\b)") + Conversion + QStringLiteral(R"(\s*(?:<[^>]*>)?\(\s*\*?[\w.>-]*\b)") + v
        + QStringLiteral(R"(\b|\b)") + v + QStringLiteral(R"((?:\.\w+\(\))*\s*\.\s*)") + Member
        + QStringLiteral(R"(\(|\(\s*)") + v + QStringLiteral(R"(\b(?:[^;()]|\((?:[^;()]|\([^;()]*\))*\))*\)\s*\.\s*)")
        + Member + QStringLiteral(R"(\()"));
    if (use.match(text, from).hasMatch())
        return true;
    if (hops == 0)
        return false;
    const QRegularExpression made(QStringLiteral(R"(\b(\w+)\s*=\s*[^;=]*\b)") + v + QStringLiteral(R"(\b[^;]*;)"));
    for (auto it = made.globalMatch(text, from); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(1) != variable && Converted(text, m.captured(1), m.capturedEnd(), hops - 1))
            return true;
    }
    return false;
}

// The numbers one source reads, by name.
std::set<QString> NumbersIn(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("//[^\n]*")));
    std::set<QString> names;
    const QRegularExpression taken(QStringLiteral(R"(\b)") + Conversion
                                   + QStringLiteral(R"(\s*(?:<[^>]*>)?\(\s*\*?\s*)") + Read);
    const QRegularExpression converted(Read + QStringLiteral(R"((?:\.\s*\w+\(\))*\s*\.\s*)") + Member
                                       + QStringLiteral(R"(\()"));
    for (const QRegularExpression &re : {taken, converted}) {
        for (auto it = re.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            for (const QString &name : NamesOf(text, m))
                names.insert(name);
        }
    }
    // A read that makes a number itself.
    static const QRegularExpression cell(QStringLiteral(R"re(\bnumberCell\([^,;]*,\s*(?:QStringLiteral\()?"(\w+)")re"));
    for (auto it = cell.globalMatch(text); it.hasNext();)
        names.insert(it.next().captured(1));
    // A variable that takes a read, and a conversion that takes it.
    const QRegularExpression assigned(QStringLiteral(R"(([\w.>-]+?)(?:\[[^\]]*\])?\s*=\s*(?:Variant\()?)") + Read
                                      + QStringLiteral(R"((?:\.\s*\w+\(\))*\s*;)"));
    for (auto it = assigned.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QStringList path = m.captured(1).split(QRegularExpression(QStringLiteral("[.>]")));
        // A local within the routine that reads it, up to the end of its
        // body; a member of a record or a row wherever the source uses it.
        const qsizetype end = path.size() > 1 ? -1 : text.indexOf(QStringLiteral("\n}"), m.capturedEnd());
        const QString scope = text.left(end < 0 ? text.size() : end);
        if (Converted(scope, path.last(), path.size() > 1 ? 0 : m.capturedEnd())) {
            static const QRegularExpression read(Read);
            const QRegularExpressionMatch r = read.match(m.captured(0));
            const QString name = NameOf(r);
            const QString variable = r.captured(3).isEmpty() ? r.captured(4) : r.captured(3);
            for (const QString &found :
                 name.isEmpty() ? LoopLiterals(text, variable, m.capturedStart()) : QStringList{name})
                names.insert(found);
        }
    }
    return names;
}

Reads NumbersInSources()
{
    Reads reads;
    for (const auto &[reader, folder] : {std::pair{"server", "src/server"}, std::pair{"editor", "src/dbsconf"}}) {
        const QDir dir(QStringLiteral(QOR_SOURCE_DIR "/") + QLatin1String(folder));
        for (const QString &file : dir.entryList({QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files)) {
            QFile source(dir.filePath(file));
            if (!source.open(QIODevice::ReadOnly))
                continue;
            for (const QString &name : NumbersIn(QString::fromUtf8(source.readAll())))
                reads[QLatin1String(reader)][name].insert(file);
        }
    }
    return reads;
}

// Whether the list names the number read in that source (a row for every
// source, or for that one).
bool Listed(const QString &reader, const QString &name, const QString &file)
{
    for (const RowNumber &n : RowNumbers()) {
        const QString read = n.read ? QLatin1String(n.read) : QString::fromLatin1(n.column).section(u'.', 1);
        if (QLatin1String(n.reader) == reader && read.compare(name, Qt::CaseInsensitive) == 0
            && (!n.source || file == QLatin1String(n.source)))
            return true;
    }
    return false;
}

// The column (TABLE.COLUMN) the server reads under a name, when the name
// is one of a swept table's: by the names it reads them under, or by the
// table's name that begins the column's.
QString SweptColumnOf(const QString &name)
{
    for (const ReadName &n : ServerReadNames()) {
        const QString read = QLatin1String(n.read);
        if (read.compare(name, Qt::CaseInsensitive) == 0
            || (read.endsWith(u'*') && name.startsWith(read.chopped(1), Qt::CaseInsensitive)))
            return QLatin1String(n.column);
    }
    QString best;
    for (const SweptTable &t : ServerSweptTables()) {
        const QString table = QString::fromLatin1(t.table).section(u'.', 0, 0);
        if (name.startsWith(table + u'_', Qt::CaseInsensitive) && table.size() > best.size())
            best = table;
    }
    return best.isEmpty() ? QString() : best + u'.' + name;
}

// Whether a row of the swept tables fills the column in a run of the code
// of that source: a row of its table (its key and interface number, which
// the table's sweep holds, excepted) or of the column itself, that names
// the source.
bool SweptIn(const QString &column, const QString &source)
{
    const QString table = column.section(u'.', 0, 0);
    const QString own = column.section(u'.', 1);
    const QString columnName = own.endsWith(u'*') ? own.chopped(1) : own;
    const bool held = own.compare(table + QStringLiteral("_ID"), Qt::CaseInsensitive) == 0
                      || own.compare(table + QStringLiteral("_ICFG_ID"), Qt::CaseInsensitive) == 0;
    for (const SweptTable &t : ServerSweptTables()) {
        const QString swept = QLatin1String(t.table);
        const bool whole = !held && swept.compare(table, Qt::CaseInsensitive) == 0;
        const bool alone = swept.contains(u'.') && swept.section(u'.', 0, 0).compare(table, Qt::CaseInsensitive) == 0
                           && swept.section(u'.', 1).startsWith(columnName, Qt::CaseInsensitive);
        if ((whole || alone) && QString::fromLatin1(t.sources).split(u' ').contains(source))
            return true;
    }
    return false;
}

// The sources among `files` in which no sweep fills the number read: none
// where the list names it with its entry or reason; for the server, those
// no row of a swept table of its column names; for the editor, all when
// its table is not one the editor's sweep fills whole (its keys excepted).
QStringList Uncovered(const QString &reader, const QString &name, const std::set<QString> &files)
{
    QStringList all;
    for (const QString &file : files)
        if (!Listed(reader, name, file))
            all.append(file);
    if (all.isEmpty())
        return {};
    if (reader == QLatin1String("editor")) {
        const QString table = name.section(u'_', 0, 0);
        if (!EditorSweptTables().contains(table, Qt::CaseInsensitive))
            return all;
        const bool key = name.compare(table + QStringLiteral("_ID"), Qt::CaseInsensitive) == 0
                         || name.compare(table + QStringLiteral("_ICFG_ID"), Qt::CaseInsensitive) == 0;
        return key ? all : QStringList();
    }
    const QString column = SweptColumnOf(name);
    if (column.isEmpty())
        return all;
    QStringList uncovered;
    for (const QString &file : std::as_const(all))
        if (!SweptIn(column, file))
            uncovered.append(file);
    return uncovered;
}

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
