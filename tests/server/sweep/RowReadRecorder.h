// The reads of table rows that a row sweep entry's runs reach. While a run
// holds a table (or one column of it) at an edge value, every field read
// of the server's database transport is recorded with the calls that made
// it; the source of src/server that made the read is the innermost caller
// whose scan (RowNumbersScan.h) finds the name read as a number there. At
// the end of the entry the reads reached are held against the lists of
// RowNumbers.h: each source a row ties to the entry is read there, each
// number the scan counts covered by such a row is read in its source, each
// number the list gives to the entry is read, and each read reached is
// tied to the entry by a row. The source of a read is found from the
// return addresses of its calls, which addr2line turns into the files
// (inlined calls among them) of the build's debug information.
#pragma once

#include <QString>
#include <QStringList>

#include "server/CommDbsClass.h"
#include "server/sweep/RowNumbersScan.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <map>

#include <cstdint>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace qor::test {

class RowReadRecorder
{
public:
    // Installs the recorder on the transport's reads; one at a time.
    RowReadRecorder();
    ~RowReadRecorder();
    RowReadRecorder(const RowReadRecorder &) = delete;
    RowReadRecorder &operator=(const RowReadRecorder &) = delete;

    // The tables (TABLE) or columns (TABLE.COLUMN) the coming run holds at
    // its edge value; release() ends the run.
    void hold(const QStringList &targets);
    void release();

    // A number read with a held table at its edge: the held table or
    // column, the name read and the source that read it.
    struct Reached
    {
        QString target;
        QString name;
        QString source;
        // Whether the source reads it as a number (the scan finds the
        // read there); otherwise the source is the innermost caller
        // beside the transport's own accessors.
        bool number = true;
        bool operator<(const Reached &o) const
        {
            return std::tie(target, name, source, number) < std::tie(o.target, o.name, o.source, o.number);
        }
    };
    std::set<Reached> reached() const;

    // Adds a failure for every claim of the lists on `entry`
    // ("Suite.Test") that its runs did not make good, and for every read
    // reached that no row ties to it.
    void check(const QString &entry) const;

private:
    static void observe(const QString &field);

    QStringList m_targets;
    // The held targets and the name ("TARGET|TARGET\nNAME") with the
    // return addresses of the calls that read it.
    std::set<std::pair<QString, std::vector<std::uintptr_t>>> m_reads;
};

