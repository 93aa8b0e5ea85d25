// Composing the supplement texts of a posting.
#include "server/SvrSupplements.h"

#include "core/ValueTests.h"
#include "layers/CommMainClass.h"
#include "server/SqlParamList.h"

namespace qor {

namespace {

constexpr qint32 ParamText = 5;

// Reads the ISUP row for this interface, posting type and field, with the lowest ISUP_ID first.
// The row's existence is reported through found, apart from the text, so a row that composes to an
// empty text still counts and keeps GetIsup from falling back.
QString compose(const SvrLookupContext &ctx, const ActionValue &rec, const char *field, const QString &postType,
                bool &found)
{
    const Variant params = AddSqlParam(QStringLiteral("PostType"), Variant(postType), ParamText);
    found = ctx.comm.Query(QStringLiteral("SELECT * From ISUP WHERE (ISUP.ISUP_ICFG_ID = %1) AND (ISUP.ISUP_TYPE = "
                                          ":PostType) AND (ISUP.ISUP_FIELD = '%2') ORDER BY ISUP_ID")
                               .arg(ctx.qorNum)
                               .arg(QLatin1String(field)),
                           SetQuery, 0, params)
            && HasValue(ctx.comm.ReadField(Variant(QStringLiteral("ISUP_ID"))));
    if (!found)
        return QString();
    QString text;
    for (int n = 0; n < 5; ++n) {
        // The prefix goes in before the attribute is looked at, so it stays in the text even when
        // the attribute is unnamed or has no value. This lets a row carry fixed text alone.
        text += ctx.comm.ReadField(Variant(QStringLiteral("ISUP_PREF_%1").arg(n))).toString();
        const QString name = ctx.comm.ReadField(Variant(QStringLiteral("ISUP_ATTR_%1").arg(n))).toString().trimmed();
        if (name.isEmpty())
            continue;
        // This name is no attribute of the posting but a request for its Duration with colons.
        if (name == QLatin1String("Formatted_Duration")) {
            text += SvrSupplements::FormattedDuration(PostAttr(rec, QStringLiteral("Duration")).toString());
        } else {
            const Variant value = PostAttr(rec, name);
            if (HasValue(value))
                text += value.toString();
        }
    }
    return text;
}

} // namespace

QString SvrSupplements::FormattedDuration(const QString &duration)
{
    // Without this return an empty duration would come out as "::". Otherwise "013045" gives
    // "01:30:45".
    if (duration.isEmpty())
        return QString();
    return duration.mid(0, 2) + u':' + duration.mid(2, 2) + u':' + duration.right(2);
}

void SvrSupplements::GetIsup(const SvrLookupContext &ctx, const ActionValue &rec, SvrPostSplit &split)
{
    const QString postType = split.SplitPostType.toString();
    const Variant dialled = PostAttr(rec, QStringLiteral("DialedDigits"));
    bool found = false;
    // A text that is already set wins, and its ISUP row is then not even queried.
    if (!HasValue(split.SupplementTel)) {
        const QString text = compose(ctx, rec, "TEL", postType, found);
        split.SupplementTel = found ? Variant(text) : dialled;
    }
    if (!HasValue(split.SupplementDef)) {
        const QString text = compose(ctx, rec, "SUP", postType, found);
        if (found) {
            split.SupplementDef = Variant(text);
        } else {
            // With no SUP row the comment is the posting's clear text, and the dialled digits
            // where that is empty too.
            const Variant clearText = PostAttr(rec, QStringLiteral("ClearText"));
            split.SupplementDef = HasValue(clearText) ? clearText : dialled;
        }
    }
}

} // namespace qor
