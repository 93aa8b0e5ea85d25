// The workstation library's routines around action documents: an empty
// action from a cached schema, the link records, the masked text of a record
// for the log, and the delimited lists that the library's classes share.
#pragma once

#include "core/Variant.h"

#include <QString>

namespace qor {
class ActionRecord;
}

namespace qor::busi {

class BusiErrorClass;
class XmlDocClass;

// Builds the empty action of the cached schema into the target: the root
// named after the last element type with its attributes, and, for a schema of
// several element types, one child named after the first. False, the target
// unchanged, when the schema is not cached.
bool CreateActionXml(const QString &schemaName, XmlDocClass &target, BusiErrorClass *error);
// LinkStart, LinkEnd, LinkAlive or LinkDescription with today's Date and
// Time; any other name leaves the target unchanged.
void CreateLinkXml(XmlDocClass &target, const QString &actionName);
// Fills the record from a received action document: the action element's
// attributes into the record's fields (names that are no field are
// ignored), each kind of child element into the item list of its name.
// Raises Parse_Schema when the document's schema is not the record's
// ("<Action>Schema_I" for an incoming, "_O" for an outgoing record).
bool XmlToActionType(XmlDocClass &doc, ActionRecord &record);
// The record text with the values of its card attributes masked, in every
// element of every record; "<MASKED-DATA>" when it cannot be masked.
QString GetMaskedXml(const Variant &recordText);

qint32 GetListItemIndex(const Variant &list, const Variant &item, const QString &separator);
QString DelListItem(const Variant &list, const Variant &item, const QString &separator);
QString AddListItem(const Variant &list, const Variant &item, const QString &separator);
// True when both names have a value and the cached schema's text holds the
// attribute name.
bool SchemaHasAttr(const XmlDocClass &doc, const QString &schemaName, const QString &attrName);
// A value that is given and does not begin with "*".
bool IsValueGiven(const Variant &value);
// In which directions the cached schemas of the server carry card data (1
// incoming, 2 outgoing): the card schemas ("Cc...", "Cp...") with a track,
// a card number or a receipt, and, where there are card schemas, a
// room-equipment reply with a receipt. The bits of both documents together.
qint32 GetCardDataMask(const XmlDocClass &doc);
qint32 GetLinkCardDataMask(const XmlDocClass &incoming, const XmlDocClass &outgoing);
// The library's one current key of the machine's store of named values:
// the root by its handle (0x80000000 classes, 0x80000001 current user,
// 0x80000002 local machine, 0x80000003 users, 0x80000005 current
// configuration); one leading and one trailing "\" of the path are ignored.
// False, with no key current, when the key does not exist or the root is
// unknown.
bool OpenRegKey(qint32 rootKey, const QString &keyPath, quint16 access);
void CloseRegKey();
QString DefaultYN();

} // namespace qor::busi
