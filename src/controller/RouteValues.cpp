// Record values as the routing and the multi-PMS tables read them.
#include "controller/RouteValues.h"

#include "core/ValueTests.h"
#include "xml/XmlDocClass.h"

namespace qor {

QString RootAttrText(XmlDocClass &doc, const QString &name)
{
    doc.SelectRootElement();
    const Variant v = doc.GetAttrNameVal(name);
    return HasValue(v) ? v.toString() : QString();
}

// Both checks run for routed records and are made by hand; a value with a
// line end is no name either.
bool IsPathNumber(const QString &value)
{
    if (value.isEmpty() || value.size() > 6)
        return false;
    for (const QChar c : value) {
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return false;
    }
    return true;
}

bool IsPlainName(const QString &value)
{
    if (value.isEmpty() || value.size() > 64)
        return false;
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (!((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_'))
            return false;
    }
    return true;
}

} // namespace qor
