// What the source files of DbsConfModel share: the message box styles, the
// root and the fixed nodes of the tree, and a few small tests of texts and
// values. Only those files include it.
#pragma once

#include "core/ValueTests.h"
#include "core/Rounding.h"
#include "core/Variant.h"

#include <QRegularExpression>
#include <QString>

#include <optional>

namespace qor::dbsconfmodel {

// Message box styles: buttons and the warning icon.
inline constexpr int BoxOk = 0;
inline constexpr int BoxYesNoCancel = 3;
inline constexpr int BoxYesNo = 4;
inline constexpr int BoxWarning = 48;

inline const QString Root = QStringLiteral("ICFG");

struct NodeText
{
    const char *key;
    const char *text;
    const char *tag;
};

// The fixed nodes below the root: key, text, and the table or condition.
inline const NodeText Nodes[] = {
    {"ILAN", "ILAN Setup", "ILAN"},
    {"IRMS", "IRMS Setup", "IRMS"},
    {"Y6_QOR_YRMS_ID", "YRMS Import", "Y6_QOR_YRMS_ID"},
    {"Y6_QOR_ZFAC_ID", "ZFAC Import", "Y6_QOR_ZFAC_ID"},
    {"IRMS_D", "IRMS DuplChk", "IRMS"},
    {"IDRV", "IDRV Setup", "IDRV"},
    {"ISUP", "ISUP Setup", "ISUP"},
    {"IPOL", "IPOL Setup", "IPOL"},
    {"IERR", "IERR Setup", "IERR"},
    {"IPRN", "IPRN Setup", "IPRN"},
    {"IDMP", "IDMP Setup", "IDMP"},
    {"IDLR", "IDLR Setup", "IDLR"},
    {"IDRF", "IDRF Setup", "IDRF"},
    {"IDRF_C", "IDRF Check", "IDRF"},
    {"IACC", "IACC Setup", "IACC"},
    {"IDCO", "IDCO Setup", "IDCO"},
    {"IDCO_A", "AutoBalance", "IDCO_POST_TYPE LIKE 'A%'"},
    {"ICTT", "ICTT Setup", "ICTT"},
    {"ICTS", "ICTS Setup", "ICTS"},
    {"ICTD", "ICTD Setup", "ICTD"},
    {"ICTS_D", "ICTS DuplChk", "ICTS"},
    {"IRND", "IRND Setup", "IRND"},
};

inline const NodeText *findNode(const QString &key)
{
    for (const NodeText &n : Nodes) {
        if (key == QLatin1String(n.key))
            return &n;
    }
    return nullptr;
}

inline bool isPlainName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_]{0,29}$"));
    return plain.match(name).hasMatch();
}

inline bool isBracketed(const QString &text)
{
    return text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'));
}

inline std::optional<qint64> numberOf(const Variant &value)
{
    return RoundToInteger<qint64>(value);
}

// A switch column's truth: any number but 0, a fraction and a number beyond
// 64 bits included (rounding would turn 0.5 off, and leave 1e19 without a
// whole number); an empty value counts as 0.
inline bool switchOf(const Variant &value)
{
    return HasValue(value) && value.boolValue();
}

} // namespace qor::dbsconfmodel
