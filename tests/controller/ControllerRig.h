// Test doubles of a link controller's surroundings: a scripted driver, a
// pass-through framing, a transport whose state the test sets, the layer
// provider that hands them out, and a main window that records what the
// controller asks of it. ControllerTest builds one object on virtual time
// over a configuration file.
#pragma once

#include "support/VirtualTime.h"
#include "support/LayerTestKit.h"

#include "controller/JournalHandOver.h"
#include "controller/QOR5Form.h"
#include "core/CommandLine.h"
#include "core/EventLoop.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonClass.h"
#include "monitor/MonSettings.h"
#include "monitor/QorErrorClass.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "actions/BuiltInSchemas.h"
#include "transports/CommTcpServClass.h"
#include "xml/XmlDocClass.h"
#include "actions/XmlLogicModule.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace qortest {

using qor::Variant;

// A document's text without its schema reference, to read it without the
// schema.
inline QString WithoutSchema(QString xml)
{
    static const QRegularExpression ns(QStringLiteral(" xmlns=\"[^\"]*\""));
    return xml.remove(ns);
}

// The element name of an XML text.
inline QString ElementOf(const QString &xml)
{
    qor::XmlDocClass doc;
    doc.Init(QStringLiteral("N"), true);
    doc.LoadXml(WithoutSchema(xml));
    doc.SelectRootElement();
    return doc.GetElementName();
}

inline QString AttrOf(const QString &xml, const QString &attr)
{
    qor::XmlDocClass doc;
    doc.Init(QStringLiteral("N"), true);
    doc.LoadXml(WithoutSchema(xml));
    doc.SelectRootElement();
    return doc.GetAttrNameVal(attr).toString();
}

// A driver whose device records are the action documents themselves.
class ScriptedDriver : public qor::ParseMainClass
{
public:
    // A device-side driver sends the schemas towards the device (_O) and
    // parses those towards the PMS (_I); a PMS-side one the other way round.
    ScriptedDriver(std::vector<QString> &log, bool pmsSide) : m_log(log)
    {
        for (qor::XmlDocClass *doc : {&in, &out, &desc})
            doc->Init(QStringLiteral("N"), true);
        if (pmsSide)
            qor::AddSchemaTexts(qor::StdSchemaTexts(), in, out);
        else
            qor::AddSchemaTexts(qor::StdSchemaTexts(), out, in);
        for (const qor::SchemaText &schema : qor::StdSchemaTexts()) {
            QString err;
            desc.AddSchemaCache(schema.text, &err);
        }
        desc.LoadXml(QStringLiteral("<LinkDescription InterfaceFamily=\"PB\" RequestType=\"0\"/>"));
    }

    bool Init(qor::ObjPropertyCol &) override
    {
        m_log.push_back(QStringLiteral("driver"));
        if (initRaises)
            throw qor::RaisedError(qor::Config_InvValue, QStringLiteral("driver/Init"), QStringLiteral("broken"));
        return initResult;
    }
    qor::XmlDocClass *XmlOut() override { return &out; }
    qor::XmlDocClass *XmlIn() override { return &in; }
    qor::XmlDocClass *XmlLinkDescription() override { return hasDescription ? &desc : nullptr; }

    void Send(const QString &psXmlOut, qint32 &piResult) override
    {
        sent.push_back(psXmlOut);
        if (sendWaitMs > 0)
            qor::EventLoop::current().pump(sendWaitMs);
        if (throwOnSend)
            throw qor::RaisedError(qor::Parse_Global, QStringLiteral("ScriptedDriver/Send"), QStringLiteral("broken"));
        OnSend(psXmlOut, piResult);
        piResult |= resultBits;
        const auto it = replies.find(ElementOf(psXmlOut));
        if (it != replies.end()) {
            const QString reply = it->second;
            qor::EventLoop::current().post([this, reply] { Received(reply); });
        }
    }
    void Received(const QString &psBuffer) override
    {
        received.push_back(psBuffer);
        in.LoadXml(psBuffer);
        OnReceived(&in);
    }

