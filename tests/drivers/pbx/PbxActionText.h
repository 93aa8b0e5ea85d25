// Helpers of the switch-driver tables: a record written as its pieces, so a
// table shows the fields, and an action given the outgoing schema reference
// the PMS side sends with it.
#pragma once

#include <QString>
#include <QStringList>
#include <initializer_list>

namespace qortest {

inline QString Rec(std::initializer_list<const char *> pieces)
{
    QString record;
    for (const char *piece : pieces)
        record += QString::fromLatin1(piece);
    return record;
}

// The action with " xmlns="x-schema:<name>Schema_O"" after its name, unless
// its name is among bare (actions the driver has no schema for).
inline QString WithOutSchema(const char *xml, const QStringList &bare = {})
{
    QString text = QString::fromUtf8(xml);
    const qsizetype space = text.indexOf(u' ');
    const qsizetype end = space > 0 ? space : text.indexOf(u'/');
    const QString name = text.mid(1, end - 1);
    if (bare.contains(name))
        return text;
    return text.insert(end, QStringLiteral(" xmlns=\"x-schema:") + name + QStringLiteral("Schema_O\""));
}

} // namespace qortest
