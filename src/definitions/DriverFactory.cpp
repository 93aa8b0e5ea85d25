// The registry of drivers by class stem.
#include "definitions/DriverFactory.h"

#include "definitions/DriverStems.h"
#include "definitions/CoreDriverOptions.h"
#include "definitions/DeviceDriverOptions.h"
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

void DriverFactory::setCreator(const QString &stem, DriverCreator create)
{
    for (DriverEntry &entry : m_entries) {
        if (entry.stem == stem) {
            entry.create = std::move(create);
            return;
        }
    }
    m_entries.append(DriverEntry{stem, std::move(create), DriverOptionDeclarer()});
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
    // The option groups built so far; the drivers' creators are set by the
    // drivers' own registrations (setCreator), which keep the group.
    for (const QString &stem : CoreDriverStems()) {
        const DriverEntry *entry = factory.find(stem);
        DriverCreator create = entry ? entry->create : DriverCreator();
        factory.add(stem, std::move(create), DriverOptionDeclarer());
    }
}

void RegisterDrivers()
{
    DriverFactory &factory = DriverFactory::instance();
    RegisterCoreDrivers(factory);
    // The option groups go last: they keep the creators entered before them.
    RegisterCoreDriverOptions(factory);
    RegisterDeviceDriverOptions(factory);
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
