// The PMS identifier prefixes: reservation and message ids longer than a
// device takes are cut to their last digits towards the device side and
// get their upper part back from it. The prefix of each kind (IDRV_YRES_PRFX,
// IDRV_YMES_PRFX) fixes how many digits the device keeps and moves along
// as the PMS's ids grow.
#pragma once

#include "actions/ActionValue.h"

#include <QString>

namespace qor {

class CommMainClass;
class ParseMainClass;

class SvrIdPrefixes
{
public:
    // The digits a device keeps under a prefix of that length.
    static int VendorLength(const QString &prefix) { return 30 - int(prefix.size()); }
    // Whether the prefix is a text of digits (zeros included).
    static bool IsPrefix(const QString &prefix);

    // Cuts GuestNum, the GuestNum of each PostListItem and MessageId,
    // moving a prefix first when an id lies outside its window.
    static void ShortenIds(ActionValue &record, CommMainClass &comm, qint32 qorNum, QString &yresPrfx,
                           QString &ymesPrfx);
    // Rewrites the prefix (member and IDRV row) when the id lies outside its
    // window; true when it did.
    static bool UpdateIdPrefix(CommMainClass &comm, qint32 qorNum, const QString &id, QString &prefix,
                               const QString &idName);
    // Puts the prefixes back on GuestNum, the list entries, PostInformation
    // (posting requests) and MessageId.
    static void RestoreIds(ActionValue &record, const QString &yresPrfx, const QString &ymesPrfx,
                           ParseMainClass &driver);
    // The full id; an id longer than the device part is reported and cut.
    // A non-numeric id under a prefix raises.
    static QString RestoreId(const QString &prefix, QString &id, ParseMainClass &driver);
};

} // namespace qor