    bool initResult = true;
    bool initRaises = false;
    bool throwOnSend = false;
    bool hasDescription = true;
    qint32 resultBits = 0;
    // How long Send lets events run before it writes (a slow line).
    int sendWaitMs = 0;
    // Records the device answers by itself, by the element name sent.
    std::map<QString, QString> replies;
    std::vector<QString> sent;
    std::vector<QString> received;
    qor::XmlDocClass in, out, desc;

private:
    std::vector<QString> &m_log;
};

// A framing that adds nothing. With holdAck a received record is handed up
// while the acknowledgement is still owed, and the hold ends in ack().
class PassFraming : public qor::ProtMainClass
{
public:
    explicit PassFraming(std::vector<QString> &log) : m_log(log) {}
    bool Init(qor::ObjPropertyCol &) override
    {
        m_log.push_back(QStringLiteral("framing"));
        if (initRaises)
            throw qor::RaisedError(qor::Config_InvValue, QStringLiteral("framing/Init"), QStringLiteral("broken"));
        return initResult;
    }
    qint16 ReplyTimeOut() const override { return replyTimeOut; }
    void Received(const QString &psBuffer) override
    {
        OnReceived(psBuffer, holdAck);
    }
    void ack()
    {
        qint32 result = 0;
        OnSend(QStringLiteral("ACK"), result);
        OnReceived(QString(), false);
    }
    bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString()) override
    {
        if (onSend)
            onSend();
        if (throwOnSend)
            throw qor::RaisedError(qor::Prot_Global, QStringLiteral("PassFraming/Send"), QStringLiteral("line broken"));
        OnSend(Buffer, piResult, psMonBuffer);
        return true;
    }

    bool initResult = true;
    bool initRaises = false;
    bool holdAck = false;
    bool throwOnSend = false;
    // Seconds a link record waits for its peer's answer.
    qint16 replyTimeOut = 2;
    std::function<void()> onSend;
    // Runs when the owner lets the framing go, while it still listens.
    std::function<void(PassFraming &)> atRelease;

protected:
    void reportAtRelease() override
    {
        if (atRelease)
            atRelease(*this);
    }

private:
    std::vector<QString> &m_log;
};

// A transport whose state the test moves; CommAllow(Sync) connects at once.
class StateTransport : public qor::CommMainClass
{
public:
    explicit StateTransport(std::vector<QString> &log) : m_log(log) {}
    bool Init(qor::ObjPropertyCol &) override
    {
        m_log.push_back(QStringLiteral("transport"));
        if (initRaises)
            throw qor::RaisedError(qor::Config_InvValue, QStringLiteral("transport/Init"), QStringLiteral("broken"));
        return initResult;
    }
    qint16 State() const override { return state; }
    bool CommAllow(qint16 piState) override
    {
        allowed.push_back(piState);
        if (piState == qor::CommSync && !connects)
            return false;
        setState(piState);
        return true;
    }
    bool Send(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer = QString()) override
    {
        written << psBuffer;
        if (onSend)
            onSend();
        if (failSends)
            piResult |= 8;
        OnSend(psBuffer, piResult, psMonBuffer);
        return !failSends;
    }
    void setState(qint16 s)
    {
        state = s;
        ChangeCommState(s);
    }
    void deliver(const QString &bytes) { OnReceived(bytes); }

    bool initResult = true;
    bool initRaises = false;
    bool connects = true;
    bool failSends = false;
    // Runs inside each send, as the events a real send lets run.
    std::function<void()> onSend;
    qint16 state = qor::CommOff;
    std::vector<qint16> allowed;
    QStringList written;

private:
    std::vector<QString> &m_log;
};

