// The definitions' view of the machine.
#include "definitions/DefinitionPlatform.h"

#include "core/CodePage.h"
#include "core/HostInfo.h"
#include "core/PrinterInfo.h"
#include "core/RegionalSettings.h"
#include "definitions/FktLogoCatalogue.h"
#include "core/Registry.h"

#include <QDir>

namespace qor {

namespace {

DefinitionPlatform *&installed()
{
    static DefinitionPlatform *platform = nullptr;
    return platform;
}

} // namespace

DefinitionPlatform &DefinitionPlatform::current()
{
    static SystemDefinitionPlatform system;
    return installed() ? *installed() : system;
}

DefinitionPlatform *DefinitionPlatform::install(DefinitionPlatform *platform)
{
    DefinitionPlatform *previous = installed();
    installed() = platform;
    return previous;
}

QStringList SystemDefinitionPlatform::printerNames()
{
    QStringList names;
    GetPrinterList(names);
    return names;
}

std::optional<PrinterTrays> SystemDefinitionPlatform::selectPrinter(const QString &deviceName)
{
    if (!SelectPrinter(deviceName))
        return std::nullopt;
    PrinterTrays trays;
    const std::optional<PrinterEntry> printer = CurrentPrinter();
    if (!printer)
        return trays;
    QList<qint16> numbers;
    QStringList names;
    if (GetPrinterBins(*printer, numbers, names) > 0) {
        for (qsizetype i = 0; i < numbers.size(); ++i)
            trays.bins.append(PaperBin{numbers.at(i), names.value(i)});
        // The print service reports no current bin; printing starts at the
        // first that the driver names.
        trays.currentBin = numbers.first();
    }
    return trays;
}

QString SystemDefinitionPlatform::hostName()
{
    try {
        return GetHostName(QString());
    } catch (...) {
        return QString();
    }
}

QString SystemDefinitionPlatform::currentFolder()
{
    return QDir::currentPath();
}

QString SystemDefinitionPlatform::regionalValue(RegionalItem item)
{
    switch (item) {
    case RegionalItem::CurrSymbol:
        return GetCurrSymbol();
    case RegionalItem::CurrSeparator:
        return GetCurrSeparator();
    case RegionalItem::CurrDigits:
        return GetCurrDigits();
    case RegionalItem::NumSeparator:
        return GetNumSeparator();
    case RegionalItem::NumDigits:
        return GetNumDigits();
    }
    return QString();
}

qint32 SystemDefinitionPlatform::ansiCodePage()
{
    qint32 lcid = -1;
    return GetLocaleCodePage(lcid, false);
}

QStringList SystemDefinitionPlatform::odbcDrivers()
{
    const std::optional<RegKeyList> keys =
        EnumRegKey(RegRoot::LocalMachine, QStringLiteral("SOFTWARE\\ODBC\\ODBCINST.INI"), true);
    QStringList names;
    if (keys) {
        for (const QString &name : keys->names) {
            if (!name.isEmpty())
                names.append(name);
        }
    }
    return names;
}

bool SystemDefinitionPlatform::dbsMode()
{
    return GetDefFktLogo(QStringLiteral("PMS")) == QStringLiteral("SERV");
}

QString SystemDefinitionPlatform::mailerProfileValue(const QString &valueName)
{
    qint32 kind = RegKindText;
    return ReadRegValue(RegRoot::LocalMachine, QStringLiteral("SOFTWARE\\Public Domain\\Blat"), valueName, kind);
}

} // namespace qor
