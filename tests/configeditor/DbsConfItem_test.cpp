// The DbsConfig item of a global database connection opens the database
// configuration editor at the view it names, and the view that editor shows
// when it closes comes back into the item and its node.
#include "EditorTestKit.h"

using namespace qor;
using namespace qortest;

namespace {

const QString Conn = QStringLiteral("./QOR5/GENERAL/GlobalDbsConnect1");

class DbsConfItemTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        ConfDeclarer d(DeclarePolicy::Editor);
        QString e;
        d.AddConfNode({Variant(QStringLiteral("ICFG(0)"))}, QStringLiteral("DbsConfig"), Conn,
                      ConfSheetDbs | ConfSheetInit, e, QString(), QStringLiteral("ICFG(0)"), Variant(), Variant(),
                      true);
        SetConfChanged(false);
        ASSERT_TRUE(model.Init());
    }
    ConfEditorModel model{&editorHost};
};

TEST_F(DbsConfItemTest, OpensTheEditorAndTakesBackItsView)
{
    WriteConf(Conn, QStringLiteral("DbsConfig"), true, QStringLiteral("IRMS(12)"));
    model.OpenConfNode(Conn, true, 0, false);
    const int row = model.rowIndex(QStringLiteral("DbsConfig"));
    ASSERT_GE(row, 0);
    EXPECT_FALSE(model.EditItem(row));
    ASSERT_EQ(editorHost.dbsConfOpened.size(), 1);
    EXPECT_EQ(editorHost.dbsConfOpened.first(), Conn + QStringLiteral("|IRMS(12)"));

    model.ReturnFromDbsConf(QStringLiteral("IDRV(12)"));
    EXPECT_EQ(model.rows()[size_t(row)].text, QStringLiteral("IDRV(12)"));
    EXPECT_TRUE(model.applyEnabled());
    EXPECT_FALSE(model.undoEnabled());
    EXPECT_EQ(attr(Conn, QStringLiteral("DbsConfig")), QStringLiteral("IDRV(12)"));
}

} // namespace