class TestLayers : public qor::ControllerLayers
{
public:
    void DeclareObject(qor::ObjPropertyCol &, QString &, bool) override { log.push_back(QStringLiteral("defobj")); }
    void DeclareMonitor(qor::ObjPropertyCol &, QString &, bool) override { log.push_back(QStringLiteral("defmon")); }
    std::unique_ptr<qor::ParseMainClass> CreateParse(qor::ObjPropertyCol &col, QString &, bool) override
    {
        if (!createDriver)
            return nullptr;
        const bool pmsSide = col.value(QStringLiteral("ObjName")).toString().startsWith(QStringLiteral("PMS"));
        std::unique_ptr<ScriptedDriver> d =
            makeDriver ? makeDriver(log, pmsSide) : std::make_unique<ScriptedDriver>(log, pmsSide);
        d->initResult = driverInit;
        d->initRaises = driverRaises;
        driver = d.get();
        return d;
    }
    std::unique_ptr<qor::ProtMainClass> CreateProt(qor::ObjPropertyCol &, QString &, bool) override
    {
        auto f = std::make_unique<PassFraming>(log);
        f->initResult = framingInit;
        f->initRaises = framingRaises;
        framing = f.get();
        return f;
    }
    std::unique_ptr<qor::CommMainClass> CreateComm(qor::ObjPropertyCol &, QString &, bool) override
    {
        auto t = std::make_unique<StateTransport>(log);
        t->initResult = transportInit;
        t->initRaises = transportRaises;
        transport = t.get();
        return t;
    }
    bool InitMonitor(qor::MonClass &mon, qor::ObjPropertyCol &col) override
    {
        log.push_back(QStringLiteral("monitor"));
        return mon.Init(col, monSettings) && monitorInit;
    }

    std::vector<QString> log;
    // Makes the driver in place of a plain ScriptedDriver when set.
    std::function<std::unique_ptr<ScriptedDriver>(std::vector<QString> &, bool)> makeDriver;
    bool monitorInit = true, driverInit = true, framingInit = true, transportInit = true;
    // True: that layer's Init raises instead of answering.
    bool driverRaises = false, framingRaises = false, transportRaises = false;
    // False: the factory step makes no driver at all.
    bool createDriver = true;
    qor::MonSettings monSettings;
    ScriptedDriver *driver = nullptr;
    PassFraming *framing = nullptr;
    StateTransport *transport = nullptr;
};

// The rig's layers with the TCP server as the object's transport: the
// server turns the loop inside its send after handing the bytes to its
// socket, which is what the tests of a link end inside a send need.
class TcpServerLayers : public TestLayers
{
public:
    std::unique_ptr<qor::CommMainClass> CreateComm(qor::ObjPropertyCol &, QString &, bool) override
    {
        auto t = std::make_unique<qor::CommTcpServClass>();
        tcp = t.get();
        return t;
    }
    QPointer<qor::CommTcpServClass> tcp;
};

// A main window that records what the object asks of it.
class RecordingHost : public qor::HeadlessControllerHost
{
public:
    struct Routed
    {
        QString xml;
        Variant dest;
    };
    struct Opened
    {
        QString path;
        qint32 number;
        QString caption;
    };
    void ChangeLinkState(qor::QOR5Form &, qint32 piState) override { linkStates.push_back(piState); }
    void QorOnComm(qor::XmlDocClass &poXml, const Variant &pvDest) override
    {
        // A PMS object whose link fell refuses what is routed to it.
        if (pmsLinkDown) {
            qor::JournalHandOver::Refused();
            return;
        }
        toPms.push_back({poXml.Xml(false), pvDest});
        if (pmsFormDocument)
            pmsFormDocument(poXml);
        else if (pmsForm)
            pmsForm(poXml.Xml(false));
    }
    void PmsOnComm(qor::XmlDocClass &poXml, const Variant &pvDest) override
    {
        toDevice.push_back({poXml.Xml(false), pvDest});
        if (deviceForm)
            deviceForm(poXml.Xml(false));
    }
    Variant GetRouteDest(qor::QOR5Form &, qor::XmlDocClass &, QString &psMonText) override
    {
        psMonText = routeMonText;
        return routeDest;
    }
    void OpenConfNode(const QString &psPath, qint32 piErrNum, const QString &psCaption) override
    {
        opened.push_back({psPath, piErrNum, psCaption});
    }
    void RefreshConfNode(const QString &psPath) override { refreshed.push_back(psPath); }
    bool CheckInitReq(qint32 piInitReq) const override { return (initReq & piInitReq) == piInitReq; }
    std::shared_ptr<qor::XmlSchemaCache> LinkSchemaCache(qor::QOR5Form &) override { return schemaCache; }
    qint32 GetServiceState() const override { return serviceState; }
    void ClickForm(qor::QOR5Form &) override { ++clicks; }
    void LockShutDown(const QString &psObjName, bool pbLock) override
    {
        HeadlessControllerHost::LockShutDown(psObjName, pbLock);
        lockCalls.push_back(pbLock);
    }

