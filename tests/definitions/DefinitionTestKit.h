// A small stage for the definition tests: the configuration document loaded
// from a text, a configuration name for the messages, a platform that gives
// the same printers, host, folder and regional values on every machine, and
// the repairs that reached the monitor sink.
#pragma once

#include "core/ConfStoreHost.h"
#include "xml/XmlConfigModule.h"
#include "definitions/ConfDeclarer.h"
#include "definitions/ConfRepairSink.h"
#include "definitions/DefinitionPlatform.h"
#include "definitions/DefinitionRun.h"
#include "xml/XmlDocClass.h"

#include <QMap>
#include <gtest/gtest.h>

namespace qortest {

class FakeDefinitionPlatform : public qor::DefinitionPlatform
{
public:
    QStringList printers = {QStringLiteral("Front Desk"), QStringLiteral("Slip")};
    // One printer has named trays and the other has none, so both situations are available.
    QMap<QString, qor::PrinterTrays> trays = {
        {QStringLiteral("Front Desk"), {{{1, QStringLiteral("Upper")}, {7, QStringLiteral("Manual")}}, 7}},
        {QStringLiteral("Slip"), {{}, 4}},
    };
    QString host = QStringLiteral("FRONT01");
    QString folder = QStringLiteral("C:\\Qor5");
    QMap<qor::RegionalItem, QString> regional = {
        {qor::RegionalItem::CurrSymbol, QStringLiteral("EUR")}, {qor::RegionalItem::CurrSeparator, QStringLiteral(",")},
        {qor::RegionalItem::CurrDigits, QStringLiteral("2")},   {qor::RegionalItem::NumSeparator, QStringLiteral(",")},
        {qor::RegionalItem::NumDigits, QStringLiteral("2")},
    };
    qint32 codePage = 1252;
    QStringList odbc;
    bool service = false;
    bool dbs = false;
    QMap<QString, QString> mailerProfile;
    QStringList selected;

    QStringList printerNames() override { return printers; }
    std::optional<qor::PrinterTrays> selectPrinter(const QString &deviceName) override
    {
        // An unknown printer gives no result and is not recorded; selected therefore lists
        // successful selections only, in call order.
        if (!trays.contains(deviceName))
            return std::nullopt;
        selected.append(deviceName);
        return trays.value(deviceName);
    }
    QString hostName() override { return host; }
    QString currentFolder() override { return folder; }
    // A regional item without an entry comes back as an empty string.
    QString regionalValue(qor::RegionalItem item) override { return regional.value(item); }
    qint32 ansiCodePage() override { return codePage; }
    QStringList odbcDrivers() override { return odbc; }
    bool serviceInstalled() override { return service; }
    bool dbsMode() override { return dbs; }
    QString mailerProfileValue(const QString &valueName) override { return mailerProfile.value(valueName); }
};

class DefinitionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The installed host, platform and sink refer to members of this fixture, so the previous
        // ones are kept for TearDown to restore before the fixture is destroyed.
        m_previousHost = qor::ConfStoreHost::install(&host);
        host.setConfigXmlName(false, QStringLiteral("Qor5Config.Xml"));
        m_previousPlatform = qor::DefinitionPlatform::install(&platform);
        m_previousSink = qor::SetConfRepairSink([this](const qor::ConfRepair &repair) { repairs.append(repair); });
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp.
        qor::SetConfRepairSink(m_previousSink);
        qor::DefinitionPlatform::install(m_previousPlatform);
        qor::ConfStoreHost::install(m_previousHost);
    }

    static void load(const QString &xml)
    {
        qor::GetConfDoc().LoadXml(xml);
        // Loading must not count as a change, so that GetConfChanged speaks for the declarations
        // that follow.
        qor::SetConfChanged(false);
    }
    // A missing attribute and an empty one both read as empty here; has tells them apart.
    static QString attr(const QString &path, const QString &name) { return qor::ReadConf(path, name, true); }
    static bool has(const QString &path, const QString &name) { return qor::ConfExist(path, name); }
    // The texts of the VALUE children of an item's definition.
    static QStringList suggestions(const QString &path, const QString &item)
    {
        qor::XmlDocClass &doc = qor::GetConfDoc();
        QStringList values;
        // The selection is state of the shared document and the loop reads from it by index, so no
        // other selection may come in between.
        if (!doc.SelectItemList(path + QStringLiteral("/CONFIG/") + item + QStringLiteral("/VALUE")))
            return values;
        for (qint32 i = 0; i < doc.GetItemCount(); ++i)
            values.append(doc.GetItemNumVal(i).toString());
        return values;
    }
    // The names of the item definitions of a node, in order.
    static QStringList definitions(const QString &path)
    {
        QStringList names;
        qor::XmlDocClass &doc = qor::GetConfDoc();
        if (!doc.SelectItemList(path + QStringLiteral("/CONFIG/*")))
            return names;
        for (qint32 i = 0; i < doc.GetItemCount(); ++i)
            names.append(doc.GetItemName(i));
        return names;
    }

    qor::HeadlessConfStoreHost host;
    FakeDefinitionPlatform platform;
    qor::ConfDeclarer editor{qor::DeclarePolicy::Editor};
    QList<qor::ConfRepair> repairs;

private:
    // These pointers are only borrowed for restoring; the fixture does not delete them.
    qor::ConfStoreHost *m_previousHost = nullptr;
    qor::DefinitionPlatform *m_previousPlatform = nullptr;
    qor::ConfRepairSink m_previousSink;
};

} // namespace qortest
