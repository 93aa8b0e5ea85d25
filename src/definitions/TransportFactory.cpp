// The registry of transports by name.
#include "definitions/TransportFactory.h"

#include "definitions/LayerLists.h"
#include "layers/CommMainClass.h"

namespace qor {

// Holds the one registry of transport creators and the rules that turn a configured transport name
// into the class name to create. TCP and WCF depend on the side and become /S or /C, while a name
// in the class list stands for itself. The search for missing creators goes from the catalogue's
// names to the classes each one needs.
TransportFactory &TransportFactory::instance()
{
    // Built on the first call, so a registration that runs during static initialisation finds the
    // factory ready.
    static TransportFactory factory;
    return factory;
}

const QStringList &TransportClassNames()
{
    static const QStringList names = {
        QStringLiteral("WCF/S"), QStringLiteral("WCF/C"),   QStringLiteral("TCP/S"),   QStringLiteral("TCP/C"),
        QStringLiteral("TCP/NC"), QStringLiteral("TCP2"),   QStringLiteral("COM"),     QStringLiteral("COMEx"),
        QStringLiteral("FILE"),  QStringLiteral("FTP"),     QStringLiteral("HTTP"),    QStringLiteral("OCX_SRP"),
        QStringLiteral("TCP_IDX"), QStringLiteral("DBS"),   QStringLiteral("SIM"),
    };
    return names;
}

QString TransportClassName(const QString &layer1, const QString &side)
{
    if (layer1 == QStringLiteral("TCP") || layer1 == QStringLiteral("WCF")) {
        if (side == QStringLiteral("QOR"))
            return layer1 + QStringLiteral("/S");
        if (side == QStringLiteral("PMS"))
            return layer1 + QStringLiteral("/C");
        return QString();
    }
    return TransportClassNames().contains(layer1) ? layer1 : QString();
}

QStringList TransportNamesWithoutCreator(const TransportFactory &factory)
{
    QStringList missing;
    for (const QString &name : StdLayerNames(LayerKind::Comm) + FurtherLayerNames(LayerKind::Comm)) {
        QStringList classes;
        if (name == QStringLiteral("TCP") || name == QStringLiteral("WCF"))
            classes = {name + QStringLiteral("/S"), name + QStringLiteral("/C")};
        else if (TransportClassNames().contains(name))
            classes = {name};
        // One class without a creator is enough: TCP with TCP/S entered but not TCP/C is listed,
        // and the break keeps it to one entry. A catalogue name without a class leaves the list
        // empty and is not reported.
        for (const QString &cls : std::as_const(classes)) {
            if (!factory.hasCreator(cls)) {
                missing.append(name);
                break;
            }
        }
    }
    return missing;
}

} // namespace qor
