// The interface's accounts (table IACC): which payment methods, and for
// which sales outlets, go to a PMS account instead of a guest room.
#pragma once

#include "core/Variant.h"
#include "server/SvrLookupContext.h"

#include <QString>

namespace qor {

// Where a posting paid with a method goes.
struct SvrAccount
{
    Variant DestType; // 0 guest room, 1 account by id, 2 account by number text
    Variant DestId;
    Variant IdcoPostType; // suffix of the autobalance department-code rows
    Variant AcctType = Variant(qint32(0));
};

class SvrAccounts
{
public:
    // The payment methods of the destination type, joined with ",".
    static QString GetIaccPayMeth(const SvrLookupContext &ctx, qint32 destType);
    // True when a posting with the method (and sales outlet) goes to an
    // account; a row naming the outlet wins over the generic row. A method
    // without a row is reported and gives false.
    static bool GetIacc(const SvrLookupContext &ctx, const Variant &payMeth, const Variant &salesOutlet,
                        SvrAccount &account);
};

} // namespace qor
