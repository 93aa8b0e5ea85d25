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

bool Listed(const QString &reader, const QString &name)
{
    for (const RowNumber &n : RowNumbers()) {
        const QString read = n.read ? QLatin1String(n.read) : QString::fromLatin1(n.column).section(u'.', 1);
        if (QLatin1String(n.reader) == reader && read.compare(name, Qt::CaseInsensitive) == 0)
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
        const QString table = QLatin1String(t.table);
        if (name.startsWith(table + u'_', Qt::CaseInsensitive) && table.size() > best.size())
            best = table;
    }
    return best.isEmpty() ? QString() : best + u'.' + name;
}

// Whether a sweep fills the number the source reads: its table whole, but
// for the key and the interface's number it holds, or its row in the list.
bool Covered(const QString &reader, const QString &name)
{
    if (Listed(reader, name))
        return true;
    const QString column = reader == QLatin1String("editor")
                               ? (EditorSweptTables().contains(name.section(u'_', 0, 0), Qt::CaseInsensitive)
                                      ? name.section(u'_', 0, 0) + u'.' + name
                                      : QString())
                               : SweptColumnOf(name);
    if (column.isEmpty())
        return false;
    const QString table = column.section(u'.', 0, 0);
    const QString own = column.section(u'.', 1);
    return own.compare(table + QStringLiteral("_ID"), Qt::CaseInsensitive) != 0
           && own.compare(table + QStringLiteral("_ICFG_ID"), Qt::CaseInsensitive) != 0;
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
            if (Covered(reader, name))
                continue;
            QStringList where(files.begin(), files.end());
            ADD_FAILURE() << "the " << reader.toStdString() << " reads " << name.toStdString() << " as a number ("
                          << where.join(QStringLiteral(", ")).toStdString() << ") and no row sweep fills it";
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
        if (n.entry)
            entries.push_back({n.column, n.entry});
    }
    for (const SweptTable &t : ServerSweptTables())
        entries.push_back({t.table, t.entry});
    // A name read beside a column's own stands for a column of a swept
    // table.
    for (const ReadName &n : ServerReadNames()) {
        const QString table = QString::fromLatin1(n.column).section(u'.', 0, 0);
        EXPECT_TRUE(std::any_of(ServerSweptTables().begin(), ServerSweptTables().end(),
                                [&table](const SweptTable &t) { return table == QLatin1String(t.table); }))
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

} // namespace
