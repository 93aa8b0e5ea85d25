// Enciphered card data and protected configuration values: the card fields of
// card actions (in documents and in action records) enciphered and
// deciphered in place under a link's crypt-parameter record, and the options
// that hold a password or key, kept enciphered in the configuration file.
//
// Every failure is a numbered error (RaisedError) whose text names the field
// or option, never its value: a card field that does not decipher is
// reported, never turned into an empty field.
#pragma once

#include "core/CryptMethods.h"

#include <QString>
#include <QStringList>

namespace qor {

class ActionRecord;
class XmlDocClass;

// The card fields in the order in which they are handled.
const QStringList &CardFieldNames();

// True when the document's root is a card action: its name begins with "Cc"
// or "Cp"; or it is RoomEquipment with a PrinterPort value; or it is a
// cancel request towards the device whose ActionNameReq is empty or names a
// Cc or Cp action. Case counts.
bool IsCardDocument(const XmlDocClass &doc);

// Enciphers in place, in the given transfer form, the untagged card fields
// of a card document; ExpyDate only with withExpiry (month and year swapped
// first with swap), ClearText only with a PrinterPort value. Nothing happens
// under kind 0 or for a document that is no card document. Fields handled
// before a failure stay enciphered.
void EncryptXmlFields(XmlDocClass &doc, const CryptParamRec &cryptParam, qint32 form, bool swap, bool withExpiry);
// Deciphers in place the tagged card fields of a card document (ExpyDate
// always, swapped back with swap). Untagged fields are plain data and stay.
void DecryptXmlFields(XmlDocClass &doc, const CryptParamRec &cryptParam, bool swap);
// Deciphers in place the tagged card members of an action record.
void DecryptActionFields(ActionRecord &record, const CryptParamRec &cryptParam);

// A protected option of the configuration: the plain value of a stored
// "MorCryptPB|" value (or of the earlier "MorCryptDB|" form, which is then
// written back in the current form); a value found in plain text is written
// back enciphered and returned as it is. Missing: as ReadConf with noError.
QString ReadConfProtected(const QString &xmlPath, const QString &attrName, bool noError = false);
// Stores the value enciphered under the default record ("MorCryptPB|").
void WriteConfProtected(const QString &xmlPath, const QString &attrName, const QString &plain);

} // namespace qor
