// The stage of the simulated partner tests: a configuration with the
// simulated objects QOR1 (device side), PMS1 and PMS3 (PMS side), the
// object window that gives the link state and hosts the timer, and a driver
// whose events are recorded. Everything runs on virtual time.
#pragma once

#include "simulator/SimTestKit.h"
#include "support/FakeDriverHost.h"
#include "support/VirtualTime.h"

#include "core/ControlHost.h"
#include "core/ObjPropertyCol.h"
#include "xml/XmlConfigModule.h"
#include "simulator/ParseSimClass.h"
#include "layers/SimUserInput.h"
#include "actions/BuiltInSchemas.h"
#include "actions/XmlLogicModule.h"

#include <QMap>

#include <memory>

namespace qortest {

inline QString SimObjectNode(const QString &objName, const QString &fktLogo)
{
    const QString device = objName.startsWith(QLatin1String("QOR"))
                               ? QStringLiteral("InterfaceFamily=\"%1\" SimFktLogo=\"%2\" LdReqType=\"4023\" "
                                                "SwipeTimeOut=\"10000\" Track3Terminator=\"?\" Track3Header=\":\" ")
                                     .arg(fktLogo == QLatin1String("SIM_EFT") ? QStringLiteral("EF") : QStringLiteral("PB"),
                                          fktLogo)
                               : QString();
    return QStringLiteral("<%1><PARSE FktLogo=\"%2\" XmlPackEmptyAttr=\"Y\" XmlDecl=\"N\" InLineSchema=\"N\">"
                          "<%2 %3EditPopUp=\"N\" AutoSimMode=\"0\"/></PARSE></%1>")
        .arg(objName, fktLogo, device);
}

inline QString SimConfig(const QString &fktLogo = QStringLiteral("SIM"))
{
    return QStringLiteral("<QOR5>") + SimObjectNode(QStringLiteral("QOR1"), fktLogo)
           + SimObjectNode(QStringLiteral("PMS1"), fktLogo) + SimObjectNode(QStringLiteral("PMS3"), fktLogo)
           + QStringLiteral("<GENERAL><SimAttrDef GuestNum=\"4711\" RoomNum=\"101\" CurrencyRate=\"1.5\" "
                            "TotalAmount=\"99\"/></GENERAL></QOR5>");
}

// A record-entry window that answers with a scripted text (or the text
// shown when none is set) and remembers what it was shown.
class ScriptedEditor : public qor::SimUserInput
{
public:
    QString EditRecord(const QString &text) override
    {
        shown.append(text);
        return answer ? answer(text) : text;
    }
    std::function<QString(const QString &)> answer;
    QStringList shown;
};

class SimDriverTest : public VirtualTimeTest
{
protected:
    explicit SimDriverTest(const QString &config = SimConfig()) : conf(config) {}
    ~SimDriverTest() override
    {
        if (installed)
            qor::SimUserInput::install(nullptr);
    }

    // The driver path of an object.
    static QString typePath(const QString &objName, const QString &fktLogo = QStringLiteral("SIM"))
    {
        return QStringLiteral("./QOR5/") + objName + QStringLiteral("/PARSE/") + fktLogo;
    }
    void set(const QString &path, const QString &attr, const QString &value)
    {
        qor::WriteConf(path, attr, false, value);
    }
    void start(const QString &objName, qint32 linkState = -3)
    {
        col.set(QStringLiteral("ObjName"), objName);
        col.set(QStringLiteral("ObjForm"), qor::Variant::object(&form));
        form.linkState = qint16(linkState);
        driver.SetParseEvt(&sink);
        ASSERT_TRUE(driver.Init(col)) << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
        driver.SetSchemaCache(driver.XmlOut(), driver.XmlIn());
        sink.clear();
    }
    void install(qor::SimUserInput *input)
    {
        qor::SimUserInput::install(input);
        installed = true;
    }
    void linkState(qint32 state) { form.linkState = qint16(state); }
    qint32 send(const QString &xml)
    {
        qint32 result = 0;
        driver.Send(xml, result);
        return result;
    }
    // A link record of that name as the controller builds it.
    static QString linkRecord(const QString &name, const QMap<QString, QString> &attrs = {})
    {
        qor::XmlDocClass doc;
        doc.Init(QStringLiteral("N"), true);
        qor::CreateLinkXml(doc, name);
        doc.SelectRootElement();
        for (auto it = attrs.begin(); it != attrs.end(); ++it)
            doc.SetAttrNameVal(it.key(), it.value());
        return doc.Xml(false, true);
    }
    // The document of a schema of the full set with the given values.
    static QString action(const QString &schemaName, const QMap<QString, QString> &attrs = {})
    {
        qor::XmlDocClass out;
        qor::XmlDocClass in;
        out.Init(QStringLiteral("N"), true);
        in.Init(QStringLiteral("N"), true);
        qor::SetStdSchemaCache(out, in);
        qor::XmlDocClass &doc = schemaName.endsWith(QLatin1String("_O")) ? out : in;
        qor::Variant requestType;
        EXPECT_TRUE(qor::CreateActionXml(schemaName, doc, false, requestType)) << schemaName.toStdString();
        doc.SelectRootElement();
        for (auto it = attrs.begin(); it != attrs.end(); ++it)
            doc.SetAttrNameVal(it.key(), it.value());
        return doc.Xml(false, true);
    }

    ConfFile conf;
    qor::ObjPropertyCol col;
    qortest::FakeDriverHost form;
    qor::ParseSimClass driver;
    RecordingDriverSink sink;
    bool installed = false;
};

} // namespace qortest
