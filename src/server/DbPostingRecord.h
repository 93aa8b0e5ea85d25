// One posting with its posting lines as the posting handler hands it to the
// database transport: the per-line fields are lists indexed by line (their
// bounds are the caller's), the others single values; AnswerStat, PostId and
// VoucherBalance are written back.
#pragma once

#include "core/Variant.h"

namespace qor {

struct DbPostingRecord
{
    Variant TotalAmount = Variant::array({});
    Variant ZdcoId = Variant::array({});
    Variant PsacId = Variant::array({});
    Variant CoversLine = Variant::array({});
    Variant DestId;
    Variant DestType;
    Variant VoucherBalance;
    Variant Cashier;
    Variant DateTime;
    Variant Article;
    Variant SupplementTel;
    Variant SupplementDef;
    Variant AnswerStat;
    Variant PostId;
    Variant PostType;
};

} // namespace qor
