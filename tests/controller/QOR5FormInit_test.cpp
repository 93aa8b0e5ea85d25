// The link controller's initialisation: the object and its layers come up
// in their fixed order with the collection's keys, a failing layer opens the
// editor at its node, and the controller's own settings are read.
#include "monitor/MonLineTags.h"
#include "ControllerRig.h"

#include "core/ControlHost.h"
#include "core/QorErrorModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Brings one QOR5Form up on scripted layers and checks what Init leaves behind: the order in which
// the layers were made, the keys in the collection, the settings read from the configuration and
// the node at which the editor opens after a failure. The fixture's make() runs Init on a given
// configuration and returns its result, while errors raised out of Init pass through it to the
// test. Flags in layers and entries in extraCol have to be set before make(), because Init
// consumes them. The tests then read form, layers.log, host.opened and errors, so a test that
// calls make() repeatedly clears whatever it counts.
class InitTest : public ControllerTest
{
};

TEST_F(InitTest, LayersComeUpInTheFixedOrderWithTheCollectionKeys)
{
    ASSERT_TRUE(make());
    // The definitions' object and monitor steps come before the layers, and the transport is last,
    // when the monitor, driver and framing are already there. The comparison is exact, so a layer
    // created twice fails as well.
    const std::vector<QString> expected{"defobj", "defmon", "monitor", "driver", "framing", "transport"};
    EXPECT_EQ(layers.log, expected);

    ObjPropertyCol &c = form->PropertyCol();
    for (const char *key : {"ObjName", "ObjForm", "QorError", "MonClass", "MonStateBar", "MonBox", "CommonDialog",
                            "ParseClass", "ProtClass", "CommClass", "Qor5FormSendQ"})
        EXPECT_TRUE(c.contains(QString::fromLatin1(key))) << key;
    EXPECT_EQ(c.value(QStringLiteral("ObjForm")).objectValue(), form.get());
    EXPECT_EQ(c.value(QStringLiteral("ParseClass")).objectValue(), layers.driver);
    EXPECT_EQ(c.value(QStringLiteral("Qor5FormSendQ")).objectValue(), form->SendQueue());
    // The caller's collection is the object's afterwards.
    EXPECT_TRUE(col.contains(QStringLiteral("CommClass")));

    // Init builds the object but does not raise the link: both the state and its ceiling stay at
    // CommOff until SetLinkAllow is called.
    EXPECT_EQ(form->LinkState(), LinkCommOff);
    EXPECT_EQ(form->LinkAllow(), LinkCommOff);
    EXPECT_EQ(form->ObjType(), u"QOR");
    EXPECT_EQ(form->ObjNum(), 1);
    EXPECT_EQ(form->Caption(), u"[Front desk PBX] -> CSB/COM=1:9600,n,8,1");

    // The queues' timers live on the object's window.
    const QStringList controls = form->controlNames();
    // A timer's name is "tim", the object's name, the queue's name and the timer's own suffix, as
    // in tim + QOR1 + Qor5FormSendQ + _ReqTimeOut. The object's name is part of it, so a renamed
    // object has differently named timers. Case is ignored in the comparison.
    for (const char *timer : {"timQOR1Qor5FormSendQ_ReqTimeOut", "timQOR1Qor5FormSendQ_ActiveTimer",
                              "timQOR1Qor5FormRecQ_ReqTimeOut", "timQOR1Qor5FormRecQ_ActiveTimer"})
        EXPECT_TRUE(controls.contains(QString::fromLatin1(timer), Qt::CaseInsensitive)) << timer;
}

