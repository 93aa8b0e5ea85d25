// Configuration attributes named by record values, kept per revision.
#include "controller/CachedConfAttrs.h"

#include "xml/XmlConfigModule.h"
#include "xml/XmlDocClass.h"

namespace qor {

// The reference points into the table: copy the text before the next call, which may clear it.
const QString &CachedConfAttrs::text(const QString &path, const QString &attrName)
{
    const quint64 revision = GetConfDoc().revision();
    if (!m_valid || revision != m_revision || path != m_path) {
        m_texts.clear();
        m_revision = revision;
        m_path = path;
        m_valid = true;
    }
    auto it = m_texts.constFind(attrName);
    // An empty text counts as found too.
    if (it != m_texts.constEnd())
        return *it;
    QString read = ReadConf(path, attrName, true);
    // The 257th name empties the full table and is then kept alone.
    if (m_texts.size() >= MaxKept)
        m_texts.clear();
    return *m_texts.insert(attrName, std::move(read));
}

} // namespace qor
