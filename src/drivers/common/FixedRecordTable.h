// Device records with fields at fixed character positions, described by the
// "in" and "out" rows of a driver's table. Positions count from 1; a
// position or a length may name the driver's variable width L ("L", "7+L").
//
// An "in" row: the key text (in double quotes, blanks kept), the key's
// position, the action it becomes, the record's least length, then the
// fields as Attribute=position,length,rule with the rules "text" (as it
// stands), "trim", "number" (trimmed, leading zeros removed, "0" when
// nothing remains), "ddmmyy" (a date read as yymmdd, today when it is no
// date) and "hhmm" (a time read as hhnnss).
// An "out" row: the layout's name, then its fields in order as
// Name=length,rule with the rules "left" (trimmed, blanks on the right,
// the first characters kept), "right0" (trimmed, zeros on the left, the
// last characters kept) and "right" (the same with blanks), or a literal in
// double quotes.
#pragma once

#include "drivers/common/DriverTable.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace qor {

class FixedRecordTable
{
public:
    // A position or length: a number and whether L is added.
    struct Extent
    {
        qint32 number = 0;
        bool plusWidth = false;
        qint32 at(qint32 width) const { return number + (plusWidth ? width : 0); }
    };
    struct Field
    {
        QString name; // the attribute, or the literal of an out row
        Extent position;
        Extent length;
        QString rule;
        bool literal = false;
    };
    struct InLayout
    {
        QString key;
        qint32 keyPosition = 1;
        QString action;
        Extent minLength;
        QList<Field> fields;
    };
    struct OutLayout
    {
        QString name;
        QList<Field> fields;
    };

    // Reads the rows of the table; a row that does not read is an error of
    // the build, raised with the table's name.
    explicit FixedRecordTable(const DriverTable &table);

    // The layout whose key the record carries; nullptr for none.
    const InLayout *match(const QString &record) const;
    // The fields of the record by attribute; nullopt when the record is
    // shorter than the layout's least length for the width.
    std::optional<QHash<QString, QString>> read(const InLayout &layout, const QString &record, qint32 width) const;
    // The record of the out layout of that name from the values.
    QString write(const QString &layout, const QHash<QString, QString> &values, qint32 width) const;

private:
    QList<InLayout> m_in;
    QList<OutLayout> m_out;
};

} // namespace qor
