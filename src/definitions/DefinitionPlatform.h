// What the definitions ask of the machine they run on: the installed
// printers and their paper bins, this computer's name, the current folder,
// the user's regional settings, the installed database drivers, the
// service's installation, database mode and the mailer's stored profile.
// Everything goes through one installable object, so that declarations are
// the same on every machine when a test installs its own.
#pragma once

#include "core/PrinterSystem.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qor {

// The five regional settings that the general node can override.
enum class RegionalItem { CurrSymbol, CurrSeparator, CurrDigits, NumSeparator, NumDigits };

// The paper bins of a printer that could be made the current printer.
struct PrinterTrays
{
    QList<PaperBin> bins; // in the driver's order; empty when it reports none
    qint16 currentBin = 0;
};

class DefinitionPlatform
{
public:
    virtual ~DefinitionPlatform() = default;

    virtual QStringList printerNames() = 0;
    // Makes the printer of that device name the current printer and reports
    // its bins; nothing when no installed printer has that name.
    virtual std::optional<PrinterTrays> selectPrinter(const QString &deviceName) = 0;
    virtual QString hostName() = 0;
    // The folder that relative file names start from, without a separator at its end.
    virtual QString currentFolder() = 0;
    virtual QString regionalValue(RegionalItem item) = 0;
    // The system locale's ANSI code page; -1 when it cannot be read.
    virtual qint32 ansiCodePage() = 0;
    // Names of the installed ODBC drivers, in the system's order.
    virtual QStringList odbcDrivers() = 0;
    virtual bool serviceInstalled() = 0;
    virtual bool dbsMode() = 0;
    // A value of the command-line mailer's stored profile; empty when absent.
    virtual QString mailerProfileValue(const QString &valueName) = 0;

    // The platform in force: the installed one, else the system's.
    static DefinitionPlatform &current();
    // Installs a platform (nullptr restores the system's); returns the previous.
    static DefinitionPlatform *install(DefinitionPlatform *platform);
};

// The platform of this machine, through the core services. Database mode is
// the catalogue's (SetDbsModeQuery); whether the service is installed is
// reported by the start-up, which sets it here.
class SystemDefinitionPlatform : public DefinitionPlatform
{
public:
    QStringList printerNames() override;
    std::optional<PrinterTrays> selectPrinter(const QString &deviceName) override;
    QString hostName() override;
    QString currentFolder() override;
    QString regionalValue(RegionalItem item) override;
    qint32 ansiCodePage() override;
    QStringList odbcDrivers() override;
    bool serviceInstalled() override { return m_serviceInstalled; }
    bool dbsMode() override;
    QString mailerProfileValue(const QString &valueName) override;

    void setServiceInstalled(bool installed) { m_serviceInstalled = installed; }

private:
    bool m_serviceInstalled = false;
};

} // namespace qor
