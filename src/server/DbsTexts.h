// Small text helpers of the database transport's monitor lines and error
// reports.
#pragma once

#include <QObject>
#include <QString>

namespace qor {

// The class name of a component object without its namespace, as error
// sources name it.
inline QString DbsTypeName(const QObject *object)
{
    return object ? QString::fromLatin1(object->metaObject()->className()).section(QStringLiteral("::"), -1)
                  : QStringLiteral("Nothing");
}

inline QString DbsQuoted(const QString &text)
{
    return u'"' + text + u'"';
}

} // namespace qor
