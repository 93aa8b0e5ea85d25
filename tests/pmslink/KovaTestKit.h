// The stage of the Kova tests: a configuration with one PMS-side Kova
// object, a driver whose events are recorded, the link context of the
// conversions and documents to convert into.
#pragma once

#include "support/LayerTestKit.h"
#include "support/Printers.h"

#include "pmslink/KovaToAction.h"

#include "core/ObjPropertyCol.h"
#include "layers/ParseMainClass.h"
#include "pmslink/KovaLinkContext.h"
#include "xml/XmlDocClass.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qortest {

// Records everything a driver raises.
class RecordingParseSink : public qor::ParseMainEvents
{
public:
    struct Sent
    {
        QString record;
        QString mon;
    };
    void OnSend(const QString &psBuffer, qint32 &, const QString &psMonBuffer) override
    {
        sent.push_back({psBuffer, psMonBuffer});
    }
    void OnReceived(qor::XmlDocClass *poXmlIn) override { received.append(poXmlIn->Xml(false, true)); }
    void OnError(qint32 piNumber, const QString &psSource, const QString &psDescr, const QString &psAction,
                 qint32 piMsgBox) override
    {
        errors.push_back({piNumber, psSource, psDescr, piMsgBox});
        if (qEnvironmentVariableIsSet("KOVA_TEST_TRACE"))
            qWarning("OnError %08x %s: %s", piNumber, qPrintable(psSource), qPrintable(psDescr));
        actions.append(psAction);
    }
    void OnMonDisplay(qint32 piMessType, const qor::Variant &psBuffer) override
    {
        mon.push_back({piMessType, psBuffer});
    }
    QList<qint32> errorNumbers() const
    {
        QList<qint32> numbers;
        for (const ErrorLine &line : errors)
            numbers.append(line.number);
        return numbers;
    }

    std::vector<Sent> sent;
    QStringList received;
    std::vector<ErrorLine> errors;
    QStringList actions;
    std::vector<MonLine> mon;
};

// The configuration of the PMS-side object PMS1 with the type node below.
QString KovaConfig(const QString &fktLogo = QStringLiteral("KOVA"), const QString &typeAttrs = QString(),
                   const QString &parseChildren = QString());

class KovaStage : public ::testing::Test
{
protected:
    explicit KovaStage(const QString &config = KovaConfig());

    // Turns a link record that declares fields into its schema and adds it
    // to the cache of doc (and of every document given to this stage).
    QString declare(const QString &lrRecord);
    // The converted document's root attribute, or "<absent>".
    QString attr(const QString &name);
    // Attribute of the index-th element of that name.
    QString itemAttr(const QString &element, int index, const QString &name);
    int count(const QString &xpath);

    ConfFile conf;
    qor::ObjPropertyCol col;
    qor::ParseMainClass driver;
    RecordingParseSink sink;
    qor::KovaLinkContext link;
    qor::XmlDocClass doc;
    qor::XmlDocClass linkDescription;
};



inline QString KovaConfig(const QString &fktLogo, const QString &typeAttrs, const QString &parseChildren)
{
    return QStringLiteral("<QOR5><QOR1/><PMS1><PARSE FktLogo=\"%1\" ParseCharSet=\"-1\" XmlPackEmptyAttr=\"Y\" "
                          "XmlDecl=\"N\" InLineSchema=\"N\"><%1 %2/>%3</PARSE><COMM Layer1=\"TCP_SVR\"/></PMS1>"
                          "<GENERAL/></QOR5>")
        .arg(fktLogo, typeAttrs, parseChildren);
}

inline KovaStage::KovaStage(const QString &config)
    : conf(config), link(&driver, &col, QStringLiteral("./QOR5/PMS1/PARSE"))
{
    col.set(QStringLiteral("ObjName"), QStringLiteral("PMS1"));
    driver.SetParseEvt(&sink);
    doc.Init(QStringLiteral("N"), true);
    linkDescription.Init(QStringLiteral("N"), true);
    linkDescription.LoadXml(QStringLiteral("<LinkDescription FktLogo=\"KOVA\"/>"));
    link.linkDescription = &linkDescription;
}

inline QString KovaStage::declare(const QString &lrRecord)
{
    qor::XmlDocClass scratch;
    scratch.Init(QStringLiteral("N"), true);
    EXPECT_TRUE(qor::KovaToXml(lrRecord, scratch, link)) << lrRecord.toStdString();
    const QString text = scratch.Xml(false, true);
    doc.AddSchemaCache(text);
    return text;
}

inline QString KovaStage::attr(const QString &name)
{
    doc.SelectRootElement();
    const qor::Variant value = doc.GetAttrNameVal(name);
    return value.isNull() || value.isEmpty() ? QStringLiteral("<absent>") : value.toString();
}

inline QString KovaStage::itemAttr(const QString &element, int index, const QString &name)
{
    if (!doc.SelectItemList(QStringLiteral("//") + element) || index >= doc.ElementItemNum())
        return QStringLiteral("<no item>");
    doc.SelectItem(index);
    const qor::Variant value = doc.GetAttrNameVal(name);
    return value.isNull() || value.isEmpty() ? QStringLiteral("<absent>") : value.toString();
}

inline int KovaStage::count(const QString &xpath)
{
    return doc.SelectItemList(xpath) ? doc.ElementItemNum() : 0;
}

} // namespace qortest
