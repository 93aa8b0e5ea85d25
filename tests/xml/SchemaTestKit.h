// Helpers for the schema-set tests: a stand-in document that records what is
// handed to its schema cache, and the declarations read back from a text.
#pragma once

#include "actions/BuiltInSchemas.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace qor::testkit {

// Records every AddSchemaCache call; rejects the texts named in reject.
struct FakeSchemaDoc
{
    QStringList added;
    QStringList reject;

    qint32 AddSchemaCache(const QString &text, QString *errorDescription)
    {
        static const QRegularExpression name(QStringLiteral("<Schema name=\"([^\"]+)\""));
        const QString schema = name.match(text).captured(1);
        added.append(schema);
        if (reject.contains(schema)) {
            *errorDescription = QStringLiteral("rejected");
            return qint32(0x8004008Du);
        }
        return 0;
    }
};

struct DeclaredAttribute
{
    QString name;
    bool required;
};

// The attribute declarations of a text in order.
inline QList<DeclaredAttribute> declaredAttributes(const QString &text)
{
    static const QRegularExpression decl(QStringLiteral("<AttributeType name=\"([^\"]+)\"( required=\"yes\")?/>"));
    QList<DeclaredAttribute> list;
    for (const QRegularExpressionMatch &m : decl.globalMatch(text))
        list.append({m.captured(1), m.hasCaptured(2)});
    return list;
}

inline QStringList declaredNames(const QString &text)
{
    QStringList names;
    for (const DeclaredAttribute &a : declaredAttributes(text))
        names.append(a.name);
    return names;
}

inline const SchemaText *findSchema(const QList<SchemaText> &texts, const QString &name)
{
    for (const SchemaText &t : texts) {
        if (t.name == name)
            return &t;
    }
    return nullptr;
}

} // namespace qor::testkit
