// A configuration attribute kept until the configuration changes.
#include "controller/CachedConfValue.h"

#include "core/Variant.h"
#include "xml/XmlConfigModule.h"
#include "xml/XmlDocClass.h"

namespace qor {

CachedConfValue::CachedConfValue(const QString &attrName, bool noError) : m_attr(attrName), m_noError(noError) {}

const QString &CachedConfValue::text(const QString &path)
{
    refresh(path);
    return m_text;
}

double CachedConfValue::number(const QString &path)
{
    refresh(path);
    return m_number;
}

void CachedConfValue::refresh(const QString &path)
{
    const quint64 revision = GetConfDoc().revision();
    if (m_read && revision == m_revision && path == m_path)
        return;
    // A read that raises keeps nothing: the next one raises again.
    m_read = false;
    m_text = ReadConf(path, m_attr, m_noError);
    // The number as the regional settings read it ("2,5" where the comma
    // is the decimal separator); 0 for a text that is no number.
    m_number = Variant(m_text).numericForm().value_or(0.0);
    m_path = path;
    m_revision = revision;
    m_read = true;
}

} // namespace qor
