// The checked-in table of one device driver (data/drivers/<family>/<Code>.tsv):
// rows of TAB-separated fields whose first field names the kind of row.
// "schema" rows give the driver's schema set in announcement order (the
// schema name, then its attributes separated by blanks, a required one
// marked with a trailing "*"); "in" and "out" rows give the fixed record
// layouts of drivers that have them (DeviceRecordTable).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>

namespace qor {

struct SchemaRow
{
    QString name; // "<Action>Schema_O" or "<Action>Schema_I"
    QStringList attributes;
    QStringList required;

    bool isOut() const { return name.endsWith(QLatin1String("_O")); }
    // The XDR text of the schema: one element type named after the action,
    // closed, with its attributes in order, lines joined by CR LF.
    QString xdrText() const;
};

class DriverTable
{
public:
    // Reads the table; a row of an unknown kind or a schema row without a
    // schema name is an error of the build, raised with the table's name.
    DriverTable(const QString &name, const char *data, std::size_t size);

    const QString &name() const { return m_name; }
    const QList<SchemaRow> &schemas() const { return m_schemas; }
    // The fields after the kind of every row of that kind, in order.
    QList<QStringList> rows(const QString &kind) const;

private:
    QString m_name;
    QList<SchemaRow> m_schemas;
    QList<QStringList> m_rows;
};

} // namespace qor
