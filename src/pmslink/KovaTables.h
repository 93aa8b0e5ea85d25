// The Kova record's identifier tables: action names to two-character record
// types and back, attribute names to two-character field ids and back (with
// the numbered families DefRef1.., Discount.., Subtotal.., ServiceCharge..,
// Tax.., CrossReference..), and the reading of one field out of a record.
// The tables are checked-in data (data/kova); lookups compare exactly.
#pragma once

#include <QString>
#include <QStringList>

namespace qor {

// The record type of an action name; Parse_InvRecType for an unknown name.
QString XmlToKovaRec(const QString &psActionName);
// The action name of a record type; Parse_InvRecType for an unknown type
// (with its own text for the retired "RA").
QString KovaToXmlRec(const QString &psRecType);
// The field id of an attribute name; Parse_ItemNotFound for an unknown name.
QString XmlToKovaField(const QString &psAttrName);
// The attribute name of a field id; Parse_ItemNotFound for an unknown id.
QString KovaToXmlField(const QString &psFieldId);

// The value of one field of a record. With piPos 0 the first occurrence of
// "|" + id (letter case ignored) is read, otherwise the value starting at
// the 1-based position piPos. *piNextPos (when given) receives the 1-based
// start of the value of the next occurrence, 0 when there is none; an empty
// record returns "" and leaves it unchanged. A value that no "|" closes
// raises Parse_InvRecType.
QString GetKovaField(const QString &psFieldId, const QString &psRec, qint32 piPos, qint32 *piNextPos = nullptr);

// Every value of a field, in record order, empty ones included.
QStringList GetKovaFieldValues(const QString &psFieldId, const QString &psRec);

// Kova's escape of "|" and ";" in values: ";" doubled, then "|" as ";", and
// the reverse.
QString KovaEscape(const QString &psValue);
QString KovaUnescape(const QString &psValue);

} // namespace qor
