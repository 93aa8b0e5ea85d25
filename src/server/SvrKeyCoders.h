// The interface's key coders and key options: which door-lock key coder
// serves a PMS workstation and back (table IDMP), and the 20-character
// option text a key coder receives for the key-option codes of a key
// request (table IDLR).
#pragma once

#include "actions/ActionValue.h"
#include "server/SvrLookupContext.h"

#include <QString>

namespace qor {

class SvrKeyCoders
{
public:
    // Towards the key coder (schema "..._O") fills KeyCoder from WSNum,
    // from the key coder ("..._I") WSNum from KeyCoder; true when it did.
    // A workstation or coder without a mapping raises DataBase_NotFound.
    static bool GetIDMP(const SvrLookupContext &ctx, ActionValue &rec);
    // Rebuilds KeyOptions from its "|"-separated codes into the option
    // text; true when it did. A bad configuration is reported and leaves
    // what was built so far.
    static bool GetIDLR(const SvrLookupContext &ctx, ActionValue &rec);
    // The first code of the list as a number; the list loses it. Raises
    // when the code is no number.
    static qint32 GetNextIdlrCode(QString &codes);

    static constexpr qint32 KeyOptionsLength = 20;
};

} // namespace qor
