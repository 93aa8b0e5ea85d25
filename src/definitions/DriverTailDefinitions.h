// The options that end every driver node's declaration, whatever its
// driver: the device's code page, on the device side the character place
// holders and the double-posting check (only for drivers whose incoming
// schemas carry postings), the single-thread mode, and the removal of the
// definitions and sub-nodes that the declaration left behind. The driver
// groups steer it through the module defaults of DeclarationDefaults.h and
// DriverNodeDefaults.h.
#pragma once

#include <QList>
#include <QtGlobal>

namespace qor {

class ParseMainClass;
class Variant;
struct DriverNodeRun;

qint32 DefParseCommonTail(DriverNodeRun &node);

// The code pages "ParseCharSet" offers for a ParseCharSetDef kind: 0 OEM
// then ANSI, 1 ANSI then OEM, 2 20127 first.
QList<Variant> ParseCharSetList(qint32 parseCharSetDef);
// True when the driver hands postings towards the PMS: its incoming schemas
// hold PostSimple or PostRequest. A missing driver delivers none.
bool DriverDeliversPostings(ParseMainClass *driver);

} // namespace qor
