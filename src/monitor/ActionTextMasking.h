// Masking of the card fields of an action held as XML text, for the monitor
// lines and log files that show action texts. The text is read tag by tag:
// an attribute is masked only when its whole name is a card field, in the
// action element and in its item elements alike, and an XML declaration or
// comment in front of the action changes nothing.
#pragma once

#include <QString>

namespace qor {

// The text shown in place of an action text that cannot be masked.
inline constexpr char16_t kMaskedActionText[] = u"<MASKED-DATA>";

// True for the attributes that carry card data: AvsInfo, ClearText,
// CreditcardNum, Cryptogram, CvvNum, ExpyDate, Track1, Track2 and Track3.
bool IsCardField(const QString &attrName);

// The masked form of one card field's value: its field's mask type with the
// option "D=", or the keep-last mask with 20 and 10 kept percent for an
// enciphered value and every Cryptogram. Values of other fields, and values
// without a value, come back unchanged.
QString MaskCardFieldValue(const QString &attrName, const QString &value);

// True when the action of the text (its first element) is a card action: its
// name begins with "Cc" or "Cp"; or it is RoomEquipment with a PrinterPort
// value; or it is a cancel request towards the device (namespace
// "x-schema:CancelRequestSchema_O") whose ActionNameReq is empty or names a
// Cc or Cp action.
bool IsCardActionText(const QString &actionText);

// The action text with the values of its card fields masked when it is a card
// action, else the text unchanged; "<MASKED-DATA>" for a text that cannot be
// read. A text left unchanged is the same (shared) text.
QString MaskCardActionText(const QString &actionText);

// The same result as MaskCardActionText, with every value of the first
// element resolved before the card action is decided: the plain reading
// the quicker one is checked against.
QString MaskCardActionTextResolved(const QString &actionText);

} // namespace qor
