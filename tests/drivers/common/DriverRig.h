// The stage of a device driver's tests: one object QOR1 whose driver node
// is declared for real (so the driver's option group writes its defaults),
// the driver created through the factory as the controller creates it, a
// fake controller host and a sink that records what the driver raises, all
// on a virtual clock set to 2026-01-05 12:00:00. A driver's tests are then
// tables: a record in gives the actions out, an action in gives the records
// out.
#pragma once

#include "support/FakeDriverHost.h"
#include "support/LayerTestKit.h"
#include "support/Printers.h"
#include "support/VirtualTime.h"

#include "core/ObjPropertyCol.h"
#include "xml/XmlConfigModule.h"
#include "definitions/ConfDeclarer.h"
#include "definitions/DriverFactory.h"
#include "definitions/FktLogoBuilders.h"
#include "definitions/FktLogoCatalogue.h"
#include "definitions/ParseDefinitions.h"
#include "layers/ParseMainClass.h"
#include "core/RaisedError.h"
#include "xml/XmlDocClass.h"

#include <QRegularExpression>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace qortest {

// Records everything a driver raises.
class DriverSink : public qor::ParseMainEvents
{
public:
    void OnSend(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer) override
    {
        sent.append(psBuffer);
        shown.append(psMonBuffer.isEmpty() ? psBuffer : psMonBuffer);
        piResult |= sendResultBits;
        // Once, as a framing that lets events run while it sends.
        if (const std::function<void()> during = std::exchange(duringSend, {}))
            during();
    }
    void OnReceived(qor::XmlDocClass *poXmlIn) override { received.append(poXmlIn->Xml(false, true)); }
    void OnError(qint32 piNumber, const QString &psSource, const QString &psDescr, const QString &,
                 qint32 piMsgBox) override
    {
        errors.push_back({piNumber, psSource, psDescr, piMsgBox});
    }
    void OnMonDisplay(qint32 piMessType, const qor::Variant &psBuffer) override
    {
        mon.push_back({piMessType, psBuffer});
    }
    bool hasMon(qint32 type, const QString &text) const
    {
        for (const MonLine &line : mon)
            if (line.type == type && line.value.toString() == text)
                return true;
        return false;
    }
    // The texts of the monitor lines of the type, in their order.
    QStringList monTexts(qint32 type) const
    {
        QStringList texts;
        for (const MonLine &line : mon) {
            if (line.type == type)
                texts.append(line.value.toString());
        }
        return texts;
    }
    void clear()
    {
        sent.clear();
        shown.clear();
        received.clear();
        errors.clear();
        mon.clear();
    }

    QStringList sent;
    // What the framing shows of each sent record.
    QStringList shown;
    QStringList received;
    std::vector<ErrorLine> errors;
    std::vector<MonLine> mon;
    // Bits every OnSend adds to the result word (4 or 8: not delivered).
    qint32 sendResultBits = 0;
    // Runs inside the next OnSend.
    std::function<void()> duringSend;
};

// An action document without its schema reference.
inline QString WithoutSchemaRef(const QString &xml)
{
    static const QRegularExpression ns(QStringLiteral(" xmlns=\"[^\"]*\""));
    QString text = xml;
    return text.remove(ns).trimmed();
}

// The action document with the reference to its outgoing schema (the
// schema named after its root element).
inline QString OutDoc(const QString &xml)
{
    QString text = xml;
    const qsizetype blank = text.indexOf(u' ');
    const qsizetype slash = text.indexOf(u'/');
    const qsizetype close = text.indexOf(u'>');
    qsizetype end = blank > 0 ? blank : slash;
    if (close > 0 && close < end)
        end = close;
    const QString root = text.mid(1, end - 1);
    return text.insert(end, QStringLiteral(" xmlns=\"x-schema:%1Schema_O\"").arg(root));
}

inline QString OutDoc(const char *xml)
{
    return OutDoc(QString::fromUtf8(xml));
}

// The same, link records left as they are.
inline QString OutActionXml(const QString &xml)
{
    return xml.startsWith(QLatin1String("<Link")) ? xml : OutDoc(xml);
}