namespace row_reads {

inline RowReadRecorder *current = nullptr;
// The frames kept of each read, from the caller of the transport's read on.
constexpr int KeptFrames = 24;

inline QString TableOf(const QString &target)
{
    return target.section(u'.', 0, 0);
}

// Whether a column (TABLE.COLUMN, perhaps "PREFIX*") is the held one.
inline bool ColumnIs(const QString &held, const QString &column)
{
    if (TableOf(held).compare(TableOf(column), Qt::CaseInsensitive) != 0)
        return false;
    return NameCovers(column.section(u'.', 1), held.section(u'.', 1))
           || NameCovers(held.section(u'.', 1), column.section(u'.', 1));
}

// Whether a target (a table, or one column of it) takes the column.
inline bool TargetTakes(const QString &target, const QString &column)
{
    if (target.contains(u'.'))
        return ColumnIs(target, column);
    return TableOf(column).compare(target, Qt::CaseInsensitive) == 0;
}

// The file of src/server a line of addr2line names ("" for another).
inline QString ServerFileOf(const QString &line)
{
    static const QRegularExpression file(QStringLiteral(R"((?:^|/)src/server/([^/:]+):)"));
    const QRegularExpressionMatch m = file.match(line);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Whether the ELF file is a position-dependent executable, whose
// addresses addr2line takes as they are.
inline bool PositionDependent(const QString &path)
{
    QFile elf(path);
    if (!elf.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = elf.read(18);
    return header.size() == 18 && header.at(16) == 2 && header.at(17) == 0;
}

// The files of src/server each address's calls run in, innermost first.
inline std::map<std::uintptr_t, QStringList> FilesOf(const std::set<std::uintptr_t> &addresses)
{
    // By module: its path, and the address addr2line takes for each.
    std::map<QString, std::vector<std::pair<std::uintptr_t, std::uintptr_t>>> modules;
    for (const std::uintptr_t address : addresses) {
        Dl_info info{};
        if (!dladdr(reinterpret_cast<void *>(address), &info) || !info.dli_fname)
            continue;
        modules[QString::fromLocal8Bit(info.dli_fname)].push_back(
            {address, address - 1 - reinterpret_cast<std::uintptr_t>(info.dli_fbase)});
    }
    std::map<std::uintptr_t, QStringList> files;
    for (auto &[path, entries] : modules) {
        const QString module = path.isEmpty() ? QStringLiteral("/proc/self/exe") : path;
        const bool absolute = PositionDependent(module);
        QStringList args = {QStringLiteral("-a"), QStringLiteral("-i"), QStringLiteral("-e"), module};
        std::map<std::uintptr_t, std::uintptr_t> byAsked;
        for (const auto &[address, offset] : entries) {
            const std::uintptr_t asked = absolute ? address - 1 : offset;
            byAsked[asked] = address;
            args.append(QStringLiteral("0x") + QString::number(quint64(asked), 16));
        }
        QProcess addr2line;
        addr2line.start(QStringLiteral("addr2line"), args);
        if (!addr2line.waitForFinished(120000)) {
            ADD_FAILURE() << "addr2line did not answer for " << module.toStdString();
            continue;
        }
        std::uintptr_t at = 0;
        for (const QString &line : QString::fromLocal8Bit(addr2line.readAllStandardOutput()).split(u'\n')) {
            if (line.startsWith(QStringLiteral("0x"))) {
                bool ok = false;
                const auto found = byAsked.find(std::uintptr_t(line.mid(2).toULongLong(&ok, 16)));
                at = ok && found != byAsked.end() ? found->second : 0;
            } else if (at) {
                const QString file = ServerFileOf(line);
                if (!file.isEmpty())
                    files[at].append(file);
            }
        }
    }
    return files;
}

// Whether the list names the read with the entry (in the source, or in
// every source).
inline bool GivenTo(const RowNumber &n, const QString &name)
{
    const QString read = n.read ? QLatin1String(n.read) : QString::fromLatin1(n.column).section(u'.', 1);
    return QLatin1String(n.reader) == QLatin1String("server") && read.compare(name, Qt::CaseInsensitive) == 0;
}

// The files of the accessors a read goes through on its way from its
// caller to the transport.
inline bool Accessor(const QString &file)
{
    return file == QLatin1String("CommDbsClass.cpp") || file == QLatin1String("SvrHandlerContext.cpp")
           || file == QLatin1String("SvrRows.h") || file == QLatin1String("DbsResultSet.cpp");
}

inline bool HeldKey(const QString &column)
{
    const QString table = TableOf(column);
    const QString own = column.section(u'.', 1);
    return own.compare(table + QStringLiteral("_ID"), Qt::CaseInsensitive) == 0
           || own.compare(table + QStringLiteral("_ICFG_ID"), Qt::CaseInsensitive) == 0;
}

} // namespace row_reads

inline RowReadRecorder::RowReadRecorder()
{
    row_reads::current = this;
    CommDbsClass::setReadObserver(&RowReadRecorder::observe);
}

inline RowReadRecorder::~RowReadRecorder()
{
    CommDbsClass::setReadObserver(nullptr);
    row_reads::current = nullptr;
}

inline void RowReadRecorder::hold(const QStringList &targets)
{
    m_targets = targets;
}

inline void RowReadRecorder::release()
{
    m_targets.clear();
}

inline void RowReadRecorder::observe(const QString &field)
{
    if (!row_reads::current || row_reads::current->m_targets.isEmpty())
        return;
    void *frames[row_reads::KeptFrames + 2];
    const int count = backtrace(frames, row_reads::KeptFrames + 2);
    // Frame 0 is this observer, frame 1 the transport's read.
    std::vector<std::uintptr_t> kept;
    for (int i = 2; i < count; ++i)
        kept.push_back(reinterpret_cast<std::uintptr_t>(frames[i]));
    row_reads::current->m_reads.insert({row_reads::current->m_targets.join(u'|') + u'\n' + field, std::move(kept)});
}

inline std::set<RowReadRecorder::Reached> RowReadRecorder::reached() const
{
    std::set<std::uintptr_t> addresses;
    for (const auto &[key, frames] : m_reads)
        addresses.insert(frames.begin(), frames.end());
    const std::map<std::uintptr_t, QStringList> files = row_reads::FilesOf(addresses);
    std::set<Reached> reached;
    for (const auto &[key, frames] : m_reads) {
        const QStringList targets = key.section(u'\n', 0, 0).split(u'|');
        const QString name = key.section(u'\n', 1);
        const QString column = SweptColumnOf(name);
        if (column.isEmpty())
            continue;
        QString target;
        for (const QString &t : targets)
            if (row_reads::TargetTakes(t, column))
                target = t;
        if (target.isEmpty())
            continue;
        // The innermost caller that reads the name as a number, or else the
        // innermost beside the accessors every read goes through.
        QString source;
        QString caller;
        for (const std::uintptr_t frame : frames) {
            const auto of = files.find(frame);
            if (of == files.end())
                continue;
            for (const QString &file : of->second) {
                if (caller.isEmpty() && !row_reads::Accessor(file))
                    caller = file;
                const std::set<QString> &numbers = ServerNumbersIn(file);
                if (std::any_of(numbers.begin(), numbers.end(),
                                [&name](const QString &n) { return NameCovers(n, name); })) {
                    source = file;
                    break;
                }
            }
            if (!source.isEmpty())
                break;
        }
        if (!source.isEmpty())
            reached.insert({target, name, source, true});
        else if (!caller.isEmpty())
            reached.insert({target, name, caller, false});
    }
    return reached;
}

inline void RowReadRecorder::check(const QString &entry) const
{
    const std::set<Reached> got = reached();
    // QOR_ROW_READS=1 lists the reads reached on the error stream.
    if (qEnvironmentVariableIsSet("QOR_ROW_READS"))
        for (const Reached &r : got)
            std::fprintf(stderr, "row read: %s %s %s %s\n", qPrintable(r.target), qPrintable(r.name),
                         qPrintable(r.source), r.number ? "number" : "text");
    if (qEnvironmentVariableIsSet("QOR_ROW_READS"))
        std::fprintf(stderr, "row reads recorded: %zu\n", m_reads.size());
    const QLatin1String server("server");
    // Each row of the swept tables that names the entry: read in each of
    // its sources, and every number the scan finds of its table there, but
    // for those the list speaks for, read there.
    for (const SweptTable &t : ServerSweptTables()) {
        if (entry != QLatin1String(t.entry))
            continue;
        const QString table = QLatin1String(t.table);
        const bool oneColumn = table.contains(u'.');
        for (const QString &source : QString::fromLatin1(t.sources).split(u' ')) {
            const auto readHere = [&](const QString &scanned) {
                return std::any_of(got.begin(), got.end(), [&](const Reached &r) {
                    return r.source == source && row_reads::TableOf(r.target).compare(row_reads::TableOf(table), Qt::CaseInsensitive) == 0
                           && (!oneColumn || row_reads::ColumnIs(table, SweptColumnOf(r.name)))
                           && (scanned.isEmpty() || (r.number && NameCovers(scanned, r.name)));
                });
            };
            EXPECT_TRUE(readHere(QString())) << entry.toStdString() << " is tied to " << t.table << " in "
                                             << source.toStdString() << ", and its runs read none of it there";
            for (const QString &name : ServerNumbersIn(source)) {
                const QString column = SweptColumnOf(name);
                if (column.isEmpty() || row_reads::TableOf(column).compare(row_reads::TableOf(table), Qt::CaseInsensitive) != 0
                    || (oneColumn && !row_reads::ColumnIs(table, column)) || (!oneColumn && row_reads::HeldKey(column))
                    || Listed(server, name, source))
                    continue;
                EXPECT_TRUE(readHere(name)) << source.toStdString() << " reads " << name.toStdString()
                                            << " as a number, counted covered by " << entry.toStdString()
                                            << ", whose runs never read it there";
            }
        }
    }
    // Each number the list gives to the entry: read in its source, or in
    // every source the scan finds it in.
    for (const RowNumber &n : RowNumbers()) {
        if (!n.entry || entry != QLatin1String(n.entry) || QLatin1String(n.reader) != server)
            continue;
        const QString name = n.read ? QLatin1String(n.read) : QString::fromLatin1(n.column).section(u'.', 1);
        QStringList sources;
        if (n.source) {
            sources.append(QLatin1String(n.source));
        } else {
            const Reads all = NumbersInSources();
            for (const auto &[read, files] : all.at(QStringLiteral("server")))
                if (read.compare(name, Qt::CaseInsensitive) == 0)
                    for (const QString &file : files)
                        sources.append(file);
        }
        for (const QString &source : std::as_const(sources))
            EXPECT_TRUE(std::any_of(got.begin(), got.end(),
                                    [&](const Reached &r) {
                                        return r.number && r.source == source
                                               && r.name.compare(name, Qt::CaseInsensitive) == 0;
                                    }))
                << source.toStdString() << " reads " << name.toStdString() << ", given to " << entry.toStdString()
                << ", whose runs never read it there";
    }
    // Each read reached: tied to the entry, and not one the list names as
    // reached by no entry.
    for (const Reached &r : got) {
        if (!r.number)
            continue;
        const QString column = SweptColumnOf(r.name);
        const bool tied = std::any_of(ServerSweptTables().begin(), ServerSweptTables().end(), [&](const SweptTable &t) {
            const QString table = QLatin1String(t.table);
            return entry == QLatin1String(t.entry)
                   && row_reads::TableOf(table).compare(row_reads::TableOf(r.target), Qt::CaseInsensitive) == 0
                   && (!table.contains(u'.') || row_reads::ColumnIs(table, column))
                   && QString::fromLatin1(t.sources).split(u' ').contains(r.source);
        });
        const bool given = std::any_of(RowNumbers().begin(), RowNumbers().end(), [&](const RowNumber &n) {
            return n.entry && entry == QLatin1String(n.entry) && row_reads::GivenTo(n, r.name)
                   && (!n.source || r.source == QLatin1String(n.source));
        });
        EXPECT_TRUE(tied || given) << entry.toStdString() << "'s runs read " << r.name.toStdString() << " in "
                                   << r.source.toStdString() << " with " << r.target.toStdString()
                                   << " at its edges, and no row ties that read to the entry";
        for (const RowNumber &n : RowNumbers())
            if (!n.entry && n.source && r.source == QLatin1String(n.source) && row_reads::GivenTo(n, r.name))
                ADD_FAILURE() << r.name.toStdString() << " in " << n.source << " is named as reached by no entry ("
                              << n.reason << "), and " << entry.toStdString() << "'s runs read it";
    }
}

} // namespace qor::test
