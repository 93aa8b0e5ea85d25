// A small stage for the editor tests: a configuration in a temporary folder
// with a general node, a device object with a driver option node and a
// global database connection, its items declared as the definitions do, a
// headless store host and a prompt that answers from a script.
#pragma once

#include "app/LinkClasses.h"
#include "configeditor/ConfEditorModel.h"
#include "core/ConfStoreHost.h"
#include "core/UserPrompt.h"
#include "definitions/FktLogoBuilders.h"
#include "definitions/FktLogoCatalogue.h"
#include "xml/XmlConfigModule.h"
#include "xml/XmlDocClass.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qortest {

class ScriptedPrompt : public qor::UserPrompt
{
public:
    int messageBox(const QString &text, int style, const QString &title) override
    {
        Q_UNUSED(style);
        Q_UNUSED(title);
        shown.append(text);
        return answers.isEmpty() ? Cancel : answers.takeFirst();
    }
    QList<int> answers;
    QStringList shown;
};

inline const QString &EditorTestXml()
{
    static const QString xml = QStringLiteral(
        "<QOR5><GENERAL ConfAllowed=\"Y\"><GlobalDbsConnect1 Pwd=\"\" Dsn=\"Y6\"/></GENERAL>"
        "<QOR1 ObjCaption=\"\"><PARSE FktLogo=\"KOV\"><KOV KOV_Rooms=\"10\" KOV_Mode=\"A\"/></PARSE><MON/>"
        "<Odd/></QOR1><PMS1/></QOR5>");
    return xml;
}

class EditorTest : public ::testing::Test
{
protected:
    // The catalogue and the drivers, as the program has them, made once.
    static void RegisterProgramDrivers()
    {
        static const bool built = [] {
            if (!qor::FktLogoListExists())
                qor::InitFktLogoList();
            qor::RegisterLinkClasses();
            return true;
        }();
        (void)built;
    }
    // A file of the given text in the test's folder.
    QString writeFile(const QString &name, const QString &text)
    {
        const QString path = dir.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
        return path;
    }
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previousHost = qor::ConfStoreHost::install(&host);
        previousPrompt = qor::UserPrompt::install(&prompt);
        confFile = dir.filePath(QStringLiteral("Qor5Config.Xml"));
        host.setConfigXmlName(false, confFile);
        qor::SetConfFileName(confFile);
        load(EditorTestXml());
    }
    void TearDown() override
    {
        qor::UserPrompt::install(previousPrompt);
        qor::ConfStoreHost::install(previousHost);
    }

    // Loads the text and declares its items as the definitions would.
    void load(const QString &xml)
    {
        qor::GetConfDoc().LoadXml(xml);
        declareAll();
        qor::SetConfChanged(false);
    }
    void declareAll()
    {
        using namespace qor;
        ConfDeclarer d(DeclarePolicy::Editor);
        QString e;
        const QList<Variant> folder{Variant(QStringLiteral("FolderClosed")), Variant(QStringLiteral("FolderOpen"))};
        d.AddConfNode(folder, QStringLiteral("General"), QStringLiteral("./QOR5/GENERAL"), ConfFolder, e, QString(),
                      QString(), Variant(), Variant(), false);
        d.AddConfNode({Variant(QStringLiteral("N")), Variant(QStringLiteral("Y"))}, QStringLiteral("ConfAllowed"),
                      QStringLiteral("./QOR5/GENERAL"), ConfSheetStd, e, QStringLiteral("May the items be changed"),
                      QStringLiteral("Y"), Variant(), Variant(), true);
        d.AddConfNode(folder, QStringLiteral("Database 1"), QStringLiteral("./QOR5/GENERAL/GlobalDbsConnect1"),
                      ConfFolder, e, QString(), QString(), Variant(), Variant(), false);
        d.AddConfNode({Variant(QString())}, QStringLiteral("Pwd"), QStringLiteral("./QOR5/GENERAL/GlobalDbsConnect1"),
                      ConfSheetStd, e, QStringLiteral("Password"), QString(), Variant(), Variant(), false,
                      ConfValueKind::Secret);
        d.AddConfNode({Variant(QStringLiteral("Y6"))}, QStringLiteral("Dsn"),
                      QStringLiteral("./QOR5/GENERAL/GlobalDbsConnect1"), ConfSheetStd, e, QString(),
                      QStringLiteral("Y6"), Variant(), Variant(), false);
        d.AddConfNode(folder, QStringLiteral("Device 1"), QStringLiteral("./QOR5/QOR1"), ConfFolder, e, QString(),
                      QString(), Variant(), Variant(), false);
        d.AddConfNode({Variant(QString())}, QStringLiteral("ObjCaption"), QStringLiteral("./QOR5/QOR1"),
                      ConfSheetStd, e, QString(), QString(), Variant(), Variant(), false);
        d.AddConfNode(folder, QStringLiteral("Driver"), QStringLiteral("./QOR5/QOR1/PARSE"), ConfFolder, e,
                      QString(), QString(), Variant(), Variant(), false);
        d.AddConfNode({Variant(QStringLiteral("KOV"))}, QStringLiteral("FktLogo"), QStringLiteral("./QOR5/QOR1/PARSE"),
                      ConfSheetMain | ConfSheetInit, e, QString(), QStringLiteral("KOV"), Variant(), Variant(), false);
        d.AddConfNode(folder, QStringLiteral("Kova options"), QStringLiteral("./QOR5/QOR1/PARSE/KOV"), ConfFolder, e,
                      QString(), QString(), Variant(), Variant(), false);
        d.AddConfNode({Variant(10), Variant(20)}, QStringLiteral("KOV_Rooms"), QStringLiteral("./QOR5/QOR1/PARSE/KOV"),
                      ConfSheetStd, e, QStringLiteral("The KOV_Rooms count"), 10, 1, 999, false);
        d.AddConfNode({Variant(QStringLiteral("A")), Variant(QStringLiteral("B"))}, QStringLiteral("KOV_Mode"),
                      QStringLiteral("./QOR5/QOR1/PARSE/KOV"), ConfSheetStd, e, QString(), QStringLiteral("A"),
                      Variant(), Variant(), true);
        d.AddConfNode(folder, QStringLiteral("Monitor"), QStringLiteral("./QOR5/QOR1/MON"), ConfFolder, e, QString(),
                      QString(), Variant(), Variant(), false);
        d.AddConfNode(folder, QStringLiteral("PMS 1"), QStringLiteral("./QOR5/PMS1"), ConfFolder, e, QString(),
                      QString(), Variant(), Variant(), false);
    }

    QString attr(const QString &path, const QString &name) { return qor::ReadConf(path, name, true); }

    QTemporaryDir dir;
    QString confFile;
    qor::HeadlessConfStoreHost host;
    ScriptedPrompt prompt;
    qor::ConfStoreHost *previousHost = nullptr;
    qor::UserPrompt *previousPrompt = nullptr;
    qor::HeadlessEditorHost editorHost;
};

} // namespace qortest