// A one-element action document in one form: its name and its attributes
// sorted by name, so that tables can list attributes in any order.
inline QString ActionText(const QString &xml)
{
    static const QRegularExpression root(QStringLiteral("^<(\\w+)"));
    static const QRegularExpression attr(QStringLiteral("(\\w+)=\"([^\"]*)\""));
    const QString text = WithoutSchemaRef(xml);
    QStringList attrs;
    for (auto it = attr.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        attrs.append(m.captured(1) + QStringLiteral("=\"") + m.captured(2) + QLatin1Char('"'));
    }
    attrs.sort();
    return QLatin1Char('<') + root.match(text).captured(1) + (attrs.isEmpty() ? QString() : QStringLiteral(" "))
           + attrs.join(u' ') + QStringLiteral("/>");
}

// The action document as the controller hands it to a driver: with the
// reference to the out schema of its action.
inline QString WithOutSchemaRef(const QString &xml)
{
    QString text = xml;
    const qsizetype end = text.indexOf(u' ');
    if (end < 0)
        return text;
    const QString name = text.mid(1, end - 1);
    return text.insert(end, QStringLiteral(" xmlns=\"x-schema:") + name + QStringLiteral("Schema_O\""));
}

// The root names of raised documents, in order.
inline QStringList RootNames(const QStringList &xmls)
{
    static const QRegularExpression root(QStringLiteral("^<(\\w+)"));
    QStringList names;
    for (const QString &xml : xmls)
        names.append(root.match(xml).captured(1));
    return names;
}

// The actions of a table row in that form.
inline QStringList ActionTexts(const std::vector<const char *> &xmls)
{
    QStringList texts;
    for (const char *xml : xmls)
        texts.append(ActionText(QString::fromUtf8(xml)));
    return texts;
}

// An action document of the PMS side that names its outbound schema, as
// the controller hands it to a driver: "<GuestIn RoomNum=.../>" gets
// xmlns="x-schema:GuestInSchema_O".
inline QString SchemaDoc(const QString &xml)
{
    QString text = xml;
    const qsizetype space = text.indexOf(u' ');
    const qsizetype end = space < 0 ? text.indexOf(u'/') : space;
    const QString name = text.mid(1, end - 1);
    return text.insert(end, QStringLiteral(" xmlns=\"x-schema:") + name + QStringLiteral("Schema_O\""));
}
inline QString SchemaDoc(const char *xml)
{
    return SchemaDoc(QString::fromUtf8(xml));
}

// A fixed-width record of blanks with the texts at their 1-based positions.
inline QString FixedRecord(std::initializer_list<std::pair<int, const char *>> fields, int length)
{
    QString record(length, u' ');
    for (const auto &[position, text] : fields) {
        const QString value = QString::fromUtf8(text);
        record.replace(position - 1, value.size(), value);
    }
    return record;
}

class DriverRig : public VirtualTimeTest
{
protected:
    DriverRig() { loop.setWallClock(QDateTime(QDate(2026, 1, 5), QTime(12, 0, 0))); }
    ~DriverRig() override
    {
        driver.reset();
        qor::DriverFactory::instance().clear();
    }

