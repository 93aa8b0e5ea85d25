// The ZVT status and result texts, from data/drivers/payment/ZvtTexts.tsv.
#include "drivers/payment/ZvtTexts.h"

#include "actions/DataTable.h"
#include "embedded/ZvtTextTable.h"

#include <QHash>

namespace qor {

namespace {

struct Texts
{
    QHash<QString, QString> status;
    QHash<QString, QString> result;
};

const Texts &texts()
{
    static const Texts t = [] {
        Texts made;
        for (const QStringList &cells : ReadDataTable(data::ZvtTextTable, data::ZvtTextTableSize))
            (cells.value(0) == QLatin1String("status") ? made.status : made.result)
                .insert(cells.value(1), cells.value(2));
        return made;
    }();
    return t;
}

} // namespace

QString ZvtTexts::status(const QString &code)
{
    const QString key = code.left(2);
    return texts().status.value(key, QStringLiteral("Status (") + key + u')');
}

QString ZvtTexts::result(const QString &code)
{
    if (code == QLatin1String("00"))
        return QStringLiteral("no error");
    // The codes of the network operator, compared as texts.
    if (code >= QLatin1String("01") && code <= QLatin1String("63"))
        return QStringLiteral("errorcode (") + code
               + QStringLiteral(") from network-operator system/authorisation-system");
    const auto it = texts().result.constFind(code);
    if (it != texts().result.cend())
        return *it;
    if (code == QLatin1String("FF"))
        return QStringLiteral("Error (") + code + u')';
    return QStringLiteral("errorcode (") + code + u')';
}

} // namespace qor
