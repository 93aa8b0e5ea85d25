// An action document towards a device as the controller hands it down:
// with the schema reference of its output schema.
#pragma once

#include <QString>

namespace qortest {

inline QString OutDoc(const char *xml)
{
    QString text = QString::fromUtf8(xml);
    qsizetype end = 1;
    while (end < text.size() && text.at(end).isLetterOrNumber())
        ++end;
    const QString name = text.mid(1, end - 1);
    return text.insert(end, QStringLiteral(" xmlns=\"x-schema:") + name + QStringLiteral("Schema_O\""));
}

} // namespace qortest
