// The layout items and amounts of the field-position drivers.
#include "drivers/messaging/FieldLayoutItems.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RegionalSettings.h"
#include "core/Rounding.h"
#include "xml/XmlConfigModule.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace qor {

qint16 LayoutWhole(const QString &node, const QString &item)
{
    const QString text = ReadConf(node, item);
    bool numeric = false;
    const qint64 value = text.trimmed().toLongLong(&numeric);
    if (!numeric || value > std::numeric_limits<qint16>::max() || value < std::numeric_limits<qint16>::min())
        throw RaisedError(Config_InvValue, QString(),
                          item + QStringLiteral(" is no whole number from -32768 to 32767: \"") + text + u'"');
    return qint16(value);
}

float LayoutMultiplier(const QString &node, const QString &item)
{
    const std::optional<double> value = LayoutNumber(ReadConf(node, item));
    return value ? float(*value) : 0.0f;
}

std::optional<double> LayoutNumber(const QString &text)
{
    const QString separator = GetNumSeparator();
    QString number = text.trimmed();
    if (!separator.isEmpty()) {
        number.replace(u'.', separator);
        number.replace(u',', separator);
        number.replace(separator, QStringLiteral("."));
    }
    static const QRegularExpression plain(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!plain.match(number).hasMatch())
        return std::nullopt;
    return number.toDouble();
}

qint64 RoundToEven(double value)
{
    return RoundToIntegerOrOverflow<qint64>(value);
}

std::optional<QString> ScaledAmount(const QString &text, float factor)
{
    const std::optional<double> value = LayoutNumber(text);
    if (!value)
        return std::nullopt;
    const float product = float(*value) * factor;
    return QString::number(RoundToEven(double(product)));
}

} // namespace qor
