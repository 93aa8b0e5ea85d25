// Record values as the routing and the multi-PMS tables read them.
#include "controller/RouteValues.h"

#include "core/ValueTests.h"
#include "xml/XmlDocClass.h"

#include <QRegularExpression>

namespace qor {

QString RootAttrText(XmlDocClass &doc, const QString &name)
{
    doc.SelectRootElement();
    const Variant v = doc.GetAttrNameVal(name);
    return HasValue(v) ? v.toString() : QString();
}

bool IsPathNumber(const QString &value)
{
    static const QRegularExpression rx(QStringLiteral("^[0-9]{1,6}$"));
    return rx.match(value).hasMatch();
}

bool IsPlainName(const QString &value)
{
    static const QRegularExpression rx(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    return rx.match(value).hasMatch();
}

} // namespace qor
