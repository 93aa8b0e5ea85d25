#include "controller/RootAttrValues.h"
#include "controller/RouteValues.h"
#include "xml/XmlDocClass.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace Qt::StringLiterals;

namespace {

// One pass over the root reads every attribute as the search of each one
// by its name does: a value, an empty value and a missing one, names that
// only start alike, coded characters, and a child element's attributes
// that are not the root's.
TEST(RootAttrValues, ReadsAsTheSearchByName)
{
    const QString docs[] = {
        u"<Rec WSNum=\"8\" PathId=\"2\" PathIdX=\"9\" ExtNum=\"\" Info=\"a&amp;b &#228; &#x1;\"><Item PathId=\"7\" RoomNum=\"5\"/></Rec>"_s,
        u"<Rec PathIdX=\"9\" RoomNum=\"101\"/>"_s,
        u"<Rec/>"_s,
    };
    const QLatin1StringView names[] = {"WSNum"_L1, "PathId"_L1, "PathIdX"_L1, "ExtNum"_L1, "Info"_L1, "RoomNum"_L1,
                                       "Path"_L1};
    for (const QString &text : docs) {
        SCOPED_TRACE(text.toStdString());
        XmlDocClass doc;
        doc.Init(u"N"_s, true);
        doc.LoadXml(text);
        ASSERT_TRUE(doc.SelectItemList(u"//*"_s));
        doc.SelectLastItem();
        const RootAttrValues attrs(doc, {"WSNum"_L1, "PathId"_L1, "PathIdX"_L1, "ExtNum"_L1, "Info"_L1, "RoomNum"_L1,
                                         "Path"_L1});
        // The root is the current item afterwards, as after RootAttrText.
        EXPECT_EQ(doc.GetElementName(), u"Rec"_s);
        for (QLatin1StringView name : names) {
            SCOPED_TRACE(std::string(name.data(), std::size_t(name.size())));
            EXPECT_EQ(attrs.text(name), RootAttrText(doc, QString(name)));
            EXPECT_EQ(attrs.has(name), !doc.GetAttrNameVal(QString(name)).isNull());
        }
        EXPECT_EQ(attrs.text("NotAsked"_L1), QString());
        EXPECT_FALSE(attrs.has("NotAsked"_L1));
    }
}

// The name taken from the configuration is read beside the fixed ones, also
// when it is one of them.
TEST(RootAttrValues, ReadsTheConfiguredNameToo)
{
    XmlDocClass doc;
    doc.Init(u"N"_s, true);
    doc.LoadXml(u"<Rec PathId=\"2\" ResNum=\"44\"/>"_s);
    const struct
    {
        QString extra;
        QString expected;
    } cases[] = {
        {u"ResNum"_s, u"44"_s},
        {u"PathId"_s, u"2"_s},
        {u"Missing"_s, QString()},
        {QString(), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.extra.toStdString());
        const RootAttrValues attrs(doc, {"PathId"_L1}, c.extra);
        EXPECT_EQ(attrs.extraText(), c.expected);
        EXPECT_EQ(attrs.text("PathId"_L1), u"2"_s);
    }
}

} // namespace
