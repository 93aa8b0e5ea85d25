// A received Kova record indexed once: for every field id (compared without
// case, as the peer may write it) the positions of its values in order, so
// that the conversion looks a field up without scanning the record again.
// The values are those GetKovaField gives for the same record.
#pragma once

#include <QString>
#include <QVarLengthArray>

#include <utility>

namespace qor {

class KovaRecordIndex
{
public:
    explicit KovaRecordIndex(const QString &record);

    // How many fields of that id the record holds.
    qsizetype count(const QString &id) const;
    // The value of the occurrence-th field of that id (from 0); a field that
    // is missing reads as GetKovaField reads it.
    QString value(const QString &id, qsizetype occurrence = 0) const;
    // The same value as a view into the record, for an id of two
    // characters (every Kova id): valid while the index lives.
    QStringView view(const QString &id, qsizetype occurrence = 0) const;

private:
    struct Entry
    {
        quint32 key;     // the id without case
        qsizetype start; // 0-based start of the value
        qsizetype end;   // the "|" that closes it, -1 for none
    };
    static quint32 keyOf(QChar first, QChar second);
    // The occurrence-th entry of the id, null for none; how many there are.
    const Entry *find(const QString &id, qsizetype occurrence) const;
    QStringView valueAt(const QString &id, qsizetype start, qsizetype end) const;

    // A record's handful of fields is kept in record order and looked
    // through, which costs less than putting it in order; a longer list is
    // sorted by key, in record order within a key, and searched.
    static constexpr qsizetype FewFields = 32;
    using Entries = QVarLengthArray<Entry, FewFields>; // mostly without a heap block

    QString m_record;
    Entries m_entries;
    bool m_sorted = false;
};

} // namespace qor
