// The stage of the link driver tests: one driver wired as the link
// controller wires it (its object's collection with a controller form, a
// sink that records what it raises, a scripted peer whose records come back
// into Received), and the small builders of records the tests share.
#pragma once

#include "layers/SimUserInput.h"

#include "KovaTestKit.h"
#include "support/FakeDriverHost.h"
#include "support/VirtualTime.h"

#include "core/ObjPropertyCol.h"
#include "core/Variant.h"
#include "xml/XmlConfigModule.h"
#include "definitions/LinkAuthKeys.h"

#include <QObject>
#include <QRegularExpression>
#include <QStringList>

#include <initializer_list>
#include <memory>

namespace qortest {

// An XDR schema of one element with the given attributes.
inline QString XdrSchema(const QString &schemaName, const QString &element, const QStringList &attrs)
{
    QString text = QStringLiteral("<Schema name=\"%1\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
                                  "<ElementType name=\"%2\" model=\"closed\">")
                       .arg(schemaName, element);
    for (const QString &attr : attrs)
        text += QStringLiteral("<AttributeType name=\"%1\"/><attribute type=\"%1\"/>").arg(attr);
    return text + QStringLiteral("</ElementType></Schema>");
}

// Option attributes with the defaults that attrs does not set appended.
inline QString WithDefaultAttrs(const QString &attrs, std::initializer_list<const char *> defaults)
{
    QString all = attrs;
    for (const char *option : defaults) {
        const QString text = QLatin1String(option);
        if (!attrs.contains(text.section(QLatin1Char('='), 0, 0) + QLatin1Char('=')))
            all += QLatin1Char(' ') + text;
    }
    return all;
}

// The name of the first element of an XML text.
inline QString RootOf(const QString &xml)
{
    static const QRegularExpression root(QStringLiteral("<([A-Za-z]\\w*)"));
    return root.match(xml).captured(1);
}

template <class Driver>
class LinkDriverTest : public VirtualTimeTest
{
protected:
    // An empty config keeps the one loaded before.
    void startWith(const QString &objName, const QString &config)
    {
        if (!config.isEmpty())
            conf = std::make_unique<ConfFile>(config);
        col.set(QStringLiteral("ObjName"), objName);
        col.set(QStringLiteral("ObjForm"), qor::Variant::object(&form));
        form.linkState = -3;
        driver.SetParseEvt(&sink);
        ASSERT_TRUE(driver.Init(col));
        driver.SetSchemaCache(driver.XmlOut(), driver.XmlIn());
    }
    // Init of the object under config fails with one error of className's
    // Init, shown in a message box.
    void expectInitFails(const QString &objName, const QString &config, const QString &className)
    {
        conf = std::make_unique<ConfFile>(config);
        col.set(QStringLiteral("ObjName"), objName);
        driver.SetParseEvt(&sink);
        EXPECT_FALSE(driver.Init(col));
        ASSERT_EQ(sink.errors.size(), 1u);
        EXPECT_EQ(sink.errors[0].msgBox, 50);
        EXPECT_EQ(sink.actions[0], QStringLiteral("Init unsuccessful!"));
        EXPECT_TRUE(sink.errors[0].source.startsWith(className + QStringLiteral("/Init/")));
    }
    QStringList sentRecords() const
    {
        QStringList records;
        for (const auto &sent : sink.sent)
            records.append(sent.record);
        return records;
    }
    QStringList sentRoots() const
    {
        QStringList roots;
        for (const auto &sent : sink.sent)
            roots.append(RootOf(sent.record));
        return roots;
    }
    // The root element names of the documents raised, in order.
    QStringList receivedRoots() const
    {
        QStringList roots;
        for (const QString &xml : sink.received)
            roots.append(RootOf(xml));
        return roots;
    }
    void send(const QString &xml, qint32 expectResult = 0)
    {
        qint32 result = 0;
        driver.Send(xml, result);
        EXPECT_EQ(result, expectResult) << xml.toStdString();
    }

    std::unique_ptr<ConfFile> conf;
    qor::ObjPropertyCol col;
    qortest::FakeDriverHost form;
    Driver driver;
    RecordingParseSink sink;
    ScriptedPeer peer{[this](const QString &bytes) { driver.Received(bytes); }};
};

// Both ends of one link in this program, each one's output the other's
// input: the PMS side plays the interface, the device side plays the PMS.
template <class Driver>
class LinkPairTest : public VirtualTimeTest
{
protected:
    // The device side's type node gets the authentication key made for the
    // PMS side's.
    LinkPairTest(const QString &config, const QString &pmsTypePath, const QString &devTypePath) : conf(config)
    {
        const QString key = qor::NewAuthKey(pmsTypePath, true);
        qor::WriteConf(devTypePath, QStringLiteral("QorAuthKey"), true, key);
    }
    void initSide(Driver &driver, qor::ObjPropertyCol &col, RecordingParseSink &sink, const QString &name)
    {
        col.set(QStringLiteral("ObjName"), name);
        driver.SetParseEvt(&sink);
        EXPECT_TRUE(driver.Init(col));
    }

    ConfFile conf;
    qor::ObjPropertyCol pmsCol;
    qor::ObjPropertyCol devCol;
    Driver pms;
    Driver dev;
    RecordingParseSink pmsSink;
    RecordingParseSink devSink;
};

// The record-entry window of a simulation entry, scripted: it keeps the
// texts it was shown and answers each with edit (unchanged without one).
class ScriptedRecordEntry : public qor::SimUserInput
{
public:
    ScriptedRecordEntry() { m_previous = install(this); }
    ~ScriptedRecordEntry() override { install(m_previous); }
    QString EditRecord(const QString &text) override
    {
        shown.append(text);
        return edit ? edit(text) : text;
    }
    std::function<QString(const QString &)> edit;
    QStringList shown;

private:
    qor::SimUserInput *m_previous = nullptr;
};

} // namespace qortest
