// The driver class stems that the catalogue names, and the class each stem
// stands for, so that the driver factories can be checked against the
// catalogue.
#pragma once

#include <QString>
#include <QStringList>

namespace qor {

// Every distinct driver class stem of the built catalogue, in the order of
// first appearance; empty while the catalogue is absent.
QStringList GetParserNameList();

// The driver class a stem names: the stem followed by "Class", except for
// the stems whose class carries another name or another letter case
// ("ParseSERV" names ParseSvrClass, "ParseKOVA" ParseKovaClass).
QString GetDriverClassName(const QString &parseClassName);

} // namespace qor
