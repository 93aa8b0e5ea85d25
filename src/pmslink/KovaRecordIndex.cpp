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
    const QChar *text = m_record.constData();
    std::vector<qsizetype> bars;
    bars.reserve(std::size_t(size / 3 + 1));
    const QStringView view(m_record);
    for (qsizetype p = view.indexOf(QLatin1Char('|')); p >= 0; p = view.indexOf(QLatin1Char('|'), p + 1))
        bars.push_back(p);
    // Every "|" with two characters behind it starts a field; its value ends
    // at the first "|" from its third character on.
    m_entries.reserve(bars.size());
    std::size_t closing = 0;
    for (const qsizetype p : bars) {
        if (p + 2 >= size)
            break;
        while (closing < bars.size() && bars[closing] < p + 3)
            ++closing;
        m_entries.push_back({keyOf(text[p + 1], text[p + 2]), p + 3, closing < bars.size() ? bars[closing] : -1});
    }
    // Record order within a key: the start positions are distinct.
    std::sort(m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) {
        return a.key != b.key ? a.key < b.key : a.start < b.start;
    });
}

// Folded as QChar folds it; ASCII, which every Kova id is, without the table.
static char16_t folded(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u >= 'A' && u <= 'Z' ? char16_t(u + ('a' - 'A')) : u;
    return c.toCaseFolded().unicode();
}

quint32 KovaRecordIndex::keyOf(QChar first, QChar second)
{
    return (quint32(folded(first)) << 16) | folded(second);
}

std::pair<std::vector<KovaRecordIndex::Entry>::const_iterator, std::vector<KovaRecordIndex::Entry>::const_iterator>
KovaRecordIndex::range(const QString &id) const
{
    const quint32 key = keyOf(id.at(0), id.at(1));
    const auto below = [](const Entry &entry, quint32 k) { return entry.key < k; };
    const auto above = [](quint32 k, const Entry &entry) { return k < entry.key; };
    const auto first = std::lower_bound(m_entries.begin(), m_entries.end(), key, below);
    return {first, std::upper_bound(first, m_entries.end(), key, above)};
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
    return view(id, occurrence).toString();
}

QStringView KovaRecordIndex::view(const QString &id, qsizetype occurrence) const
{
    Q_ASSERT(id.size() == 2);
    if (m_record.isEmpty())
        return QStringView();
    const auto [first, last] = range(id);
    if (occurrence < last - first) {
        const Entry &entry = *(first + occurrence);
        return valueAt(id, entry.start, entry.end);
    }
    // A missing field reads from the "|" behind the record type.
    return valueAt(id, 2, m_record.indexOf(QLatin1Char('|'), 2));
}

QStringView KovaRecordIndex::valueAt(const QString &id, qsizetype start, qsizetype end) const
{
    if (end < 0) // the record itself is not quoted: it may hold card data
        throw RaisedError(Parse_InvRecType, QStringLiteral("GetKovaField"),
                          QStringLiteral("Invalid KOVA-Record: field \"%1\" without its closing \"|\"").arg(id));
    return QStringView(m_record).sliced(start, end - start);
}

} // namespace qor
