// The list of the numbers read from table rows against the sources of the
// interface server (src/server) and the database editor (src/dbsconf): a
// number that a source reads from a row by its name and that the list does
// not name is a number no sweep entry fills, and fails here.
//
// The scan sees a read by a name given as a literal (ReadField, field,
// read, value, col, cell and the like) that a conversion to a number takes
// in the same expression (IntOf, whole, RoundToInteger..., HasNumber,
// number, int32Of..., or .toInt(), .integerValue(), .numericForm() on it),
// or that a variable takes and a conversion then takes (a local in the
// routine that reads it, a member of a record anywhere after).
// A read it cannot see (a value handed on to a routine that makes the
// number, a column read by its position) is named in the list by hand.
#include "server/sweep/RowNumbers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace qor::test;

namespace {

// reader -> name -> the sources that read it as a number.
using Reads = std::map<QString, std::map<QString, std::set<QString>>>;

const QString Conversion = QStringLiteral(
    R"((?:IntOf|RetryOf|whole|wholeOf|switchValue|switchNumber|RoundToInteger\w*|TruncateToInteger\w*|wholeNumber|)"
    R"(HasNumber|isNumber|number|numberOf|int16Of|int32Of|amountOf|Amount|multiOf|flags|nonZero|CheckedFit))");
const QString Member = QStringLiteral(R"((?:toInt|toLongLong|toDouble|integerValue|numericForm|doubleValue))");
// A read by a literal name, the name captured.
const QString Read
    = QStringLiteral(R"re(\b(?:\w+(?:\(\))?(?:\.|->))*(?:ReadField|field|read|value|col|cell|currentDetail)\()re"
                     R"re((?:[\w.>()-]+, )?(?:Variant\()?(?:QStringLiteral\()?"([A-Za-z]\w*)"\)*)re");

// The numbers one source reads, by name.
std::set<QString> NumbersIn(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("//[^\n]*")));
    std::set<QString> names;
    const QRegularExpression taken(QStringLiteral(R"(\b)") + Conversion
                                   + QStringLiteral(R"(\s*(?:<[^>]*>)?\(\s*\*?\s*)") + Read);
    const QRegularExpression converted(Read + QStringLiteral(R"(\s*\.\s*)") + Member + QStringLiteral(R"(\()"));
    for (const QRegularExpression &re : {taken, converted}) {
        for (auto it = re.globalMatch(text); it.hasNext();)
            names.insert(it.next().captured(1));
    }
    // A variable that takes a read, and a conversion that takes it.
    const QRegularExpression assigned(QStringLiteral(R"(([\w.>-]+?)(?:\[[^\]]*\])?\s*=\s*(?:Variant\()?)") + Read
                                      + QStringLiteral(R"(\s*;)"));
    for (auto it = assigned.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QStringList path = m.captured(1).split(QRegularExpression(QStringLiteral("[.>]")));
        const QString variable = QRegularExpression::escape(path.last());
        const QRegularExpression use(
            QStringLiteral(R"(\b)") + Conversion + QStringLiteral(R"(\s*(?:<[^>]*>)?\(\s*\*?[\w.>-]*\b)") + variable
            + QStringLiteral(R"(\b|\b)") + variable + QStringLiteral(R"(\s*\.\s*)") + Member + QStringLiteral(R"(\()"));
        // A local within the routine that reads it, up to the end of its
        // body; a member of a record or a row wherever the source uses it.
        const qsizetype end = path.size() > 1 ? -1 : text.indexOf(QStringLiteral("\n}"), m.capturedEnd());
        if (use.match(text.left(end < 0 ? text.size() : end), m.capturedEnd()).hasMatch())
            names.insert(m.captured(2));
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
    // The editor's sweep fills every column of its tables.
    if (reader == QStringLiteral("editor") && EditorSweptTables().contains(name.section(u'_', 0, 0)))
        return true;
    for (const RowNumber &n : RowNumbers()) {
        const QString read = n.read ? QLatin1String(n.read) : QString::fromLatin1(n.column).section(u'.', 1);
        if (QLatin1String(n.reader) == reader && read.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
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
    // The scan reached the sources.
    for (const auto &[reader, name] :
         {std::pair{"server", "IWKC_RETRY"}, std::pair{"server", "AL_WAK"}, std::pair{"editor", "IDRV_WAK_RETNUM"}}) {
        const auto of = reads.find(QLatin1String(reader));
        EXPECT_TRUE(of != reads.end() && of->second.count(QLatin1String(name))) << reader << " " << name;
    }
    for (const auto &[reader, names] : reads) {
        for (const auto &[name, files] : names) {
            if (Listed(reader, name))
                continue;
            QStringList where(files.begin(), files.end());
            ADD_FAILURE() << "the " << reader.toStdString() << " reads " << name.toStdString() << " as a number ("
                          << where.join(QStringLiteral(", ")).toStdString()
                          << ") and the row sweeps' list does not name it";
        }
    }
}

// Every number has its entry or its reason, and an entry of the row sweep
// is one of its tests.
TEST(RowNumbersInSources, EachNumberNamesItsEntryOrItsReason)
{
    const testing::UnitTest &unit = *testing::UnitTest::GetInstance();
    for (const RowNumber &n : RowNumbers()) {
        SCOPED_TRACE(n.column);
        EXPECT_NE(n.entry == nullptr, n.reason == nullptr);
        if (!n.entry)
            continue;
        const QString entry = QLatin1String(n.entry);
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
        EXPECT_TRUE(known) << n.entry << " is no entry of the row sweep";
    }
}

} // namespace