    std::vector<qint32> linkStates;
    std::vector<Routed> toPms, toDevice;
    bool pmsLinkDown = false;
    // When set, a record routed to the PMS side goes on to a PMS object.
    std::function<void(const QString &)> pmsForm;
    // Set instead: given the device object's document itself, as the main
    // window hands a record to the PMS objects.
    std::function<void(qor::XmlDocClass &)> pmsFormDocument;
    // When set, a record routed to the device side goes on to a device
    // object.
    std::function<void(const QString &)> deviceForm;
    std::vector<Opened> opened;
    std::vector<QString> refreshed;
    qint32 initReq = 0;
    std::vector<bool> lockCalls;
    Variant routeDest = Variant(QString());
    QString routeMonText;
    std::shared_ptr<qor::XmlSchemaCache> schemaCache;
    qint32 serviceState = 0;
    int clicks = 0;
};

struct ErrorSeen
{
    qint32 number = 0;
    QString source;
    QString descr;
    QString action;
};

// The configuration of one device object QOR1 and one PMS object PMS1.
inline QString ObjectConf()
{
    return QStringLiteral("<QOR5><GENERAL/>"
                          "<QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Front desk PBX\">"
                          "<PARSE FktLogo=\"CSB\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\">"
                          "<CSB SingleThread=\"N\" DLS_RequestTimeout=\"30\" EFT_RequestTimeout=\"20\"/></PARSE>"
                          "<PROT ReInit_On_ExpEnq=\"N\"/>"
                          "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,n,8,1\"/><MON/></QOR1>"
                          "<PMS1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Kova\">"
                          "<PARSE FktLogo=\"KOVA\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\"><KOVA/></PARSE>"
                          "<PROT ReInit_On_ExpEnq=\"N\"/>"
                          "<COMM Layer1=\"TCP\" Port=\"5000\" Param=\"\"/><MON/></PMS1>"
                          "</QOR5>");
}

// One attribute of the first element of that name in a configuration text.
struct ConfAttr
{
    QString element;
    QString name;
    QString value;
};

// The text with each attribute set: replaced where the element has it,
// added otherwise.
inline QString WithAttrs(QString conf, std::initializer_list<ConfAttr> attrs)
{
    for (const ConfAttr &a : attrs) {
        const QRegularExpression tag(QStringLiteral("<") + a.element + QStringLiteral("[ />]"));
        const QRegularExpressionMatch m = tag.match(conf);
        if (!m.hasMatch())
            continue;
        const qsizetype open = m.capturedStart();
        qsizetype close = conf.indexOf(u'>', open);
        if (conf.at(close - 1) == u'/')
            --close;
        QString inside = conf.mid(open, close - open);
        const QRegularExpression attr(QStringLiteral(" ") + a.name + QStringLiteral("=\"[^\"]*\""));
        const QString text = QStringLiteral(" ") + a.name + QStringLiteral("=\"") + a.value + QStringLiteral("\"");
        if (attr.match(inside).hasMatch())
            inside.replace(attr, text);
        else
            inside += text;
        conf = conf.left(open) + inside + conf.mid(close);
    }
    return conf;
}

inline QString ObjectConf(std::initializer_list<ConfAttr> attrs)
{
    return WithAttrs(ObjectConf(), attrs);
}

