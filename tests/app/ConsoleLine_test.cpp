// The console's lines: the monitor's short type names, the state names, the
// detail level followed as the monitor's box follows it, and schemas and
// documents of several lines kept to one line below the highest level.
#include "app/ConsoleLine.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

const QString kSchema
    = QStringLiteral("<Schema name=\"GuestInSchema_O\" xmlns=\"urn:schemas-microsoft-com:xml-data\">\r\n"
                     "\t<ElementType name=\"GuestIn\" model=\"closed\">\r\n"
                     "\t</ElementType>\r\n</Schema>");

TEST(ConsoleLine, TypesGoByTheMonitorsShortNames)
{
    const std::pair<qint32, const char *> names[] = {
        {MonErr, "Error"},       {MonErrMsg, "Error"},    {MonMessLvl3, "MessLvl3"}, {MonRecSend, "->"},
        {MonRecReceived, "<-"},  {MonXmlSend, "=>"},      {MonXmlReceived, "<="},    {MonDbAction, "DbAction"},
        {MonCommState, "Comm:"}, {MonLinkState, "Link:"}, {MonStateSaveTime, "20"},
    };
    for (const auto &[type, name] : names)
        EXPECT_EQ(ConsoleLine::TypeName(type), QLatin1String(name)) << type;
}

TEST(ConsoleLine, TextFollowsTheDetailLevel)
{
    struct Case
    {
        qint32 type;
        QString value;
        qint32 detail;
        QString shown; // null: no line
    };
    const QString guestIn = QStringLiteral("<GuestIn RoomNum=\"101\"/>");
    const QString list = QStringLiteral("<PostList WSNum=\"1\">\r\n\t<PostListItem Num=\"2\"/>\r\n</PostList>");
    const Case cases[] = {
        {MonLinkState, QStringLiteral("-7"), 3, QStringLiteral("CommOn (-7)")},
        {MonLinkState, QStringLiteral("0"), 1, QStringLiteral("Alive (0)")},
        {MonCommState, QStringLiteral("-2"), 3, QStringLiteral("Off (-2)")},
        {MonLinkState, QStringLiteral("0"), 0, QString()},
        {MonRefNum, QStringLiteral("1"), 3, QString()},
        {MonRefNum, QStringLiteral("1"), 4, QStringLiteral("1")},
        {MonStateSaveTime, QStringLiteral("0.5"), 4, QString()},
        {MonMessLvl3, QStringLiteral("ChangeLinkState:Alive"), 3, QStringLiteral("ChangeLinkState:Alive")},
        {MonMessLvl3, QStringLiteral("ChangeLinkState:Alive"), 2, QString()},
        {MonDbAction, QStringLiteral("SELECT 1"), 3, QString()},
        {MonDbAction, QStringLiteral("SELECT 1"), 4, QStringLiteral("SELECT 1")},
        {MonRecReceived, guestIn, 1, guestIn},
        {MonXmlSend, guestIn, 2, QString()},
        // An error of several lines is one line.
        {MonErrMsg, QStringLiteral("-Code: 105 (Parse_ItemNotFound) \r\n-Source: QOR5Form/Received\r\n"), 1,
         QStringLiteral("-Code: 105 (Parse_ItemNotFound) -Source: QOR5Form/Received")},
        {MonRecReceived, QStringLiteral("PS|RN101|\rPA|RN102|\r"), 3, QStringLiteral("PS|RN101| PA|RN102|")},
        // A schema is its name and size once, in full only at the highest
        // level.
        {MonRecSend, kSchema, 3,
         QStringLiteral("Schema GuestInSchema_O (") + QString::number(kSchema.size()) + QStringLiteral(" characters)")},
        {MonRecSend, kSchema, 4, kSchema},
        {MonRecReceived, list, 3, QStringLiteral("<PostList WSNum=\"1\"><PostListItem Num=\"2\"/></PostList>")},
        {MonRecReceived, list, 4, list},
    };
    for (const Case &c : cases) {
        ConsoleLine console;
        const QString shown = console.Text(c.type, Variant(c.value), c.detail);
        EXPECT_EQ(shown.isNull(), c.shown.isNull()) << c.type << " " << c.detail << " " << shown.toStdString();
        EXPECT_EQ(shown, c.shown) << c.type << " " << c.detail;
    }
}

TEST(ConsoleLine, ASchemaIsNamedOnceForItsRecordAndItsDocument)
{
    ConsoleLine console;
    const QString named = QStringLiteral("Schema GuestInSchema_O (") + QString::number(kSchema.size())
                          + QStringLiteral(" characters)");
    // The record, then its copy as a document: one line.
    EXPECT_EQ(console.Text(MonRecSend, Variant(kSchema), 3), named);
    EXPECT_TRUE(console.Text(MonXmlReceived, Variant(kSchema), 3).isNull());
    // A line the console does not show between them changes nothing.
    EXPECT_TRUE(console.Text(MonRefNum, Variant(QStringLiteral("1")), 3).isNull());
    EXPECT_TRUE(console.Text(MonXmlReceived, Variant(kSchema), 3).isNull());
    // After another line the same schema is named again; a link that shows
    // a schema only as a document gets its line too.
    EXPECT_FALSE(console.Text(MonMessLvl3, Variant(QStringLiteral("x")), 3).isNull());
    EXPECT_EQ(console.Text(MonXmlSend, Variant(kSchema), 3), named);
}

TEST(ConsoleLine, ALineHasTheStampTheObjectTheTypeAndTheText)
{
    const QDateTime at(QDate(2026, 12, 27), QTime(9, 5, 7, 42));
    EXPECT_EQ(ConsoleLine::Line(at, QStringLiteral("PMS1"), MonLinkState, QStringLiteral("Alive (0)")),
              QStringLiteral("2026-12-27 09:05:07.042 [PMS1] Link: Alive (0)"));
    EXPECT_EQ(ConsoleLine::Line(at, QStringLiteral("QOR5MDI"), QStringLiteral("Program ended")),
              QStringLiteral("2026-12-27 09:05:07.042 [QOR5MDI] Program ended"));
}

} // namespace
