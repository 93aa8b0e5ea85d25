// Evaluation of the framing and transport rules of the catalogue rows.
#include "definitions/LayerLists.h"

#include "xml/XmlConfigModule.h"
#include "core/RaisedError.h"

#include "definitions/FktLogoCatalogue.h"

using namespace Qt::StringLiterals;

namespace qor {

namespace {

const QStringList StdProt = {
    u"LLC_ACOM"_s, u"LLC_AOM"_s, u"LLC_BLK"_s, u"LLC_BMP"_s, u"LLC_BSC"_s, u"LLC_CAX"_s,
    u"LLC_FDX"_s,  u"LLC_HDX"_s, u"LLC_PRN"_s, u"LLC_RC2"_s, u"LLC_S20"_s, u"LLC_UNI"_s,
    u"N"_s,        u"STD"_s,     u"ISO"_s,     u"ISOA"_s,
};
const QStringList FurtherProt = {
    u"LLC_SIM"_s, u"VXCV24"_s,  u"VXCTCP"_s,  u"LLC_BGT"_s,    u"LLC_CME"_s, u"LLC_DAS"_s,
    u"LLC_DTW"_s, u"LLC_EBP"_s, u"LLC_ERI"_s, u"LLC_HCZ"_s,    u"LLC_HPC"_s, u"LLC_HSK"_s,
    u"LLC_JIS"_s, u"LLC_M18"_s, u"LLC_M1G"_s, u"LLC_MNS"_s,    u"LLC_MTX"_s, u"LLC_N2I"_s,
    u"LLC_NCS"_s, u"LLC_NHC"_s, u"LLC_NKT"_s, u"LLC_PEG"_s,    u"LLC_SAE"_s, u"LLC_SLB"_s,
    u"LLC_SLVCDR"_s, u"LLC_TP2"_s, u"LLC_VCT"_s, u"LLC_WSW"_s,
};
const QStringList StdComm = {
    u"COM"_s, u"COMEx"_s, u"FILE"_s, u"FTP"_s, u"TCP"_s, u"TCP/S"_s, u"TCP/C"_s, u"TCP2"_s,
};
const QStringList FurtherComm = {
    u"TCP/NC"_s, u"WCF"_s, u"WCF/S"_s,   u"WCF/C"_s,   u"HTTP"_s,    u"DBS"_s,
    u"SIM"_s,    u"DLL_SLS"_s, u"DLL_IGL"_s, u"DLL_FEI"_s, u"OCX_SRP"_s,
};

// True when the item equals one whole item of the list split at the
// separator; a list without a value holds nothing.
bool hasListItem(const QString &list, const QString &item, QChar separator)
{
    return !list.isEmpty() && list.split(separator).contains(item);
}

int layerList(const QString &fktLogo, LayerKind kind, QStringList &list, QString &defaultLayer)
{
    const FktLogoRow *row = FindFktLogoRow(fktLogo);
    if (!row)
        return -1;
    return EvalLayerRule(kind == LayerKind::Prot ? row->ProtLayers : row->CommLayers, kind, list, defaultLayer);
}

} // namespace

const QStringList &StdLayerNames(LayerKind kind)
{
    return kind == LayerKind::Prot ? StdProt : StdComm;
}

const QStringList &FurtherLayerNames(LayerKind kind)
{
    return kind == LayerKind::Prot ? FurtherProt : FurtherComm;
}

int EvalLayerRule(const QString &rule, LayerKind kind, QStringList &list, QString &defaultLayer)
{
    const QStringList items = rule.split(u'|');
    const QString def = items.value(0);
    const QString additions = items.value(1);
    const QString removals = items.value(2);
    defaultLayer = def;

    const QStringList &stdNames = StdLayerNames(kind);
    QStringList candidates{def};
    for (const QStringList *names : {&stdNames, &FurtherLayerNames(kind)}) {
        for (const QString &name : *names) {
            if (name != def)
                candidates.append(name);
        }
    }

    const bool addStd = hasListItem(additions, u"DEF"_s, u'+');
    const bool addAll = hasListItem(additions, u"ALL"_s, u'+');
    list = QStringList{QString()};
    for (const QString &name : std::as_const(candidates)) {
        bool offered;
        if (hasListItem(removals, name, u'-'))
            offered = name == def;
        else
            offered = name == def || (addStd && stdNames.contains(name)) || addAll
                      || hasListItem(additions, name, u'+');
        if (!offered)
            continue;
        // A default without a name leaves the first element empty; the next
        // offered name takes it.
        if (list.last().isEmpty())
            list.last() = name;
        else
            list.append(name);
    }
    return int(list.size()) - 1;
}

int GetProtLayerList(const QString &fktLogo, QStringList &list, QString &defaultLayer)
{
    return layerList(fktLogo, LayerKind::Prot, list, defaultLayer);
}

int GetCommLayerList(const QString &fktLogo, QStringList &list, QString &defaultLayer)
{
    return layerList(fktLogo, LayerKind::Comm, list, defaultLayer);
}

namespace {
// The object's type code, or empty when its driver node has none.
QString objectFktLogo(const ObjPropertyCol &col)
{
    try {
        return ReadConf(GetParsePath(col), QStringLiteral("FktLogo"), false);
    } catch (const RaisedError &) {
        return QString();
    }
}
} // namespace

int GetProtLayerList(const ObjPropertyCol &col, QStringList &list, QString &defaultLayer)
{
    const QString fktLogo = objectFktLogo(col);
    return fktLogo.isEmpty() ? -1 : GetProtLayerList(fktLogo, list, defaultLayer);
}

int GetCommLayerList(const ObjPropertyCol &col, QStringList &list, QString &defaultLayer)
{
    const QString fktLogo = objectFktLogo(col);
    return fktLogo.isEmpty() ? -1 : GetCommLayerList(fktLogo, list, defaultLayer);
}

} // namespace qor