// A layer that answers False, or whose Init raises, has failed: the others
// still come up and the editor opens at its node; a raised error is
// reported with the object's Init in its source.
TEST_F(InitTest, AFailingPartStillLetsTheOthersComeUpAndOpensItsNode)
{
    struct Case
    {
        // A pointer to member lets each row choose the one flag it changes in an otherwise default
        // TestLayers.
        bool TestLayers::*flag;
        bool raises; // the flag set makes that layer raise
        const char *path;
    };
    const Case cases[] = {
        {&TestLayers::monitorInit, false, "./QOR5/QOR1/MON"},
        {&TestLayers::driverInit, false, "./QOR5/QOR1/PARSE"},
        {&TestLayers::framingInit, false, "./QOR5/QOR1/PROT"},
        {&TestLayers::transportInit, false, "./QOR5/QOR1/COMM"},
        {&TestLayers::driverRaises, true, "./QOR5/QOR1/PARSE"},
        {&TestLayers::framingRaises, true, "./QOR5/QOR1/PROT"},
        {&TestLayers::transportRaises, true, "./QOR5/QOR1/COMM"},
    };
    for (const Case &c : cases) {
        // A fresh TestLayers undoes the flag of the row before and empties the log. Without this
        // and the two clears below, the counts would add up from row to row.
        layers = TestLayers();
        host.opened.clear();
        errors.clear();
        // The value of raises serves both kinds of flag: false written to an Init flag makes that
        // layer answer False, true written to a Raises flag makes it raise.
        layers.*(c.flag) = c.raises;
        EXPECT_FALSE(make()) << c.path;
        const std::vector<QString> expected{"defobj", "defmon", "monitor", "driver", "framing", "transport"};
        // Even when the monitor, the first of the four to fail here, does not come up, the log
        // still holds all six entries: a failure does not cut the sequence short.
        EXPECT_EQ(layers.log, expected) << c.path;
        ASSERT_EQ(host.opened.size(), 1u) << c.path;
        EXPECT_EQ(host.opened[0].path, QString::fromLatin1(c.path));
        EXPECT_TRUE(host.opened[0].caption.isEmpty());
        if (!c.raises)
            continue;
        // The raising rows also fix the number handed to the editor and the reported error. The
        // layer's own text, "broken", has to survive while the source gains the object's Init in
        // front.
        EXPECT_EQ(host.opened[0].number, Config_InvValue) << c.path;
        ASSERT_FALSE(errors.empty()) << c.path;
        EXPECT_EQ(errors.back().descr, u"broken");
        EXPECT_TRUE(errors.back().source.startsWith(u"QOR5Form/Init/")) << errors.back().source.toStdString();
    }
}

TEST_F(InitTest, AnObjectWhoseLayersCannotBeMadeIsNeverAlive)
{
    // This form has layers to use but has not been through Init, so the state must be readable
    // before any layer exists.
    QOR5Form fresh(&host, &layers);
    EXPECT_EQ(fresh.LinkState(), LinkCommOff) << "before Init";

    // Here no driver is made at all, which differs from a driver whose Init answers False. make()
    // returns false and does not raise, and the link values must still be readable without a
    // driver.
    layers.createDriver = false;
    EXPECT_FALSE(make());
    EXPECT_EQ(form->LinkState(), LinkCommOff);
    EXPECT_EQ(form->LinkAllow(), LinkCommOff);
}

TEST_F(InitTest, AServerWithoutHotelIdOpensItsDatabaseConnection)
{
    // The transport fails just as in the table of failing parts, but with IsVpd set and an empty
    // VpdHotelId the editor opens at the general connection node and not at ./QOR5/PMS1/COMM.
    layers.transportInit = false;
    extraCol.push_back({QStringLiteral("IsVpd"), Variant(true)});
    const QString conf = QStringLiteral("<QOR5><GENERAL><GlobalDbsConnect2 VpdHotelId=\"\"/></GENERAL><QOR1/>"
                                        "<PMS1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Server\">"
                                        "<PARSE FktLogo=\"SERV\" XmlDecl=\"N\"/><PROT ReInit_On_ExpEnq=\"N\"/>"
                                        "<COMM Layer1=\"DBS\" Port=\"\" Param=\"2\"/></PMS1></QOR5>");
    EXPECT_FALSE(make(QStringLiteral("PMS1"), conf));
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0].path, u"./QOR5/GENERAL/GlobalDbsConnect2");
}

