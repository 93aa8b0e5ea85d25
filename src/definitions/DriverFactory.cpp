// The registry of drivers by class stem.
#include "definitions/DriverFactory.h"

#include "definitions/DriverStems.h"
#include "layers/ParseMainClass.h"

namespace qor {

DriverFactory &DriverFactory::instance()
{
    static DriverFactory factory;
    return factory;
}

void DriverFactory::add(const QString &stem, DriverCreator create, DriverOptionDeclarer declareOptions)
{
    for (DriverEntry &entry : m_entries) {
        if (entry.stem == stem) {
            entry.create = std::move(create);
            entry.declareOptions = std::move(declareOptions);
            return;
        }
    }
    m_entries.append(DriverEntry{stem, std::move(create), std::move(declareOptions)});
}

const DriverEntry *DriverFactory::find(const QString &stem) const
{
    for (const DriverEntry &entry : m_entries) {
        if (entry.stem == stem)
            return &entry;
    }
    return nullptr;
}

bool DriverFactory::hasCreator(const QString &stem) const
{
    const DriverEntry *entry = find(stem);
    return entry && entry->create;
}

QStringList DriverFactory::stems() const
{
    QStringList names;
    for (const DriverEntry &entry : m_entries)
        names.append(entry.stem);
    return names;
}

void DriverFactory::clear()
{
    m_entries.clear();
    m_tail = {};
}

QStringList CoreDriverStems()
{
    return {QStringLiteral("ParseSERV"),    QStringLiteral("ParseSvrEft"),  QStringLiteral("ParseSvrVXC"),
            QStringLiteral("ParseXML"),     QStringLiteral("ParseXML_Dls"), QStringLiteral("ParseXML_Pos"),
            QStringLiteral("ParseXML_Ludra"), QStringLiteral("ParseSIM"),   QStringLiteral("ParseKOVA"),
            QStringLiteral("ParseUNI"),     QStringLiteral("ParsePRN"),     QStringLiteral("ParseVXCCONV")};
}

void RegisterCoreDrivers(DriverFactory &factory)
{
    // The core drivers are entered without creators until they are built;
    // each one's registration replaces its entry here.
    for (const QString &stem : CoreDriverStems()) {
        if (!factory.find(stem))
            factory.add(stem, DriverCreator());
    }
}

void RegisterDrivers()
{
    RegisterCoreDrivers(DriverFactory::instance());
}

QStringList StemsWithoutCreator(const DriverFactory &factory)
{
    QStringList missing;
    for (const QString &stem : GetParserNameList()) {
        if (!factory.hasCreator(stem))
            missing.append(stem);
    }
    return missing;
}

} // namespace qor
