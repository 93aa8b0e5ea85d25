// Record values as the routing and the multi-PMS tables read them: a root
// attribute as text, and the checks a record value passes before it becomes
// part of a configuration attribute's name ("PathId<n>", "<RouteBy><value>").
#pragma once

#include <QString>

namespace qor {

class XmlDocClass;

// The value of the root's attribute; empty when it has none. The root
// becomes the current item.
QString RootAttrText(XmlDocClass &doc, const QString &name);
// One to six digits: a path number that may name an attribute.
bool IsPathNumber(const QString &value);
// Letters, digits and "_", at most 64: a value that may name an attribute.
bool IsPlainName(const QString &value);

} // namespace qor