TEST_F(InitTest, SettingsOfTheObject)
{
    struct Case
    {
        // The attributes are laid over the default ObjectConf one after another, so a row names
        // just what differs from it.
        std::vector<ConfAttr> attrs;
        std::function<void(QOR5Form &)> check;
    };
    // Some rows show conversions worth knowing. LA_TimeOut is given in milliseconds and kept in
    // whole seconds, a half going to the even number: 2500 gives 2 and 3500 gives 4, while text
    // that is no number gives 3. Required is compared with its case, so "async" gives 0 where
    // "ASYNC" gives -1. A caption of 25 characters is cut to its first 20 inside the brackets.
    const std::vector<Case> cases = {
        {{{"PROT", "ReInit_On_ExpEnq", "Y10"}}, [](QOR5Form &f) {
             // The letter gives the mode and the digits after it the wait: Y10 becomes mode 2 with
             // wait 10, N5 mode 0 with wait 5, and X, being neither letter, mode 1 with no wait.
             EXPECT_EQ(f.ProtReInitOnExpEnq(), 2);
             EXPECT_EQ(f.ProtReInitWait(), 10);
         }},
        {{{"PROT", "ReInit_On_ExpEnq", "X"}}, [](QOR5Form &f) {
             EXPECT_EQ(f.ProtReInitOnExpEnq(), 1);
             EXPECT_EQ(f.ProtReInitWait(), 0);
         }},
        {{{"PROT", "ReInit_On_ExpEnq", "N5"}}, [](QOR5Form &f) {
             EXPECT_EQ(f.ProtReInitOnExpEnq(), 0);
             EXPECT_EQ(f.ProtReInitWait(), 5);
         }},
        {{{"QOR1", "Required", "N"}}, [](QOR5Form &f) { EXPECT_EQ(f.Required(), -2); }},
        {{{"QOR1", "Required", "ASYNC"}}, [](QOR5Form &f) { EXPECT_EQ(f.Required(), -1); }},
        {{{"QOR1", "Required", "async"}}, [](QOR5Form &f) { EXPECT_EQ(f.Required(), 0); }},
        {{{"CSB", "EFT_RequestTimeout", "120"}}, [](QOR5Form &f) { EXPECT_EQ(f.EftReqTimeOut(), 120); }},
        {{{"CSB", "EFT_RequestTimeout", "80%"}}, [](QOR5Form &f) {
             // With a trailing percent sign the number is set to -1 and the text is kept apart, so
             // a reader must look at the percentage when it finds -1. A leading sign, as in %80,
             // is no percentage and leaves 0 and an empty text.
             EXPECT_EQ(f.EftReqTimeOut(), -1);
             EXPECT_EQ(f.EftReqTimeOutPct(), u"80%");
         }},
        {{{"CSB", "EFT_RequestTimeout", "%80"}}, [](QOR5Form &f) {
             EXPECT_EQ(f.EftReqTimeOut(), 0);
             EXPECT_TRUE(f.EftReqTimeOutPct().isEmpty());
         }},
        {{{"CSB", "DoublePostingSize", "-5"},
          {"CSB", "DoublePostingFixAttr", "-Amount"},
          {"CSB", "DoublePostingType", "ProtRec"}},
         [](QOR5Form &f) {
             // A minus sign is a switch here and not part of the value: "-5" gives mode 1 with
             // size 5, and "-Amount" gives fix mode 1 with the name Amount. A size that is no
             // number, as in the next row, leaves the mode at 0.
             EXPECT_EQ(f.DblPostMode(), 1);
             EXPECT_EQ(f.DblPostSize(), 5);
             EXPECT_EQ(f.DblPostFixAttr(), u"Amount");
             EXPECT_EQ(f.DblPostFixMode(), 1);
             EXPECT_FALSE(f.DblPostAction());
         }},
        {{{"CSB", "DoublePostingSize", "abc"}}, [](QOR5Form &f) {
             EXPECT_EQ(f.DblPostMode(), 0);
             EXPECT_TRUE(f.DblPostAction());
         }},
        {{{"PARSE", "LA_TimeOut", "2500"}}, [](QOR5Form &f) { EXPECT_EQ(f.LaTimeOut(), 2); }},
        {{{"PARSE", "LA_TimeOut", "3500"}}, [](QOR5Form &f) { EXPECT_EQ(f.LaTimeOut(), 4); }},
        {{{"PARSE", "LA_TimeOut", "soon"}}, [](QOR5Form &f) { EXPECT_EQ(f.LaTimeOut(), 3); }},
        // The framing's bound for a busy line; one outside 10 s .. 1 h is the
        // default 30 s.
        {{}, [](QOR5Form &f) { EXPECT_EQ(f.Prot()->lineBusyLimitMs(), 30000); }},
        {{{"PROT", "LineBusyTimeOut", "300000"}}, [](QOR5Form &f) { EXPECT_EQ(f.Prot()->lineBusyLimitMs(), 300000); }},
        {{{"PROT", "LineBusyTimeOut", "5000"}}, [](QOR5Form &f) { EXPECT_EQ(f.Prot()->lineBusyLimitMs(), 30000); }},
        {{{"PROT", "LineBusyTimeOut", "long"}}, [](QOR5Form &f) { EXPECT_EQ(f.Prot()->lineBusyLimitMs(), 30000); }},
        {{{"CSB", "SingleThread", "Y"}}, [](QOR5Form &f) { EXPECT_TRUE(f.SingleThread()); }},
        {{{"QOR1", "ObjCaption", "A caption of 25 letters!!"}},
         [](QOR5Form &f) { EXPECT_TRUE(f.Caption().startsWith(u"[A caption of 25 lett]")); }},
        {{{"QOR1", "AddXPost", "2"}}, [](QOR5Form &f) { EXPECT_EQ(f.AddXPost(), 2); }},
    };
    int row = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(row++);
        // Each row starts again from the default configuration, so no attribute carries over from
        // the row before.
        QString conf = ObjectConf();
        for (const ConfAttr &a : c.attrs)
            conf = WithAttrs(conf, {a});
        ASSERT_TRUE(make(QStringLiteral("QOR1"), conf));
        c.check(*form);
    }
}

