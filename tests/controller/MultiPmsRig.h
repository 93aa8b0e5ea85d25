// A hotel of two PMS objects and three device objects, each a link
// controller over scripted layers, all alive, joined by a main window that
// hands every routed record to the named objects of the other side. Tests
// feed a record into one object's driver and look at what the drivers of the
// others are given.
#pragma once

#include "ControllerRig.h"

#include "actions/ActionRecord.h"
#include "core/CollectionRoutines.h"
#include "xml/XmlConfigModule.h"

#include <map>

namespace qortest {

// Hands routed records to the controllers it knows, by name.
class RoutingHost : public qor::HeadlessControllerHost
{
public:
    void QorOnComm(qor::XmlDocClass &poXml, const Variant &pvDest) override { deliver(QStringLiteral("PMS"), poXml, pvDest); }
    void PmsOnComm(qor::XmlDocClass &poXml, const Variant &pvDest) override { deliver(QStringLiteral("QOR"), poXml, pvDest); }
    qint32 ObjLinkState(const QString &psObjName) const override
    {
        const auto it = forms.find(psObjName);
        return it == forms.end() ? qint32(qor::LinkCommOff) : qint32(it->second->LinkState());
    }
    Variant PmsColItem(qint32 piPmsNum, const QString &psKey) const override
    {
        const auto it = forms.find(QStringLiteral("PMS") + QString::number(piPmsNum));
        return it == forms.end() ? Variant() : qor::GetColItem(it->second->PropertyCol(), psKey);
    }

    // The editor's requests to open its selected node again.
    void ReopenSelectedConfNode() override { ++reopened; }

    std::map<QString, qor::QOR5Form *> forms;
    bool wired = false;
    int reopened = 0;

private:
    void deliver(const QString &side, qor::XmlDocClass &poXml, const Variant &pvDest)
    {
        if (!wired)
            return;
        const QString xml = poXml.Xml(false);
        const QString dest = pvDest.toString();
        for (const auto &[name, form] : forms)
            if (name.startsWith(side) && (dest.isEmpty() || dest == name))
                form->Send(xml, qor::QOR5Form::PrioRouted);
    }
};

inline QString HotelObjectNode(const QString &name, const QString &attrs)
{
    return QStringLiteral("<%1 Required=\"Y\" RefNum=\"50\" %2>"
                          "<PARSE FktLogo=\"SIM\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\"><SIM/></PARSE>"
                          "<PROT ReInit_On_ExpEnq=\"N\"/><COMM Layer1=\"SIM\" Port=\"1\" Param=\"\"/><MON/></%1>")
        .arg(name, attrs);
}

// QOR1 routes by the record's PathId (H2 is path 2) with both path objects
// configured; QOR2 takes its path number from WSNum; QOR3 has only its
// default object, so the PMS configurations add its path attributes. The
// PMS objects route workstation 7 to QOR1 and 8 to QOR2; PMS1 sends the
// others to QOR3, PMS2 has no default.
inline QString HotelConf()
{
    return QStringLiteral("<QOR5><GENERAL/>")
        + HotelObjectNode(QStringLiteral("QOR1"),
                          QStringLiteral("GetPathId=\"PathId\" PathIdX=\"PMS1\" SetPathId2=\"H2\" PathId1=\"PMS1\" "
                                         "PathId2=\"PMS2\" AddXPostPM_1=\"90\" AddXPostPM_2=\"\""))
        + HotelObjectNode(QStringLiteral("QOR2"),
                          QStringLiteral("GetPathId=\"WSNum\" PathIdX=\"PMS2\" PathId1=\"PMS1\" PathId2=\"PMS2\""))
        + HotelObjectNode(QStringLiteral("QOR3"), QStringLiteral("GetPathId=\"PathId\" PathIdX=\"PMS1\""))
        + HotelObjectNode(QStringLiteral("PMS1"),
                          QStringLiteral("RouteBy=\"WSNum\" WSNum7=\"QOR1\" WSNum8=\"QOR2\" WSNum5=\"NoProcess\" "
                                         "WSNumX=\"QOR3\""))
        + HotelObjectNode(QStringLiteral("PMS2"), QStringLiteral("RouteBy=\"WSNum\" WSNum7=\"QOR1\" WSNum8=\"QOR2\""))
        + QStringLiteral("</QOR5>");
}

class HotelTest : public VirtualTimeTest
{
protected:
    struct Object
    {
        std::unique_ptr<TestLayers> layers;
        std::unique_ptr<qor::QOR5Form> form;
    };
    struct Seen
    {
        QString object;
        qint32 number;
        QString descr;
        QString action;
    };

    void TearDown() override
    {
        host.forms.clear();
        objects.clear();
        loop.pump(0);
    }

