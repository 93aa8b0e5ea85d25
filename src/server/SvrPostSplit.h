// One posting as the posting handler carries it through its lookups: the
// posting lines (line 0 the charge as a whole, further lines its parts) and
// the destination, type, texts and answer of the posting. The lookups fill
// it; the handler books its lines through the database transport.
#pragma once

#include "actions/ActionAttributes.h"
#include "actions/ActionValue.h"
#include "core/Variant.h"
#include "server/DbPostingRecord.h"

#include <QList>

namespace qor {

struct SvrPostSplit
{
    // One entry per line, all of the same length.
    QList<Variant> LineAmount;
    QList<Variant> ZdcoId;
    QList<Variant> PsacId;
    QList<Variant> IdcoMulti;
    QList<qint16> HideMode;

    Variant DestId;
    Variant DestType;
    Variant ExtType;
    Variant AccountType = Variant(qint32(0));
    Variant IdcoPostType;
    Variant DialMask;
    Variant CasInfo;
    Variant PostedSum;
    Variant Cashier;
    Variant IcttId;
    Variant IntSplit;
    Variant GuestVip;
    Variant CallDateTime;
    Variant Article;
    Variant SupplementTel;
    Variant SupplementDef;
    Variant SplitAnswerStat;
    Variant PostId;
    Variant SplitPostType;

    qsizetype lineCount() const { return LineAmount.size(); }
    void addLine(const Variant &amount, const Variant &zdcoId = Variant(), const Variant &psacId = Variant(),
                 qint16 hideMode = 0)
    {
        LineAmount.append(amount);
        ZdcoId.append(zdcoId);
        PsacId.append(psacId);
        IdcoMulti.append(Variant());
        HideMode.append(hideMode);
    }

    // The record the database transport books line by line.
    DbPostingRecord toDb() const
    {
        DbPostingRecord db;
        db.TotalAmount = Variant::array(LineAmount);
        db.ZdcoId = Variant::array(ZdcoId);
        db.PsacId = Variant::array(PsacId);
        db.CoversLine = Variant::array(QList<Variant>(LineAmount.size()));
        db.DestId = DestId;
        db.DestType = DestType;
        db.Cashier = Cashier;
        db.DateTime = CallDateTime;
        db.Article = Article;
        db.SupplementTel = SupplementTel;
        db.SupplementDef = SupplementDef;
        db.PostType = SplitPostType;
        return db;
    }
};

// Attribute access by name on a posting record.
inline Variant PostAttr(const ActionValue &rec, const QString &name)
{
    return GetActionAttr(rec, Variant(name));
}

inline void SetPostAttr(ActionValue &rec, const QString &name, const Variant &value)
{
    Variant copy = value;
    SetActionAttr(rec, Variant(name), copy);
}

} // namespace qor
