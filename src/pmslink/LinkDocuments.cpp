// The schemas of the XML links.
#include "pmslink/LinkDocuments.h"

#include "xml/XmlDocClass.h"

#include <QList>

namespace qor {

bool IsUnsidedSchemaName(const QString &name)
{
    return !name.endsWith(QLatin1String("_I")) && !name.endsWith(QLatin1String("_O"));
}

qint32 AddLinkSchema(XmlDocClass &out, XmlDocClass &in, const QString &text, const QString &name, bool fromPeer,
                     QString &errorText)
{
    const QLatin1String ourSending(fromPeer ? "_O" : "_I");
    QList<XmlDocClass *> caches;
    if (IsUnsidedSchemaName(name))
        caches = {&out, &in};
    else if (name.endsWith(ourSending))
        caches = {&out};
    else
        caches = {&in};
    qint32 number = 0;
    for (XmlDocClass *cache : caches) {
        errorText.clear();
        number = cache->AddSchemaCache(text, &errorText);
    }
    return number;
}

} // namespace qor
