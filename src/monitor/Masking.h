// Masking of monitor lines and values: card data and other security-relevant
// values never reach a monitor line or a log file in the clear. An object's
// masking mode is chosen from its interface type and link schemas, each line
// is asked whether it must be masked, and single values are masked by mask
// types that keep parts of the value and replace the rest by "X".
#pragma once

#include <QString>
#include <optional>

namespace qor {

class ObjPropertyCol;

// Masking mode of one object, a bit set kept under the collection key
// "MonMask": bit 1 masks the values of the incoming schemas (what the PMS side
// sends into the system), bit 2 those of the outgoing schemas.
enum MonMaskMode : qint32 {
    MonMaskNone = 0,
    MonMaskIncoming = 1,
    MonMaskOutgoing = 2,
    MonMaskAll = 3,
};

// Mask types of MaskField.
enum FieldMaskType : qint32 {
    FieldMaskKeepLast = 0,   // all but the last four characters
    FieldMaskMiddle = 1,     // the middle between the kept percentages
    FieldMaskTrackData = 2,  // track data from its separator on
    FieldMaskListItems = 3,  // every long item of an "="-list in its middle
    FieldMaskWhole = 4,      // every character
    FieldMaskNone = 5,       // nothing (so is every type outside 0 to 9)
    FieldMaskDigitRuns = 6,  // runs of digits in a free text
    FieldMaskDigits = 7,     // every digit
    FieldMaskWords = 8,      // every word, long ones marked "MASKED-DATA"
    FieldMaskDate = 9,       // every digit, as type 7
};

// The text of a masking that could not be done; shown instead of the value.
inline constexpr char16_t kMaskedDataText[] = u"MASKED-DATA";

// What decides whether masking is switched off for every object: the value
// of the attribute CheckMonMask of the general node's SimAttrDef (empty when
// it is missing) and the value that switches masking off. The switch-off value
// is a setting of its own; an empty one never switches masking off.
struct MonMaskSettings
{
    QString checkMonMask;
    QString switchOffValue = QStringLiteral("TorfKap");
};

// The masking mode of an object from its interface type code (FktLogo) and,
// when its link schemas are known, their card-data bits (1: card data in the
// incoming schemas, 2: in the outgoing ones).
qint32 GetMonMaskMode(const QString &fktLogo, std::optional<qint32> cardDataMask, const MonMaskSettings &settings);
// The text shown for a masking mode; "Invalid setting" for any other value.
QString GetMonMaskText(qint32 monMaskMode);

// True when a monitor line of this message type must be masked for the
// object of this collection (its "ObjName" gives the side, its "MonMask" the
// mode). An object without a readable mode yet has every line masked.
bool IsMaskNeeded(const ObjPropertyCol &col, qint32 messType);

// Masks one value by its mask type. Kept percentages that are both 0 become
// the type's defaults; the mask character becomes "*" for type 8 when none is
// given, else "X". Both are written back.
QString MaskField(const QString &value, qint32 maskType, const QString &option, QString &maskChar,
                  qint32 &keepStart, qint32 &keepEnd);
// The text with every occurrence of the separator followed by the value
// masked after the separator.
QString MaskInText(const QString &text, const QString &value, qint32 maskType, const QString &separator,
                   const QString &option, QString maskChar, qint32 keepStart, qint32 keepEnd);

// The helpers of MaskField.
// The value with its middle masked, the kept percentages of its length kept at
// both ends (blanks stay); "MASKED-DATA" when they overlap.
QString MaskMiddle(const QString &value, const QString &maskChar, qint32 keepStart, qint32 keepEnd);
// All but the last kept characters masked (blanks stay).
QString MaskKeepLast(const QString &value, const QString &maskChar, qint32 kept);
// Track data masked from the first of the separator characters that occurs.
QString MaskTrackData(const QString &value, const QString &separators, const QString &maskChar);
// Every item longer than five characters masked in its middle.
QString MaskListItems(const QString &value, const QString &listSeparator, const QString &maskChar,
                      qint32 keepStart, qint32 keepEnd);

} // namespace qor
