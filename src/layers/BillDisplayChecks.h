// Two helpers of the drivers that show a guest's bill on a device display:
// whether the bill's amounts fit the display's fields, and the multiplier by
// which the display shows amounts.
#pragma once

#include <QString>

namespace qor {

class ActionRecord;

// True when an amount of the bill (a GuestBillBalance record with its
// GuestBillItem items) would not fit: an item amount longer than itemWidth or
// the total longer than totalWidth (widths of 0 are not checked). Amounts
// are multiplied, rounded to 2 decimals and formatted with 2 decimals and the
// local separator when decimals is 2, else as whole numbers; minus signs are
// dropped unless kept. Only items whose display flag is 1 count, unless
// allItems. The total is the record's balance with totalFromRecord, else the
// sum of the counted items. The bill itself is not changed. False on any
// error.
bool CheckBillAmountLen(const ActionRecord &bill, qint16 itemWidth, qint16 totalWidth, double multiplier,
                        bool keepItemMinus, bool keepTotalMinus, qint16 decimals, bool totalFromRecord,
                        bool allItems);

// BillViewMultiply of the node when it is a non-zero number; otherwise 10 to
// the currency decimals. 1 when the attribute is missing or on any error.
double GetBillViewMultiply(const QString &nodePath);

} // namespace qor
