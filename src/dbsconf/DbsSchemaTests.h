// The questions the column lists ask of the open interface's record schemas:
// whether a schema is there and whether it names an attribute, each schema
// looked up in the document its name's ending selects ("_I" incoming, else
// outgoing).
#pragma once

#include <QString>

namespace qor {

class XmlDocClass;

class DbsSchemaTests
{
public:
    DbsSchemaTests(const XmlDocClass &in, const XmlDocClass &out) : m_in(in), m_out(out) {}
    bool has(const QString &schema) const;
    bool names(const QString &schema, const QString &attribute) const;
    bool has(const char *schema) const { return has(QLatin1String(schema)); }
    bool names(const char *schema, const char *attribute) const
    {
        return names(QLatin1String(schema), QLatin1String(attribute));
    }
    // Either posting schema (simple or request) names the attribute.
    bool posts(const char *attribute) const
    {
        return names("PostSimpleSchema_I", attribute) || names("PostRequestSchema_I", attribute);
    }
    const XmlDocClass &in() const { return m_in; }
    const XmlDocClass &out() const { return m_out; }

private:
    const XmlDocClass &doc(const QString &schema) const;
    const XmlDocClass &m_in;
    const XmlDocClass &m_out;
};

} // namespace qor
