// A stage for the driver groups' options: the catalogue, the driver factory
// with stand-in drivers for the core stems and two telephone stems, the
// core option groups and the common tail, the system code pages 1252 (ANSI)
// and 850 (OEM), and a driver node loaded per test.
#pragma once

#include "DefinitionTestKit.h"

#include "core/CodePage.h"
#include "core/DeclarationDefaults.h"
#include "core/ObjPropertyCol.h"
#include "definitions/CoreDriverOptions.h"
#include "definitions/DriverFactory.h"
#include "definitions/FktLogoBuilders.h"
#include "definitions/ParseDefinitions.h"
#include "layers/ParseMainClass.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "actions/BuiltInSchemas.h"

namespace qortest {

// A driver whose incoming schemas are the built-in set (with PostSimple and
// PostRequest) or none at all.
class StandInDriver : public qor::ParseMainClass
{
public:
    explicit StandInDriver(bool postings) : postings(postings) {}
    void SetSchemaCache(qor::XmlDocClass *out, qor::XmlDocClass *in) override
    {
        if (postings)
            qor::SetStdSchemaCache(*out, *in);
    }
    bool postings;
};

class DriverOptionsTest : public DefinitionTest
{
protected:
    void SetUp() override
    {
        DefinitionTest::SetUp();
        m_pages = qor::SystemCodePages::current();
        qor::SystemCodePages::setCurrent(qor::SystemCodePages());
        qor::InitFktLogoList();
        qor::DriverFactory &factory = qor::DriverFactory::instance();
        factory.clear();
        qor::RegisterDrivers();
        qor::RegisterCoreDriverOptions(factory);
        QStringList stems = qor::CoreDriverStems();
        stems << QStringLiteral("ParseA44") << QStringLiteral("ParseCSB");
        for (const QString &stem : stems) {
            // The call-accounting switch CSB stands for a driver that posts nothing.
            const bool postings = stem != QStringLiteral("ParseCSB");
            const qor::DriverEntry *entry = factory.find(stem);
            factory.add(stem, [postings] { return std::make_unique<StandInDriver>(postings); },
                        entry ? entry->declareOptions : qor::DriverOptionDeclarer());
        }
    }
    void TearDown() override
    {
        qor::DriverFactory::instance().clear();
        qor::RegisterDrivers();
        qor::SystemCodePages::setCurrent(m_pages);
        DefinitionTest::TearDown();
    }

    // A configuration with one object whose driver node holds the type code,
    // the driver-node attributes and a type node with its attributes.
    void object(const QString &objName, const QString &fktLogo, const QString &typeAttrs = QString(),
                const QString &parseAttrs = QString(), const QString &parseChildren = QString())
    {
        load(QStringLiteral("<QOR5><%1><PARSE FktLogo=\"%2\" %4><%2 %3/>%5</PARSE></%1><GENERAL/></QOR5>")
                 .arg(objName, fktLogo, typeAttrs, parseAttrs, parseChildren));
        m_objName = objName;
        m_fktLogo = fktLogo;
    }
    qint32 declare(bool raise = false)
    {
        qor::ObjPropertyCol objects;
        objects.set(QStringLiteral("ObjName"), m_objName);
        return qor::DefParseObject(driver, objects, &editor, desc, raise);
    }
    // The error a declaration raises; number 0 when it raises none.
    qor::RaisedError raised(bool raise = true)
    {
        try {
            declare(raise);
        } catch (const qor::RaisedError &error) {
            return error;
        }
        return qor::RaisedError(0, QString(), QString());
    }
    QString parsePath() const { return QStringLiteral("./QOR5/") + m_objName + QStringLiteral("/PARSE"); }
    QString typePath() const { return parsePath() + QLatin1Char('/') + m_fktLogo; }
    QString typeAttr(const QString &name) const { return attr(typePath(), name); }
    QString parseAttr(const QString &name) const { return attr(parsePath(), name); }
    QString typeHelp(const QString &item) const
    {
        return attr(typePath() + QStringLiteral("/CONFIG/") + item, QStringLiteral("ToolTip"));
    }
    QStringList typeItems() const { return definitions(typePath()); }
    QStringList typeValues(const QString &item) const { return suggestions(typePath(), item); }
    // The repair-sink lines that are warnings (no number, no item).
    QStringList warnings() const
    {
        QStringList lines;
        for (const qor::ConfRepair &repair : repairs) {
            if (repair.number == 0 && repair.item.isEmpty())
                lines.append(repair.description);
        }
        return lines;
    }

    std::unique_ptr<qor::ParseMainClass> driver;
    QString desc;

private:
    qor::SystemCodePages m_pages;
    QString m_objName;
    QString m_fktLogo;
};

} // namespace qortest