TEST_F(InitTest, APercentageWithoutNumberEndsInitWithItsSource)
{
    try {
        // The value ends in a percent sign but has no number before it. This is raised out of
        // Init, not replaced by a default.
        make(QStringLiteral("QOR1"), ObjectConf({{"CSB", "DLS_RequestTimeout", "x%"}}));
        FAIL() << "no error";
    } catch (const RaisedError &e) {
        EXPECT_TRUE(e.source().startsWith(u"QOR5Form/Init/")) << e.source().toStdString();
    }
}

TEST_F(InitTest, AnAsynchronousPmsLinkNeedsItsInlineSchemaObject)
{
    // Both attributes matter: the PMS link is asynchronous and its InLineSchema is empty. The
    // error has to name the object, PMS1, and tell the user what to define.
    const QString conf = ObjectConf({{"PMS1", "Required", "ASYNC"}, {"PMS1", "InLineSchema", ""}});
    try {
        make(QStringLiteral("PMS1"), conf);
        FAIL() << "no error";
    } catch (const RaisedError &e) {
        EXPECT_EQ(e.number(), Config_Global);
        EXPECT_TRUE(e.description().startsWith(u"PMS1 object invalid\r\n You must define a valid QOR object"));
    }
}

TEST_F(InitTest, StandbyLevelFromTheCommandLine)
{
    // The second value is the expected level, 0 meaning no standby. +M2 gives 2, +M7 and +M0.5.1
    // both give 1, and a bare +M counts like a missing switch.
    const std::pair<const char *, qint32> cases[] = {
        {"C:\\Qor\\Qor5Config.Xml +M2", 2}, {"C:\\Qor\\Qor5Config.Xml +M7", 1},
        {"C:\\Qor\\Qor5Config.Xml +M", 0}, {"C:\\Qor\\Qor5Config.Xml", 0},
        // The level is the number the switch begins with.
        {"C:\\Qor\\Qor5Config.Xml +M2.0.1", 2}, {"C:\\Qor\\Qor5Config.Xml +M0.5.1", 1}};
    for (const auto &[line, level] : cases) {
        SetCommandLineText(QString::fromLatin1(line));
        ASSERT_TRUE(make());
        EXPECT_EQ(form->MonStbyLevel(), level) << line;
        // The request to go into standby takes effect just when the level is above 0; at level 0
        // the flag stays false.
        form->SetMonInStby(true);
        EXPECT_EQ(form->MonInStby(), level > 0) << line;
    }
}

TEST_F(InitTest, StartLinesNameTheObjectAndTheProgram)
{
    SetCommandLineText(QStringLiteral("C:\\Qor\\Qor5Config.Xml"));
    confFile.emplace(ObjectConf());
    layers.monSettings.logFileName = logDir.path() + QStringLiteral("/<ObjName>.RTF");
    // The form is built by hand, without make(), because the start lines are emitted during Init
    // and the signal has to be connected before it runs.
    form = std::make_unique<QOR5Form>(&host, &layers);
    std::vector<QString> lines;
    QObject::connect(form.get(), &QOR5Form::monitorLine, form.get(),
                     [&](qint32 type, const Variant &value) {
                         if (type == MonMessLvl2)
                             lines.push_back(value.toString());
                     });
    col.set(QStringLiteral("ObjName"), Variant(QStringLiteral("QOR1")));
    col.set(QStringLiteral("QorActionVer"), Variant(QStringLiteral("5.1")));
    ASSERT_TRUE(form->Init(col, false));
    // Stops the test before the indexed reads below if fewer than three lines came. The indexes
    // count level-2 messages alone, as the lambda drops the other types.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_TRUE(lines[0].startsWith(u"QOR1 \"")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(u"\" started via \"C:\\Qor\\Qor5Config.Xml\""));
    EXPECT_TRUE(lines[1].contains(u"/ QorAction(Tlb) V5.1 / QorBusi V")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(u"Regional Setting used by application: OsLang=\""));
}

} // namespace
