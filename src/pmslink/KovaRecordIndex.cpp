// The field index of a received Kova record.
#include "pmslink/KovaRecordIndex.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "pmslink/KovaTables.h"

#include <algorithm>

namespace qor {

KovaRecordIndex::KovaRecordIndex(const QString &record) : m_record(record)
{
    const qsizetype size = m_record.size();
    for (qsizetype p = 0; p + 2 < size; ++p)
        if (m_record.at(p) == QLatin1Char('|'))
            m_entries.emplace_back(keyOf(m_record.at(p + 1), m_record.at(p + 2)), p + 3);
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const Entry &a, const Entry &b) { return a.first < b.first; });
}

quint32 KovaRecordIndex::keyOf(QChar first, QChar second)
{
    return (quint32(first.toCaseFolded().unicode()) << 16) | second.toCaseFolded().unicode();
}

std::pair<std::vector<KovaRecordIndex::Entry>::const_iterator, std::vector<KovaRecordIndex::Entry>::const_iterator>
KovaRecordIndex::range(const QString &id) const
{
    const quint32 key = keyOf(id.at(0), id.at(1));
    return std::equal_range(m_entries.begin(), m_entries.end(), Entry(key, 0),
                            [](const Entry &a, const Entry &b) { return a.first < b.first; });
}

qsizetype KovaRecordIndex::count(const QString &id) const
{
    if (id.size() != 2)
        return GetKovaFieldValues(id, m_record).size();
    const auto [first, last] = range(id);
    return last - first;
}

QString KovaRecordIndex::value(const QString &id, qsizetype occurrence) const
{
    if (m_record.isEmpty())
        return QString();
    if (id.size() != 2)
        return occurrence < count(id) ? GetKovaFieldValues(id, m_record).at(occurrence) : GetKovaField(id, m_record, 0);
    const auto [first, last] = range(id);
    if (occurrence < last - first)
        return valueAt(id, (first + occurrence)->second);
    // A missing field reads from the "|" behind the record type.
    return valueAt(id, 2);
}

QString KovaRecordIndex::valueAt(const QString &id, qsizetype start) const
{
    const qsizetype end = m_record.indexOf(QLatin1Char('|'), start);
    if (end < 0) // the record itself is not quoted: it may hold card data
        throw RaisedError(Parse_InvRecType, QStringLiteral("GetKovaField"),
                          QStringLiteral("Invalid KOVA-Record: field \"%1\" without its closing \"|\"").arg(id));
    return m_record.mid(start, end - start);
}

} // namespace qor