    // Declares the driver node of QOR1 for the type, with the type node's
    // attributes and children, through the
    // factory that registerDrivers fills, and starts the driver it creates.
    void start(const QString &fktLogo, const std::function<void(qor::DriverFactory &)> &registerDrivers,
               const QString &typeAttrs = QString(), const QString &typeChildren = QString())
    {
        qor::InitFktLogoList();
        qor::DriverFactory &factory = qor::DriverFactory::instance();
        factory.clear();
        qor::RegisterDrivers();
        registerDrivers(factory);
        const QString other
            = objName.startsWith(QLatin1String("PMS")) ? QStringLiteral("QOR1") : QStringLiteral("PMS1");
        const QString text = (QStringLiteral("<QOR5><GENERAL/><%4 Required=\"Y\"><PARSE FktLogo=\"%1\" XmlDecl=\"N\" "
                                             "XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" ParseCharSet=\"1252\" "
                                             "CharPlaceHolder_Def=\"|||\"><%1 %2>%3</%1>"
                                             "<Language Lang_Default=\"EN\" Lang_EN=\"EN\" Lang_DE=\"DE\"/>"
                                             "<VIP VIP_Default=\"0\" VIP_1=\"1\"/></PARSE>"
                                             "<COMM Port=\"1\"/></%4><%5/></QOR5>")
                                  .arg(fktLogo, typeAttrs, typeChildren, objName, other));
        conf.emplace(text);
        m_fktLogo = fktLogo;
        qor::ConfDeclarer declarer;
        declarer.Init();
        qor::ObjPropertyCol objects;
        objects.set(QStringLiteral("ObjName"), objName);
        QString desc;
        qor::DefParseObject(driver, objects, &declarer, desc, false);
        ASSERT_TRUE(driver) << desc.toStdString();
        col.set(QStringLiteral("ObjName"), objName);
        col.set(QStringLiteral("ObjForm"), qor::Variant::object(&host));
        driver->SetParseEvt(&sink);
        ASSERT_TRUE(driver->Init(col)) << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
        driver->SetSchemaCache(driver->XmlOut(), driver->XmlIn());
        sink.clear();
    }

    // Runs Init again (after a test changed an item), reloads the schemas
    // and forgets what was recorded so far.
    void reinit()
    {
        ASSERT_TRUE(driver->Init(col)) << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
        driver->SetSchemaCache(driver->XmlOut(), driver->XmlIn());
        sink.clear();
        host.queued.clear();
    }

    QString typePath() const { return QStringLiteral("./QOR5/") + objName + QStringLiteral("/PARSE/") + m_fktLogo; }
    // Sets an item of the driver's type node (named FktLogo & key).
    void setOption(const QString &key, const QString &value)
    {
        qor::WriteConf(typePath(), m_fktLogo + key, false, value);
    }

    // The records the driver hands to the framing for the action.
    QStringList send(const QString &xml, qint32 *result = nullptr)
    {
        sink.clear();
        qint32 word = 0;
        driver->Send(xml, word);
        if (result)
            *result = word;
        return sink.sent;
    }
    // The actions the driver raises for the record, without schema names.
    // A device's answer comes after the loop has turned: with answerTurnMs
    // set, the virtual clock first moves on that far.
    QStringList receive(const QString &record)
    {
        turn();
        sink.clear();
        driver->Received(record);
        QStringList actions;
        for (const QString &xml : sink.received)
            actions.append(ActionText(xml));
        return actions;
    }
    // Lets the loop turn (answerTurnMs of virtual time) before a device's
    // record comes in.
    void turn()
    {
        if (answerTurnMs > 0)
            loop.advance(answerTurnMs);
    }
    // The controller's LinkStart while the link is below Start: the driver
    // reports its link (and, as most locks do, starts its time-outs).
    void startLink()
    {
        host.linkState = -3;
        send(QStringLiteral("<LinkStart/>"));
        sink.clear();
    }

    // The records the driver put into the controller's send road.
    QStringList queued() const
    {
        QStringList records;
        for (const FakeDriverHost::Queued &q : host.queued) {
            qor::XmlDocClass doc;
            doc.Init(QStringLiteral("N"), true);
            doc.LoadXml(WithoutSchemaRef(q.record));
            doc.SelectRootElement();
            records.append(doc.GetAttrNameVal(QStringLiteral("Cryptogram")).toString());
        }
        return records;
    }

    // The object whose driver start declares: QOR1 (the device side) unless
    // a test sets a PMS-side object.
    QString objName = QStringLiteral("QOR1");
    std::optional<ConfFile> conf;
    FakeDriverHost host;
    qor::ObjPropertyCol col;
    std::unique_ptr<qor::ParseMainClass> driver;
    DriverSink sink;
    // How far the clock moves before each record the device sends (0: the
    // record comes in the same turn, for drivers whose tests need that).
    int answerTurnMs = 0;

private:
    QString m_fktLogo;
};

} // namespace qortest
