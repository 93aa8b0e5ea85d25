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
    QVarLengthArray<qsizetype, 64> bars;
    for (qsizetype p = 0; p < size; ++p)
        if (text[p] == u'|')
            bars.append(p);
    // Every "|" with two characters behind it starts a field; its value ends
    // at the first "|" from its third character on.
    m_entries.reserve(bars.size());
    qsizetype closing = 0;
    for (const qsizetype p : bars) {
        if (p + 2 >= size)
            break;
        while (closing < bars.size() && bars[closing] < p + 3)
            ++closing;
        m_entries.append({keyOf(text[p + 1], text[p + 2]), p + 3, closing < bars.size() ? bars[closing] : -1});
    }
    // Record order within a key: the entries come in record order, and a
    // record's handful of fields is put in order in place without moving
    // equal keys past each other; a long list is sorted by key and start.
    constexpr qsizetype FewFields = 32;
    if (m_entries.size() <= FewFields) {
        for (qsizetype i = 1; i < m_entries.size(); ++i) {
            const Entry entry = m_entries[i];
            qsizetype j = i;
            for (; j > 0 && m_entries[j - 1].key > entry.key; --j)
                m_entries[j] = m_entries[j - 1];
            m_entries[j] = entry;
        }
    } else {
        std::sort(m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) {
            return a.key != b.key ? a.key < b.key : a.start < b.start;
        });
    }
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

std::pair<const KovaRecordIndex::Entry *, const KovaRecordIndex::Entry *>
KovaRecordIndex::range(const QString &id) const
{
    const quint32 key = keyOf(id.at(0), id.at(1));
    const auto below = [](const Entry &entry, quint32 k) { return entry.key < k; };
    const Entry *const end = m_entries.constData() + m_entries.size();
    const Entry *const first = std::lower_bound(m_entries.constData(), end, key, below);
    // Most ids stand once in a record.
    if (first == end || first->key != key)
        return {first, first};
    if (first + 1 == end || first[1].key != key)
        return {first, first + 1};
    const auto above = [](quint32 k, const Entry &entry) { return k < entry.key; };
    return {first, std::upper_bound(first + 2, end, key, above)};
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
