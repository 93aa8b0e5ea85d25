// A stage for the telephone-switch and layout option tests: the catalogue
// built, every driver stem given a stand-in driver that tells which stem
// created it (and posts nothing, so the common tail declares no
// double-posting items of its own), and one device object whose driver node
// holds the type code under test.
#pragma once

#include "DefinitionTestKit.h"

#include "core/ObjPropertyCol.h"
#include "definitions/DriverFactory.h"
#include "definitions/DriverStems.h"
#include "definitions/FktLogoCatalogue.h"
#include "definitions/FktLogoBuilders.h"
#include "definitions/ParseDefinitions.h"
#include "layers/ParseMainClass.h"
#include "actions/BuiltInSchemas.h"

namespace qortest {

class StemDriver : public qor::ParseMainClass
{
public:
    explicit StemDriver(QString stem) : stem(std::move(stem)) {}
    void SetSchemaCache(qor::XmlDocClass *, qor::XmlDocClass *) override {}
    QString stem;
};

// A driver whose incoming schemas carry postings.
class PostingDriver : public qor::ParseMainClass
{
public:
    void SetSchemaCache(qor::XmlDocClass *out, qor::XmlDocClass *in) override { qor::SetStdSchemaCache(*out, *in); }
};

class DriverOptionTest : public DefinitionTest
{
protected:
    void SetUp() override
    {
        DefinitionTest::SetUp();
        qor::InitFktLogoList();
        qor::DriverFactory &factory = qor::DriverFactory::instance();
        factory.clear();
        qor::RegisterDrivers();
        for (const QString &stem : qor::GetParserNameList())
            factory.setCreator(stem, [stem] { return std::make_unique<StemDriver>(stem); });
    }
    void TearDown() override
    {
        qor::DriverFactory::instance().clear();
        qor::RegisterDrivers();
        DefinitionTest::TearDown();
    }

    // A device object QOR1 of the type; typeAttributes and typeContent go
    // into its type node.
    static void loadType(const QString &fktLogo, const QString &typeAttributes = QString(),
                         const QString &typeContent = QString(), const QString &parseAttributes = QString())
    {
        load(QStringLiteral("<QOR5><QOR1><PARSE FktLogo=\"%1\" %2><%1 %3>%4</%1></PARSE></QOR1><PMS1/><GENERAL/></QOR5>")
                 .arg(fktLogo, parseAttributes, typeAttributes, typeContent));
    }
    qint32 declare(bool raise = false)
    {
        qor::ObjPropertyCol objects;
        objects.set(QStringLiteral("ObjName"), QStringLiteral("QOR1"));
        return qor::DefParseObject(driver, objects, &editor, desc, raise);
    }
    QString createdStem() const
    {
        const auto *standIn = dynamic_cast<const StemDriver *>(driver.get());
        return standIn ? standIn->stem : QString();
    }
    static QString typePath(const QString &fktLogo) { return ParsePath + QLatin1Char('/') + fktLogo; }
    // The help text of an item's definition.
    static QString help(const QString &path, const QString &item)
    {
        return attr(path + QStringLiteral("/CONFIG/") + item, QStringLiteral("ToolTip"));
    }
    static QString sheet(const QString &path, const QString &item)
    {
        return attr(path + QStringLiteral("/CONFIG/") + item, QStringLiteral("Image"));
    }

    // The common items of a device object's driver node, all valid, so that
    // a call with the raise flag reaches the driver's own items.
    static inline const QString CommonItems =
        QStringLiteral("Simulation=\"Y\" XmlPackEmptyAttr=\"Y\" XmlDecl=\"N\" InLineSchema=\"N\" "
                       "GetParseConfig=\"GetParseConfig\" LA_TimeOut=\"3000\" ParseCharSet=\"850\" "
                       "CharPlaceHolder_Def=\"|||\"");
    static inline const QString ParsePath = QStringLiteral("./QOR5/QOR1/PARSE");
    static inline const QString LanguagePath = QStringLiteral("./QOR5/QOR1/PARSE/Language");
    static inline const QString VipPath = QStringLiteral("./QOR5/QOR1/PARSE/VIP");

    std::unique_ptr<qor::ParseMainClass> driver;
    QString desc;
};

} // namespace qortest
