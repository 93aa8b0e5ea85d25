// The registry of framings by name.
#include "definitions/FramingFactory.h"

#include "definitions/LayerLists.h"
#include "definitions/ProtDefaults.h"
#include "layers/ProtBLKClass.h"
#include "layers/ProtBMPClass.h"
#include "layers/ProtBSCClass.h"
#include "layers/ProtClass.h"
#include "layers/ProtFDXClass.h"
#include "layers/ProtHDXClass.h"
#include "layers/ProtJISClass.h"
#include "layers/ProtNKTClass.h"
#include "layers/ProtTCPClass.h"
#include "layers/ProtUNIClass.h"
#include "xml/XmlConfigModule.h"

namespace qor {

FramingFactory &FramingFactory::instance()
{
    static FramingFactory factory;
    return factory;
}

const QStringList &SpecialFramingNames()
{
    static const QStringList names = {
        QStringLiteral("LLC_ACOM"), QStringLiteral("LLC_AOM"),    QStringLiteral("LLC_BGT"),
        QStringLiteral("LLC_BMP"),  QStringLiteral("LLC_BLK"),    QStringLiteral("LLC_BSC"),
        QStringLiteral("LLC_CME"),  QStringLiteral("LLC_DAS"),    QStringLiteral("LLC_DTW"),
        QStringLiteral("LLC_EBP"),  QStringLiteral("LLC_ERI"),    QStringLiteral("LLC_FDX"),
        QStringLiteral("LLC_HCZ"),  QStringLiteral("LLC_HDX"),    QStringLiteral("LLC_HSK"),
        QStringLiteral("LLC_JIS"),  QStringLiteral("LLC_M18"),    QStringLiteral("LLC_M1G"),
        QStringLiteral("LLC_MNS"),  QStringLiteral("LLC_MTX"),    QStringLiteral("LLC_N2I"),
        QStringLiteral("LLC_NCS"),  QStringLiteral("LLC_NHC"),    QStringLiteral("LLC_NKT"),
        QStringLiteral("LLC_PEG"),  QStringLiteral("LLC_PRN"),    QStringLiteral("LLC_RC2"),
        QStringLiteral("LLC_S20"),  QStringLiteral("LLC_SAE"),    QStringLiteral("LLC_SIM"),
        QStringLiteral("LLC_SLB"),  QStringLiteral("LLC_SLVCDR"), QStringLiteral("LLC_TP2"),
        QStringLiteral("LLC_UNI"),  QStringLiteral("LLC_VCT"),    QStringLiteral("LLC_CAX"),
        QStringLiteral("LLC_HPC"),  QStringLiteral("LLC_WSW"),
    };
    return names;
}

QString FramingKey(const QString &layer2)
{
    return SpecialFramingNames().contains(layer2) ? layer2 : ProtDefaultsDefault;
}

namespace {

template<class Framing>
FramingCreator creatorOf()
{
    return [] { return std::unique_ptr<ProtMainClass>(std::make_unique<Framing>()); };
}

} // namespace

void RegisterFramings(FramingFactory &factory)
{
    factory.add(ProtDefaultsDefault, creatorOf<ProtClass>());
    for (const char *name : {"LLC_VCT", "LLC_CAX", "LLC_HPC"})
        factory.add(QString::fromLatin1(name), creatorOf<ProtTCPClass>());
    factory.add(QStringLiteral("LLC_BMP"), creatorOf<ProtBMPClass>());
    factory.add(QStringLiteral("LLC_BSC"), creatorOf<ProtBSCClass>());
    factory.add(QStringLiteral("LLC_FDX"), creatorOf<ProtFDXClass>());
    factory.add(QStringLiteral("LLC_HDX"), creatorOf<ProtHDXClass>());
    factory.add(QStringLiteral("LLC_BLK"), creatorOf<ProtBLKClass>());
    factory.add(QStringLiteral("LLC_JIS"), creatorOf<ProtJISClass>());
    factory.add(QStringLiteral("LLC_UNI"), creatorOf<ProtUNIClass>());
    factory.add(QStringLiteral("LLC_NKT"), creatorOf<ProtNKTClass>());
}

void RegisterFramings()
{
    RegisterFramings(FramingFactory::instance());
}

bool FramingWaitsForFreeLine(const QString &layer2)
{
    static const QStringList without = {
        ProtDefaultsDefault,        QStringLiteral("LLC_VCT"), QStringLiteral("LLC_CAX"), QStringLiteral("LLC_HPC"),
        QStringLiteral("LLC_BGT"),  QStringLiteral("LLC_ERI"), QStringLiteral("LLC_HSK"), QStringLiteral("LLC_SIM"),
    };
    return !without.contains(FramingKey(layer2));
}

qint64 LineBusyTimeOutSetting(const QString &protPath)
{
    bool ok = false;
    const qint64 ms = ReadConf(protPath, QStringLiteral("LineBusyTimeOut"), true).trimmed().toLongLong(&ok);
    return ok && ms >= LineBusyTimeOutMinMs && ms <= LineBusyTimeOutMaxMs ? ms : LineBusyLimitMs;
}

QStringList FramingNamesWithoutCreator(const FramingFactory &factory)
{
    QStringList missing;
    for (const QString &name : StdLayerNames(LayerKind::Prot) + FurtherLayerNames(LayerKind::Prot)) {
        if (!factory.hasCreator(FramingKey(name)))
            missing.append(name);
    }
    return missing;
}

} // namespace qor