    // Builds the five objects, with the PMS path numbers given, and brings
    // every link alive before the objects are joined.
    void build(const QString &conf = HotelConf(), const QString &pms1Path = QStringLiteral("1"),
               const QString &pms2Path = QStringLiteral("2"))
    {
        host.wired = false;
        host.forms.clear();
        objects.clear();
        loop.pump(0);
        confFile.emplace(conf);
        for (const QString name : {"QOR1", "QOR2", "QOR3", "PMS1", "PMS2"}) {
            Object &o = objects[name];
            o.layers = std::make_unique<TestLayers>();
            o.layers->monSettings.logFileName = logDir.path() + QStringLiteral("/<ObjName>.RTF");
            o.form = std::make_unique<qor::QOR5Form>(&host, o.layers.get());
            qor::QOR5Form *f = o.form.get();
            QObject::connect(f, &qor::QOR5Form::monitorLine, f,
                             [this, name](qint32 type, const Variant &value) { mon[name].push_back({type, value}); });
            QObject::connect(f->Error(), &qor::QorErrorClass::Occurred, f, [this, name, f](qint32 &, qint32 &) {
                qor::QorErrorClass *e = f->Error();
                errors.push_back({name, e->LastErrorNum(), e->Description(), e->Action()});
            });
            qor::ObjPropertyCol col;
            col.set(QStringLiteral("ObjName"), Variant(name));
            col.set(QStringLiteral("PmsNum"), Variant(2));
            col.set(QStringLiteral("QorNum"), Variant(3));
            if (name == QStringLiteral("PMS1"))
                col.set(QStringLiteral("PmsPathId"), Variant(pms1Path));
            if (name == QStringLiteral("PMS2"))
                col.set(QStringLiteral("PmsPathId"), Variant(pms2Path));
            ASSERT_TRUE(f->Init(col, false)) << name.toStdString();
            host.forms[name] = f;
        }
        for (auto &[name, o] : objects)
            bringAlive(*o.form, *o.layers->driver);
        host.wired = true;
        clearSeen();
    }

    static void bringAlive(qor::QOR5Form &form, ScriptedDriver &driver)
    {
        form.SetLinkAllow(qor::LinkCommOn);
        form.SetLinkAllow(qor::LinkStart);
        const bool pms = form.ObjType() == QStringLiteral("PMS");
        driver.Received(pms ? QStringLiteral("<LinkStart/>") : QStringLiteral("<LinkAlive/>"));
        form.SetLinkAllow(qor::LinkAlive);
        if (pms)
            driver.Received(QStringLiteral("<LinkAlive/>"));
    }

    qor::QOR5Form &form(const QString &name) { return *objects.at(name).form; }
    ScriptedDriver &driver(const QString &name) { return *objects.at(name).layers->driver; }

    void clearSeen()
    {
        loop.pump(1100);
        for (auto &[name, o] : objects)
            o.layers->driver->sent.clear();
        mon.clear();
        errors.clear();
    }

    // A record of the schema with the root attributes given.
    static QString record(const QString &schema, std::initializer_list<std::pair<const char *, QString>> attrs)
    {
        qor::XmlDocClass doc;
        doc.Init(QStringLiteral("N"), true);
        qor::AddSchemaTexts(qor::StdSchemaTexts(), doc, doc);
        Variant requestType;
        EXPECT_TRUE(qor::CreateActionXml(schema, doc, false, requestType)) << schema.toStdString();
        doc.SelectRootElement();
        for (const auto &[name, value] : attrs)
            doc.SetAttrNameVal(QString::fromLatin1(name), Variant(value));
        return doc.Xml(false);
    }

    // A guest list of n guests with the root attributes given.
    static QString guestList(int n, std::initializer_list<std::pair<const char *, QString>> attrs)
    {
        qor::XmlDocClass doc;
        doc.Init(QStringLiteral("N"), true);
        qor::AddSchemaTexts(qor::StdSchemaTexts(), doc, doc);
        qor::ActionRecord list = *qor::ActionRecord::create(QStringLiteral("Qor_Out_Action_PostList"));
        for (const auto &[name, value] : attrs)
            qor::SetRecAttr(list, QString::fromLatin1(name), Variant(value));
        QList<qor::ActionRecord> items;
        for (int i = 0; i < n; ++i) {
            qor::ActionRecord item = *qor::ActionRecord::create(QStringLiteral("Qor_Out_Action_PostListItem"));
            qor::SetRecAttr(item, QStringLiteral("RoomNum"), Variant(QString::number(100 + i)));
            qor::SetRecAttr(item, QStringLiteral("GuestNum"), Variant(QString::number(4700 + i)));
            items << item;
        }
        list.setItemList(QStringLiteral("PostListItem"), items);
        qor::ActionTypeToXml(list, doc, qor::CharSetArg());
        return doc.Xml(false);
    }

    // A record arrives at an object and the queues run.
    void feed(const QString &object, const QString &xml)
    {
        driver(object).Received(xml);
        loop.pump(1100);
    }

    // The objects whose drivers were given a record of that name, in order.
    QStringList reached(const QString &element) const
    {
        QStringList names;
        for (const auto &[name, o] : objects)
            for (const QString &xml : o.layers->driver->sent)
                if (ElementOf(xml) == element)
                    names << name;
        return names;
    }
    // The records of that name an object's driver was given.
    QStringList sentTo(const QString &object, const QString &element) const
    {
        QStringList texts;
        for (const QString &xml : objects.at(object).layers->driver->sent)
            if (ElementOf(xml) == element)
                texts << xml;
        return texts;
    }
    bool monHas(const QString &object, const QString &text) const
    {
        const auto it = mon.find(object);
        if (it == mon.end())
            return false;
        for (const MonLine &m : it->second)
            if (m.value.toString().contains(text))
                return true;
        return false;
    }
    // The number of guests of a guest list text.
    static int guests(const QString &xml)
    {
        return int(xml.count(QStringLiteral("<PostListItem")));
    }

    QTemporaryDir logDir;
    std::optional<ConfFile> confFile;
    RoutingHost host;
    std::map<QString, Object> objects;
    std::map<QString, std::vector<MonLine>> mon;
    std::vector<Seen> errors;
};

} // namespace qortest
