// The field index of a received Kova record.
#include "pmslink/KovaRecordIndex.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "pmslink/KovaTables.h"

#include <algorithm>

namespace qor {

namespace {

// Folded as QChar folds it; ASCII, which every Kova id is, without the table.
char16_t folded(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u >= 'A' && u <= 'Z' ? char16_t(u + ('a' - 'A')) : u;
    return c.toCaseFolded().unicode();
}

// keyOf, in this file without a call.
quint32 idKey(QChar first, QChar second)
{
    // The folded characters fill the high and low halves, so "RN", "rn" and "Rn" share the key
    // 0x0072006E, while ids that differ after folding never share one.
    return (quint32(folded(first)) << 16) | folded(second);
}

} // namespace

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
    // The bars ascend, so closing only moves forward and is not reset for the next field. In
    // "GI|RN101|GNSmith|" the bars at 2, 8 and 16 give RN the range 5 to 8 and GN the range 11 to
    // 16; the last bar has no id behind it and ends the loop.
    qsizetype closing = 0;
    for (const qsizetype p : bars) {
        if (p + 2 >= size)
            break;
        while (closing < bars.size() && bars[closing] < p + 3)
            ++closing;
        // An unclosed field is kept with -1 instead of being refused here: it counts like the
        // others and raises only when its value is read.
        m_entries.append({idKey(text[p + 1], text[p + 2]), p + 3, closing < bars.size() ? bars[closing] : -1});
    }
    m_sorted = m_entries.size() > FewFields;
    if (m_sorted)
        std::sort(m_entries.begin(), m_entries.end(), [](const Entry &a, const Entry &b) {
            // std::sort is not stable, so the tie on start is what keeps repeated fields of one id
            // in record order; find steps through them by occurrence.
            return a.key != b.key ? a.key < b.key : a.start < b.start;
        });
}

quint32 KovaRecordIndex::keyOf(QChar first, QChar second)
{
    return idKey(first, second);
}

const KovaRecordIndex::Entry *KovaRecordIndex::find(const QString &id, qsizetype occurrence) const
{
    const quint32 key = idKey(id.at(0), id.at(1));
    const Entry *const begin = m_entries.constData();
    const Entry *const end = begin + m_entries.size();
    if (!m_sorted) {
        // The && lets occurrence count down on matching keys alone. A negative occurrence never
        // meets 0 and gives null, as in the sorted branch.
        for (const Entry *entry = begin; entry != end; ++entry)
            if (entry->key == key && occurrence-- == 0)
                return entry;
        return nullptr;
    }
    const auto below = [](const Entry &entry, quint32 k) { return entry.key < k; };
    const Entry *const first = std::lower_bound(begin, end, key, below);
    // The range is checked before the entry is read. The key comparison then rejects an occurrence
    // that has run past this id into the next one.
    if (occurrence < 0 || occurrence >= end - first || first[occurrence].key != key)
        return nullptr;
    return first + occurrence;
}

qsizetype KovaRecordIndex::count(const QString &id) const
{
    if (id.size() != 2)
        return GetKovaFieldValues(id, m_record).size();
    const quint32 key = idKey(id.at(0), id.at(1));
    if (!m_sorted)
        return std::count_if(m_entries.cbegin(), m_entries.cend(), [key](const Entry &entry) { return entry.key == key; });
    const auto below = [](const Entry &entry, quint32 k) { return entry.key < k; };
    const auto above = [](quint32 k, const Entry &entry) { return k < entry.key; };
    const auto first = std::lower_bound(m_entries.cbegin(), m_entries.cend(), key, below);
    return std::upper_bound(first, m_entries.cend(), key, above) - first;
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
    // Asked for an id it lacks, "GI|RN101|" gives an empty view, since the bar found from position
    // 2 is at position 2 itself. With no bar from there on, valueAt raises.
    if (const Entry *entry = find(id, occurrence))
        return valueAt(id, entry->start, entry->end);
    // A missing field reads from the "|" behind the record type.
    return valueAt(id, 2, m_record.indexOf(QLatin1Char('|'), 2));
}

QStringView KovaRecordIndex::valueAt(const QString &id, qsizetype start, qsizetype end) const
{
    if (end < 0) // the record itself is not quoted: it may hold card data
        throw RaisedError(Parse_InvRecType, QStringLiteral("GetKovaField"),
                          QStringLiteral("Invalid KOVA-Record: field \"%1\" without its closing \"|\"").arg(id));
    // The length cannot be negative: a closing bar is looked for from start onwards, in the
    // constructor as in view.
    return QStringView(m_record).sliced(start, end - start);
}

} // namespace qor
