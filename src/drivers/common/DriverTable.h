// The checked-in table of one device driver (data/drivers/<family>/<Code>.tsv):
// rows of TAB-separated fields whose first field names the kind of row.
// "schema" rows give the driver's schema set in announcement order (the
// schema name, then its attributes separated by blanks, a required one
// marked with a trailing "*", "**" when its reference is marked required
// too, "!" when only its reference is; "@Item=A,B" an item element of the attributes A and B that the
// action holds any number of times); a schema or an attribute followed by
// "?" and a name is declared only
// while the driver's condition of that name holds; the word "(open)" among
// the attributes leaves the element type open (attributes beyond the
// declared ones allowed). "in" and "out" rows give
// the fixed record layouts of drivers that have them (FixedRecordTable);
// "layout" rows the field positions of a record by the option value that
// chooses them, as the driver reads them; "text" rows the device's result
// codes with their answer and text, as the driver reads them; "name" rows an attribute's name in the action
// documents and in the device's own documents; "sample" rows the device
// record that the record-entry form offers for an incoming action (the
// action's name, "*" for every action without a row of its own, then the
// record exactly as the device sends it, a control character written as
// its name in angle brackets: "<STX>", "<CR>"; "(document)" the XML text of
// the action's sample document itself); "simwrite" rows how the
// record-entry form's outgoing document is sent: "silent" shows it on no
// monitor line before sending, "text" takes a text of blanks only for no
// text (either followed by "?" and the name of the driver's condition under
// which it holds); "simread" rows the same for the record that the form
// hands to Received ("text": a text of blanks only is not handed on);
// "keyflow" rows the values a door-lock driver's
// key-request flow takes where they are its own (the step, then its values,
// as EncoderLockDriver reads them); "codepage" rows the actions whose texts
// cross in the code page of the driver node ("out": read from the outgoing
// document in it, "in": raised from it; the action names separated by
// blanks, "*" every action; no row: texts go as they are).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>

namespace qor {

struct SchemaAttribute
{
    QString name;
    bool required = false;
    bool requiredReference = false;
    bool referenceOnly = false; // only the reference is marked required
    QString condition; // empty: always declared
};

struct SchemaRow
{
    using Condition = std::function<bool(const QString &name)>;

    QString name; // "<Action>Schema_O" or "<Action>Schema_I"
    QString condition;
    QList<SchemaAttribute> attributes;
    QString itemName; // empty: no item element
    QList<SchemaAttribute> itemAttributes;
    bool open = false; // the action's element type has no closed model

    bool isOut() const { return name.endsWith(QLatin1String("_O")); }
    // The XDR text of the schema: one element type named after the action,
    // closed, with its attributes in order (those whose condition holds),
    // lines joined by CR LF.
    QString xdrText(const Condition &holds = {}) const;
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
    // The sample record of the incoming action, control characters in
    // place; empty when the table has none for it.
    QString sample(const QString &action) const;
    bool hasSamples() const;
    // Whether a "codepage" row of the direction ("out" or "in") names the
    // action or "*".
    bool convertsCodePage(const QString &direction, const QString &action) const;

private:
    QString m_name;
    QList<SchemaRow> m_schemas;
    QList<QStringList> m_rows;
};

} // namespace qor
