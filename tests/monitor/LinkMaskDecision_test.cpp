// The per-link masking decision gives what the collection's settings give
// now, also after they changed under it.
#include "monitor/LinkMaskDecision.h"

#include "core/ObjPropertyCol.h"
#include "monitor/Masking.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

// The line types on which the cached and the direct decision are compared.
const qint32 AllLineTypes[] = {MonRecSend,  MonRecSendRepeat, MonRecReceived, MonRecReceivedRepeat,
                               MonXmlSend,  MonXmlReceived,   MonMessLvl1,    MonDbAction};

// Uses IsMaskNeeded as the reference, so no expected values have to be listed for each state and
// line type.
void expectAsCollection(LinkMaskDecision &decision, const ObjPropertyCol &col, const char *when)
{
    for (const qint32 type : AllLineTypes)
        EXPECT_EQ(decision.needed(col, type), IsMaskNeeded(col, type)) << when << ", line type " << type;
}

TEST(LinkMaskDecision, FollowsEveryChangeOfTheSettings)
{
    ObjPropertyCol col;
    // One object serves the whole test. An answer kept from an earlier state would show up at the
    // next comparison.
    LinkMaskDecision decision;
    expectAsCollection(decision, col, "nothing set");
    col.set(QStringLiteral("ObjName"), QStringLiteral("QOR1"));
    col.set(QStringLiteral("MonMask"), Variant(2));
    expectAsCollection(decision, col, "device, outgoing");
    // With ObjName QOR1 and mode 2 the received lines are masked and the sent ones are not.
    EXPECT_TRUE(decision.needed(col, MonRecReceived));
    EXPECT_FALSE(decision.needed(col, MonRecSend));

    // The changes add up: each row sets one key and leaves the rest as the rows before made it. By
    // the PMS1 row, for instance, the mode is still the "3" given as text one row earlier.
    const struct
    {
        const char *key;
        Variant value;
        const char *when;
    } changes[] = {
        {"MonMask", Variant(1), "device, incoming"},
        {"monmask", Variant(0), "mask off, key in other case"},
        {"MonMask", Variant(u"3"), "all, in text form"},
        {"ObjName", Variant(u"PMS1"), "PMS side"},
        {"MonMask", Variant::null(), "a mode that does not read"},
        {"ObjName", Variant(u"XYZ1"), "neither side"},
    };
    for (const auto &change : changes) {
        col.set(QString::fromLatin1(change.key), change.value);
        expectAsCollection(decision, col, change.when);
    }
    col.set(QStringLiteral("MonMask"), Variant(0));
    col.set(QStringLiteral("ObjName"), QStringLiteral("PMS1"));
    EXPECT_FALSE(decision.needed(col, MonRecReceived));
    // Removing the mode is not the same as mode 0: the line above gives false with 0, and without
    // any mode the same line type is masked.
    col.remove(QStringLiteral("MonMask"));
    EXPECT_TRUE(decision.needed(col, MonRecReceived)) << "a removed mode masks again";
    expectAsCollection(decision, col, "mode removed");
}

TEST(LinkMaskDecision, AnotherCollectionIsDecidedForItself)
{
    ObjPropertyCol open;
    open.set(QStringLiteral("ObjName"), QStringLiteral("PMS1"));
    open.set(QStringLiteral("MonMask"), Variant(0));
    ObjPropertyCol masked;
    masked.set(QStringLiteral("ObjName"), QStringLiteral("PMS1"));
    masked.set(QStringLiteral("MonMask"), Variant(3));
    LinkMaskDecision decision;
    EXPECT_FALSE(decision.needed(open, MonRecSend));
    EXPECT_TRUE(decision.needed(masked, MonRecSend));
    // Asking for the first collection again shows that the answer for the second has not replaced
    // it.
    EXPECT_FALSE(decision.needed(open, MonRecSend));

    // A copy holds the same items; changing it leaves the original's
    // decision as it was.
    ObjPropertyCol copy = open;
    EXPECT_FALSE(decision.needed(copy, MonRecSend));
    copy.set(QStringLiteral("MonMask"), Variant(3));
    EXPECT_TRUE(decision.needed(copy, MonRecSend));
    EXPECT_FALSE(decision.needed(open, MonRecSend));
}

TEST(ObjPropertyCol, RevisionChangesWithEverySetAndRemove)
{
    ObjPropertyCol col;
    ObjPropertyCol other;
    // Two collections that are both empty already differ, so a revision also tells one collection
    // from another.
    EXPECT_NE(col.revision(), other.revision());
    quint64 last = col.revision();
    col.set(QStringLiteral("A"), Variant(1));
    EXPECT_NE(col.revision(), last);
    last = col.revision();
    // The key in the other case meets the same item. The revision moves even though the value
    // stays equal.
    col.set(QStringLiteral("a"), Variant(1)); // the same value again
    EXPECT_NE(col.revision(), last);
    last = col.revision();
    EXPECT_FALSE(col.remove(QStringLiteral("missing")));
    EXPECT_EQ(col.revision(), last) << "nothing removed, nothing changed";
    EXPECT_TRUE(col.remove(QStringLiteral("A")));
    EXPECT_NE(col.revision(), last);
    other.set(QStringLiteral("A"), Variant(1));
    // Equal contents set in another collection still give a revision of its own.
    EXPECT_NE(other.revision(), col.revision());
}

} // namespace
