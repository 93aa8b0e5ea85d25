// Entry point of the interface program. It opens the configuration named on
// the command line (or the first-start document when there is none) and
// reports the objects it holds with their interface types. The link
// controller and the main window build on this start.
#include "app/LinkClasses.h"
#include "core/ConfStoreHost.h"
#include "xml/XmlConfigModule.h"
#include "definitions/FktLogoBuilders.h"
#include "definitions/FktLogoCatalogue.h"
#include "monitor/MonHooks.h"
#include "platform/PlatformServices.h"
#include "xml/XmlDocClass.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

using namespace qor;

namespace {

// The object nodes QOR<n> and PMS<n> below the root, in document order.
QStringList objectNames()
{
    QStringList names;
    XmlDocClass &doc = GetConfDoc();
    doc.SelectRootElement();
    if (!doc.SelectItemList(GetRootPath() + QStringLiteral("/*")))
        return names;
    for (qint32 i = 0; i < doc.GetItemCount(); ++i) {
        const QString name = doc.GetItemName(i);
        if (name.startsWith(QLatin1String("QOR")) || name.startsWith(QLatin1String("PMS")))
            names.append(name);
    }
    return names;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Qor5"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QOR_VERSION_TEXT));
    QTextStream out(stdout);
    out << "Qor5 " << QCoreApplication::applicationVersion() << Qt::endl;

    InstallPlatformServices();
    HeadlessConfStoreHost host;
    ScopedConfStoreHost hostScope(&host);
    InitFktLogoList();
    RegisterLinkClasses();
    // The monitor lives below the catalogue; it learns the default types here.
    SetDefFktLogoHook([](const QString &side) { return GetDefFktLogo(side); });

    const QString confFile = GetConfFileName();
    host.setConfigXmlName(false, confFile);
    if (!OpenConf(confFile)) {
        out << "Configuration " << confFile << " cannot be used" << Qt::endl;
        return 1;
    }
    const bool firstStart = host.configMode();
    out << "Configuration: " << (firstStart ? GetTmpConfFile() + QStringLiteral(" (first start)") : confFile)
        << Qt::endl;
    for (const QString &obj : objectNames()) {
        const QString side = obj.left(3);
        QString fktLogo = ReadConf(GetParsePath(obj), QStringLiteral("FktLogo"), true);
        if (fktLogo.isEmpty())
            fktLogo = GetDefFktLogo(side);
        out << "  " << obj << "  " << fktLogo << "  " << GetFktLogoDesc(fktLogo) << Qt::endl;
    }
    // The working copy of a first start lives only as long as the program.
    if (firstStart)
        QFile::remove(GetTmpConfFile());
    return 0;
}
