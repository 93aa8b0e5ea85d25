// Path-id prefixes of a PMS object that shares its device objects with
// other PMS objects.
#include "ControllerRig.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

class PathIdTest : public ControllerTest
{
protected:
    void makePms(const QString &pathIds, int pmsNum = 2)
    {
        extraCol = {{QStringLiteral("PmsPathId"), Variant(pathIds)}};
        ASSERT_TRUE(make(QStringLiteral("PMS1")));
        form->PropertyCol().set(QStringLiteral("PmsNum"), Variant(pmsNum));
    }
    // A posting list with one item, both holding the guest number.
    XmlDocClass &postList(const QString &guestNum, const QString &itemGuestNum)
    {
        XmlDocClass &doc = driver().in;
        Variant requestType;
        EXPECT_TRUE(CreateActionXml(QStringLiteral("PostListSchema_O"), doc, false, requestType));
        doc.SelectRootElement();
        doc.SetAttrNameVal(QStringLiteral("GuestNum"), Variant(guestNum));
        EXPECT_TRUE(doc.SelectItemList(QStringLiteral("/PostList/PostListItem")));
        doc.SetAttrNameVal(QStringLiteral("GuestNum"), Variant(itemGuestNum));
        doc.SelectRootElement();
        return doc;
    }
    // A cancel request, whose root declares GuestNum and PathId.
    XmlDocClass &cancel(const QString &guestNum)
    {
        XmlDocClass &doc = driver().in;
        Variant requestType;
        EXPECT_TRUE(CreateActionXml(QStringLiteral("CancelRequestSchema_O"), doc, false, requestType));
        doc.SelectRootElement();
        doc.SetAttrNameVal(QStringLiteral("GuestNum"), Variant(guestNum));
        return doc;
    }
    QString itemGuestNum(XmlDocClass &doc)
    {
        EXPECT_TRUE(doc.SelectItemList(QStringLiteral("/PostList/PostListItem")));
        const QString v = doc.GetAttrNameVal(QStringLiteral("GuestNum")).toString();
        doc.SelectRootElement();
        return v;
    }
};

TEST_F(PathIdTest, APmsObjectPrefixesAndStripsItsIdentifiers)
{
    makePms(QStringLiteral("2"));
    ASSERT_TRUE(form->UsesPathIdPrefix());
    {
        // Items of a list whose root does not declare the attribute.
        XmlDocClass &list = postList(QStringLiteral("9"), QStringLiteral("4712"));
        form->AddPathIdPrefix(list);
        EXPECT_EQ(list.GetAttrNameVal(QStringLiteral("GuestNum")).toString(), u"9");
        EXPECT_EQ(itemGuestNum(list), u"24712");
        form->RemovePathIdPrefix(list);
        EXPECT_EQ(itemGuestNum(list), u"4712");
    }
    XmlDocClass &doc = cancel(QStringLiteral("4711"));
    form->AddPathIdPrefix(doc);
    EXPECT_EQ(doc.GetAttrNameVal(QStringLiteral("GuestNum")).toString(), u"24711");
    form->RemovePathIdPrefix(doc);
    EXPECT_EQ(doc.GetAttrNameVal(QStringLiteral("GuestNum")).toString(), u"4711");
    // A value without the leading path id stays in strip mode.
    form->RemovePathIdPrefix(doc);
    EXPECT_EQ(doc.GetAttrNameVal(QStringLiteral("GuestNum")).toString(), u"4711");
}

// A record handed over as the other side's document is stripped of the
// prefix in a copy of its own: the driver gets the stripped text, and the
// document the other objects of that side get next keeps its prefix.
TEST_F(PathIdTest, AHandedDocumentIsStrippedInACopy)
{
    makePms(QStringLiteral("2"));
    bringAlive();
    // No masked form to write: only the prefix keeps the record from being
    // read in place.
    form->PropertyCol().set(QStringLiteral("MonMask"), Variant(0));
    driver().sent.clear();
    XmlDocClass &doc = cancel(QStringLiteral("24711"));
    // The request goes to this PMS object's driver, whose schemas it names.
    ASSERT_EQ(driver().out.AddSchemaCache(doc.GetSchemaNameXml(doc.SchemaName())), 0);
    doc.SetSchemaCache(driver().out.SchemaCache());
    const QString before = doc.Xml(false, true);
    form->Send(doc, 0);
    loop.pump(100);
    for (const ErrorSeen &e : errors)
        ADD_FAILURE() << e.descr.toStdString();
    ASSERT_EQ(driver().sent.size(), 1u);
    EXPECT_EQ(AttrOf(driver().sent[0], QStringLiteral("GuestNum")), u"4711");
    EXPECT_EQ(doc.Xml(false, true), before);
}

TEST_F(PathIdTest, EmptyIdentifiersAndLinkRecordsStayAsTheyAre)
{
    makePms(QStringLiteral("2"));
    XmlDocClass &doc = cancel(QString());
    form->AddPathIdPrefix(doc);
    EXPECT_TRUE(doc.GetAttrNameVal(QStringLiteral("GuestNum")).toString().isEmpty());

    XmlDocClass link;
    link.Init(QStringLiteral("N"), true);
    link.LoadXml(QStringLiteral("<LinkAlive GuestNum=\"7\"/>"));
    form->AddPathIdPrefix(link);
    link.SelectRootElement();
    EXPECT_EQ(link.GetAttrNameVal(QStringLiteral("GuestNum")).toString(), u"7");
}

TEST_F(PathIdTest, NoPrefixWithSeveralPathIdsOrASinglePms)
{
    const std::pair<const char *, int> cases[] = {{"1|2", 2}, {"2", 1}};
    for (const auto &[ids, pmsNum] : cases) {
        SCOPED_TRACE(ids);
        makePms(QString::fromLatin1(ids), pmsNum);
        EXPECT_FALSE(form->UsesPathIdPrefix());
        XmlDocClass &doc = cancel(QStringLiteral("4711"));
        form->AddPathIdPrefix(doc);
        EXPECT_EQ(doc.GetAttrNameVal(QStringLiteral("GuestNum")).toString(), u"4711");
    }
}

TEST_F(PathIdTest, FillModeSetsOnlyEmptyPathIds)
{
    makePms(QStringLiteral("2"));
    XmlDocClass &doc = cancel(QStringLiteral("1"));
    form->SetPathIdAttr(doc, QStringLiteral("PathId"), Variant(QStringLiteral("3")), false, false, false);
    EXPECT_EQ(doc.GetAttrNameVal(QStringLiteral("PathId")).toString(), u"3");
    form->SetPathIdAttr(doc, QStringLiteral("PathId"), Variant(QStringLiteral("4")), false, false, false);
    EXPECT_EQ(doc.GetAttrNameVal(QStringLiteral("PathId")).toString(), u"3");
}

TEST_F(PathIdTest, LengthOfThePathId)
{
    makePms(QStringLiteral("10"));
    EXPECT_EQ(form->GetPathIdLength(), 2);
    makePms(QStringLiteral("10"), 1);
    EXPECT_EQ(form->GetPathIdLength(), 1);
}

} // namespace
