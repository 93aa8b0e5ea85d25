// The editor on one of the program's own example configurations, declared
// by the program's own definitions: a driver option is edited in place,
// applied and saved over the configuration file, and Undo gives back what
// was not applied.
#include "EditorTestKit.h"

#include "app/LinkClasses.h"
#include "controller/ControllerLayers.h"
#include "core/CollectionRoutines.h"
#include "core/ObjPropertyCol.h"
#include "definitions/GeneralDefinitions.h"
#include "layers/CommMainClass.h"
#include "layers/ParseMainClass.h"
#include "layers/ProtMainClass.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace qor;
using namespace qortest;

namespace {

class EditorOnExample : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        static const bool registered = [] {
            RegisterLinkClasses();
            return true;
        }();
        (void)registered;
        QFile::remove(confFile);
        ASSERT_TRUE(QFile::copy(QStringLiteral(QOR_SOURCE_DIR "/examples/kova-csb/Qor5Config.Xml"), confFile));
        QFile::setPermissions(confFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ASSERT_TRUE(OpenConf(confFile));
        // What the program declares, with the definitions the editor shows.
        ConfDeclarer declarer(DeclarePolicy::Editor);
        declarer.Init();
        DefGeneralObject(declarer, false);
        for (const QString &name : {QStringLiteral("QOR1"), QStringLiteral("PMS1")}) {
            ObjPropertyCol col;
            SetColItem(col, Variant(name), QStringLiteral("ObjName"));
            QString errDesc;
            DefinitionLayers &layers = DefinitionLayers::instance();
            layers.DeclareObject(col, errDesc, false);
            layers.DeclareMonitor(col, errDesc, false);
            layers.CreateParse(col, errDesc, false);
            layers.CreateProt(col, errDesc, false);
            layers.CreateComm(col, errDesc, false);
        }
        SaveConf(confFile);
        ASSERT_TRUE(model.Init());
    }
    ConfEditorModel model{&editorHost};
};

TEST_F(EditorOnExample, EditsADriverOptionAppliesAndSavesOverTheFile)
{
    const QString options = GetParsePath(QStringLiteral("QOR1")) + QStringLiteral("/CSB");
    model.OpenConfNode(options, true, 0, false);
    ASSERT_EQ(model.selectedNode()->key, QStringLiteral("CSB"));
    ASSERT_FALSE(model.rows().empty());
    // The first option outside the initial and main sheets that offers
    // another value (so applying restarts nothing).
    int index = -1;
    QString newValue;
    for (size_t i = 0; i < model.rows().size() && index < 0; ++i) {
        const ConfItemRow &row = model.rows()[i];
        if ((row.image != QStringLiteral("SheetSpec") && row.image != QStringLiteral("SheetStd"))
            || !model.EditItem(int(i)))
            continue;
        for (const QString &value : model.editorValues()) {
            if (value != row.text) {
                index = int(i);
                newValue = value;
                break;
            }
        }
        model.CancelValue();
    }
    ASSERT_GE(index, 0) << "no option with a choice";
    const QString key = model.rows()[size_t(index)].key;
    const QString oldValue = attr(options, key);

    ASSERT_TRUE(model.EditItem(index));
    model.setEditorText(newValue);
    model.CommitValue();
    model.Undo();
    EXPECT_EQ(model.rows()[size_t(model.rowIndex(key))].text, oldValue);

    ASSERT_TRUE(model.EditItem(model.rowIndex(key)));
    model.setEditorText(newValue);
    model.CommitValue();
    ASSERT_TRUE(model.StoreItemValues(1));
    EXPECT_EQ(attr(options, key), newValue);

    host.setSaveFileAnswer(confFile);
    ASSERT_TRUE(model.Save());
    QFile file(confFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(key + QStringLiteral("=\"") + newValue + QLatin1Char('"'))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("CONFIG")));
    EXPECT_TRUE(text.trimmed().endsWith(QStringLiteral("</QOR5>")));
    // Written whole through a file renamed over the old one: its rights
    // stay, and nothing is left beside it.
    EXPECT_EQ(QFileInfo(confFile).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
    QStringList left = QDir(dir.path()).entryList(QDir::Files);
    left.removeAll(QFileInfo(GetTmpConfFile()).fileName());
    EXPECT_EQ(left, QStringList({QStringLiteral("Qor5Config.Xml")}));
    QFile::remove(GetTmpConfFile());
}

} // namespace
