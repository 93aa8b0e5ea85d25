// The scan of the sources of the interface server (src/server) and the
// database editor (src/dbsconf) for the numbers they read from table
// rows, and the coverage of each read by the lists of RowNumbers.h: shared
// by the test that holds the lists against the sources and by the row
// sweep, which holds the reads its runs reach against the same lists.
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
#pragma once

#include "server/sweep/RowNumbers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <map>
#include <set>

namespace qor::test {

// reader -> name -> the sources that read it as a number.
using Reads = std::map<QString, std::map<QString, std::set<QString>>>;

inline const QString Conversion = QStringLiteral(
    R"((?:IntOf|RetryOf|whole|wholeOf|switchValue|switchNumber|RoundToInteger\w*|TruncateToInteger\w*|WholeToInteger\w*|FloorToInteger\w*|wholeNumber|)"
    R"(HasNumber|isNumber|number|numberOf|NumberOr|int16Of|int32Of|amountOf|Amount|multiOf|flags|nonZero|)"
    R"(CheckedFit|SplitShares))");
inline const QString Member = QStringLiteral(R"((?:toInt|toLongLong|toDouble|integerValue|numericForm|doubleValue))");
// A read by a name: a literal (captured first), perhaps made on with .arg
// or joined with a code (captured second), or a variable (captured third).
inline const QString Read = QStringLiteral(
    R"re(\b(?:\w+(?:\(\))?(?:\.|->|::))*(?:ReadField|field|read|value|col|cell|column|currentValue|currentDetail|)re"
    R"re(numberCell)\((?:[\w.>()-]+, )?(?:Variant\()?(?:(?:QStringLiteral|QLatin1String)\()?)re"
    R"re((?:"([A-Za-z]\w*(?:%\d\w*)?)"\)?(\s*\.arg\([^;]*?\)|\s*\+\s*\w+)?|QString::fromLatin1\((\w+)\)|QLatin1String\((\w+)\)))re"
    R"re(\)*)re");

// The name a read match reads: the literal, "NAME_*" for one made on.
inline QString NameOf(const QRegularExpressionMatch &m)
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
inline QStringList LoopLiterals(const QString &text, const QString &variable, qsizetype at)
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
inline QStringList NamesOf(const QString &text, const QRegularExpressionMatch &m)
{
    const QString name = NameOf(m);
    if (!name.isEmpty())
        return {name};
    const QString variable = m.captured(3).isEmpty() ? m.captured(4) : m.captured(3);
    return LoopLiterals(text, variable, m.capturedStart());
}

// Whether a conversion to a number takes the variable in `text`, or a
// variable that a statement makes from it.
inline bool Converted(const QString &text, const QString &variable, qsizetype from, int hops = 1)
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
inline std::set<QString> NumbersIn(QString text)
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

inline Reads NumbersInSources()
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
inline bool Listed(const QString &reader, const QString &name, const QString &file)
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
inline QString SweptColumnOf(const QString &name)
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
inline bool SweptIn(const QString &column, const QString &source)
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
inline QStringList Uncovered(const QString &reader, const QString &name, const std::set<QString> &files)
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

// The numbers one file of src/server reads, scanned once.
inline const std::set<QString> &ServerNumbersIn(const QString &file)
{
    static std::map<QString, std::set<QString>> scanned;
    const auto found = scanned.find(file);
    if (found != scanned.end())
        return found->second;
    QFile source(QStringLiteral(QOR_SOURCE_DIR "/src/server/") + file);
    std::set<QString> names;
    if (source.open(QIODevice::ReadOnly))
        names = NumbersIn(QString::fromUtf8(source.readAll()));
    return scanned.emplace(file, std::move(names)).first->second;
}

// Whether a name the scan found (perhaps "NAME_*", every name it begins)
// stands for the name read.
inline bool NameCovers(const QString &scanned, const QString &read)
{
    if (scanned.endsWith(u'*'))
        return read.startsWith(scanned.chopped(1), Qt::CaseInsensitive);
    return scanned.compare(read, Qt::CaseInsensitive) == 0;
}

} // namespace qor::test
