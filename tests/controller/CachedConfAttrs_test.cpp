#include "controller/CachedConfAttrs.h"
#include "xml/XmlConfigModule.h"
#include "xml/XmlDocClass.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace Qt::StringLiterals;

namespace {

class CachedConfAttrsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        XmlDocClass &doc = GetConfDoc();
        doc.Init(u"N"_s, true);
        doc.LoadXml(u"<QOR5><PMS1 RoomNum101=\"QOR1\" RoomNumX=\"QOR2\"/><PMS2 RoomNum101=\"QOR3\"/></QOR5>"_s);
    }
    const QString pms1 = u"/QOR5/PMS1"_s;
    const QString pms2 = u"/QOR5/PMS2"_s;
};

// Kept texts follow every change of the configuration: a changed value, a
// new attribute, and another node asked for.
TEST_F(CachedConfAttrsTest, FollowsTheConfiguration)
{
    CachedConfAttrs attrs;
    EXPECT_EQ(attrs.text(pms1, u"RoomNum101"_s), u"QOR1"_s);
    EXPECT_EQ(attrs.text(pms1, u"RoomNum102"_s), QString());
    EXPECT_EQ(attrs.text(pms1, u"RoomNumX"_s), u"QOR2"_s);

    WriteConf(pms1, u"RoomNum101"_s, false, u"QOR4"_s);
    WriteConf(pms1, u"RoomNum102"_s, false, u"QOR5"_s);
    EXPECT_EQ(attrs.text(pms1, u"RoomNum101"_s), u"QOR4"_s);
    EXPECT_EQ(attrs.text(pms1, u"RoomNum102"_s), u"QOR5"_s);

    EXPECT_EQ(attrs.text(pms2, u"RoomNum101"_s), u"QOR3"_s);
    EXPECT_EQ(attrs.text(pms2, u"RoomNumX"_s), QString());
    EXPECT_EQ(attrs.text(pms1, u"RoomNumX"_s), u"QOR2"_s);
}

// Names made of ever new record values do not pile up, and what was
// dropped is read again.
TEST_F(CachedConfAttrsTest, ReadsRightAfterManyNewNames)
{
    CachedConfAttrs attrs;
    for (qsizetype i = 0; i < 3 * CachedConfAttrs::MaxKept; ++i)
        EXPECT_EQ(attrs.text(pms1, u"RoomNum"_s + QString::number(1000 + i)), QString());
    EXPECT_EQ(attrs.text(pms1, u"RoomNum101"_s), u"QOR1"_s);
}

} // namespace