class ControllerTest : public VirtualTimeTest
{
protected:
    void TearDown() override
    {
        timers.clear();
        form.reset();
        loop.pump(0);
        qor::ClearCommandLineText();
    }

    // Creates and initialises the object over the configuration text.
    bool make(const QString &objName = QStringLiteral("QOR1"), const QString &conf = ObjectConf())
    {
        confFile.emplace(conf);
        return rebuild(objName);
    }
    // The object made anew on the configuration it has, as when all objects
    // are built again or the program is started again.
    bool rebuild(const QString &objName = QStringLiteral("QOR1"))
    {
        form.reset();
        layers.monSettings.logFileName = logDir.path() + QStringLiteral("/<ObjName>.RTF");
        form = std::make_unique<qor::QOR5Form>(&host, &layers);
        QObject::connect(form.get(), &qor::QOR5Form::monitorLine, form.get(),
                         [this](qint32 type, const Variant &value) { mon.push_back({type, value}); });
        QObject::connect(form->Error(), &qor::QorErrorClass::Occurred, form.get(), [this](qint32 &, qint32 &) {
            qor::QorErrorClass *e = form->Error();
            errors.push_back({e->LastErrorNum(), e->Source(), e->Description(), e->Action()});
        });
        col = qor::ObjPropertyCol();
        col.set(QStringLiteral("ObjName"), Variant(objName));
        col.set(QStringLiteral("PmsNum"), Variant(1));
        col.set(QStringLiteral("QorNum"), Variant(1));
        for (const auto &[key, value] : extraCol)
            col.set(key, value);
        const bool ok = form->Init(col, false);
        mon.clear();
        return ok;
    }

    ScriptedDriver &driver() { return *layers.driver; }
    PassFraming &framing() { return *layers.framing; }
    StateTransport &transport() { return *layers.transport; }

    // Device side: transport up, link started by the device's LinkAlive,
    // then alive under the ceiling 0.
    void bringAlive()
    {
        form->SetLinkAllow(qor::LinkCommOn);
        form->SetLinkAllow(qor::LinkStart);
        if (form->ObjType() == QStringLiteral("QOR")) {
            driver().Received(QStringLiteral("<LinkAlive Date=\"260101\" Time=\"120000\"/>"));
        } else {
            driver().Received(QStringLiteral("<LinkStart Date=\"260101\" Time=\"120000\"/>"));
        }
        form->SetLinkAllow(qor::LinkAlive);
        if (form->ObjType() == QStringLiteral("PMS"))
            driver().Received(QStringLiteral("<LinkAlive Date=\"260101\" Time=\"120000\"/>"));
        loop.pump(0);
    }

    // Runs fn once, ms from now on the virtual clock.
    void after(int ms, std::function<void()> fn)
    {
        auto timer = loop.createTimer();
        qor::Timer *t = timer.get();
        t->setTickHandler([t, fn] {
            t->setEnabled(false);
            fn();
        });
        t->setInterval(ms);
        t->setEnabled(true);
        timers.push_back(std::move(timer));
    }

    std::vector<QString> sentNames() const
    {
        std::vector<QString> names;
        for (const QString &xml : layers.driver->sent)
            names.push_back(ElementOf(xml));
        return names;
    }

    bool hasError(qint32 number, const QString &descr) const
    {
        for (const ErrorSeen &e : errors)
            if (e.number == number && e.descr == descr)
                return true;
        return false;
    }
    bool hasMonText(const QString &text) const
    {
        for (const MonLine &m : mon)
            if (m.value.toString() == text)
                return true;
        return false;
    }

    QTemporaryDir logDir;
    std::optional<ConfFile> confFile;
    RecordingHost host;
    TestLayers layers;
    qor::ObjPropertyCol col;
    std::vector<std::pair<QString, Variant>> extraCol;
    std::unique_ptr<qor::QOR5Form> form;
    std::vector<ErrorSeen> errors;
    std::vector<MonLine> mon;
    std::vector<std::unique_ptr<qor::Timer>> timers;
};

} // namespace qortest
