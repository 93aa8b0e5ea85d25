// The posting inquiry of devices (PostInquiry): which guests or accounts a
// search text, card data or payment method finds, answered as a PostList of
// items (or a PostAnswer with a status), and the post-list memory that
// serves further pages of a long list and the postings that name an item
// by its number.
#pragma once

#include "actions/ActionValue.h"
#include "server/SvrLookupContext.h"
#include "server/SvrPostSplit.h"

#include <QDeadlineTimer>
#include <QList>

#include <functional>

namespace qor {

class XmlDocClass;

// One list answered to one origin (a workstation, sales outlet or user).
struct PostListSlot
{
    QString OriginKey;
    qint32 NextItem = 0;
    qint32 PageFirstItem = 0;
    ActionValue PostList;
    QList<ActionValue> Items;
    QList<std::pair<Variant, Variant>> ItemDest; // DestId, DestType
    Variant PostInformation;
    qint32 RequestType = 0;
    Variant AcctType = Variant(qint32(0));
    Variant IdcoPostType;
    QDeadlineTimer PageDeadline;
    quint64 LastUse = 0;
};

class SvrPostInquiry
{
public:
    using ContextSource = std::function<SvrLookupContext()>;
    using AnswerSink = std::function<void(ActionValue &answer)>;

    // published: the schema set PostListSchema_O is looked up in; inSchemas
    // the one PostInquirySchema_I is.
    SvrPostInquiry(ContextSource context, AnswerSink answer, XmlDocClass *published = nullptr,
                   XmlDocClass *inSchemas = nullptr);

    // Searches and answers the device; a re-run fills slot 0 and answers
    // nothing. True when a list was found.
    bool PostInquiry_I(ActionValue &rec, bool rerun = false);
    // The destination of a posting that names an item of a post list.
    bool GetPostListDest(const SvrLookupContext &ctx, ActionValue &rec, SvrPostSplit &split, ActionValue &answer);

    const QList<PostListSlot> &postLists() const { return m_slots; }
    // The most origins whose lists are kept; a new origin beyond it takes
    // the slot used longest ago.
    static constexpr qsizetype MaxSlots = 128;
    static constexpr qsizetype MaxItems = 50;

private:
    bool published(const char *attribute) const;
    void fillPostListItem(const SvrLookupContext &ctx, PostListSlot &slot, ActionValue &item, qint32 requestType);
    void completePostList(const SvrLookupContext &ctx, PostListSlot &slot, bool ar, qint32 requestType);
    qsizetype slotFor(const QString &origin, bool rerun);

    ContextSource m_context;
    AnswerSink m_answer;
    XmlDocClass *m_published = nullptr;
    XmlDocClass *m_inSchemas = nullptr;
    QList<PostListSlot> m_slots;
    quint64 m_uses = 0;
};

} // namespace qor
