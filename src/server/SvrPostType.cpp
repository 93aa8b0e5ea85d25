// Choosing the posting type of a charge.
#include "server/SvrPostType.h"

#include "core/QorErrorModule.h"
#include "core/ValueTests.h"
#include "layers/CommMainClass.h"
#include "layers/ParseMainClass.h"
#include "server/SvrInterfaceConfig.h"

namespace qor {

namespace {

Variant attr(const ActionValue &rec, const char *name)
{
    return PostAttr(rec, QString::fromLatin1(name));
}

} // namespace

// A false leaves letter and rec as they came, so GetPostType can try one letter after another on
// the same posting. A true may have changed both. An unknown or empty letter falls through to
// false.
bool SvrPostType::CheckPostType(const SvrLookupContext &ctx, QString &letter, ActionValue &rec)
{
    const Variant total = attr(rec, "TotalAmount");
    if (letter == QLatin1String("M")) {
        if (HasValue(attr(rec, "MinibarArticle")))
            return true;
        if (HasValue(total)) {
            letter = QStringLiteral("C");
            return true;
        }
        return false;
    }
    if (letter == QLatin1String("C")) {
        if (!HasValue(total))
            return false;
        if (ctx.config.msIdcoSelect.contains(u'I') && HasValue(attr(rec, "Subtotal0")))
            SetPostAttr(rec, QStringLiteral("TotalAmount"), Variant());
        return true;
    }
    if (letter == QLatin1String("T")) {
        // Pulses that HasNumber rejects still make a T when the total is no usable number either;
        // with a usable total the posting is left to the other letters.
        const Variant pulses = attr(rec, "MeterPulse");
        return HasNumber(pulses) || (HasValue(pulses) && !HasNumber(total));
    }
    if (letter == QLatin1String("E")) {
        const bool who = HasValue(attr(rec, "Track2")) || HasValue(attr(rec, "RoomNum"))
                         || HasValue(attr(rec, "GuestNum")) || HasValue(attr(rec, "DefRef0"));
        return (who && HasValue(attr(rec, "Date")) && HasValue(attr(rec, "Time"))) || HasNumber(attr(rec, "Duration"));
    }
    return false;
}

bool SvrPostType::GetPostType(const SvrLookupContext &ctx, ActionValue &rec, SvrPostSplit &split)
{
    QString configured;
    if (ctx.comm.Query(QStringLiteral("SELECT * From IDRV WHERE IDRV_ICFG_ID = %1").arg(ctx.qorNum)))
        configured = ctx.comm.ReadField(Variant(QStringLiteral("IDRV_POST_TYPE"))).toString().trimmed();
    const QString own = attr(rec, "PostType").toString();
    if (!configured.isEmpty()) {
        // The configured letters come first, then the device's own: with "CT" configured and "M"
        // sent, the tests run C, T, M and the first fit ends the search.
        const QString candidates = configured + own;
        for (const QChar c : candidates) {
            QString letter(c);
            if (CheckPostType(ctx, letter, rec)) {
                // The letter is stored, not c, because the check may have turned M into C.
                split.SplitPostType = Variant(letter);
                return true;
            }
        }
    } else {
        QString letter = own;
        if (CheckPostType(ctx, letter, rec)) {
            split.SplitPostType = Variant(letter);
            return true;
        }
    }
    split.SplitPostType = Variant(QString());
    const QString description
        = QStringLiteral("Receiving invalid postig, PostType=\"%1\" not usable with Posting data").arg(own);
    // There is no break, so the last fitting letter wins: T before C, C before M, M before E. An M
    // that fits by its amount alone is replaced by C, which fits by the same amount.
    for (const char *candidate : {"E", "M", "C", "T"}) {
        QString letter = QString::fromLatin1(candidate);
        if (CheckPostType(ctx, letter, rec))
            split.SplitPostType = Variant(QString::fromLatin1(candidate));
    }
    const QString chosen = split.SplitPostType.toString();
    if (!chosen.isEmpty()) {
        ctx.driver.OnMonDisplay(5, description
                                       + QStringLiteral(". QOR5 set PostType=\"%1\" automatically. Please add "
                                                        "this in IDRV_POST_TYPE.")
                                             .arg(chosen));
        return true;
    }
    split.SplitAnswerStat = Variant(QStringLiteral("UR"));
    ctx.driver.OnError(Parse_InvAttrValue, QStringLiteral("ParseSvrClass/GetPostType"), description,
                       QStringLiteral("Unprocessible Posting"), 0);
    return false;
}

} // namespace qor
