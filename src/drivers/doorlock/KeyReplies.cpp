// The reply helpers of the door-lock drivers.
#include "drivers/doorlock/KeyReplies.h"

#include "actions/ActionAttributes.h"
#include "actions/ActionValue.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <QXmlStreamReader>

namespace qor {

ActionRecord KeyReplyOf(const ActionRecord &request, const QString &action)
{
    std::optional<ActionRecord> reply = ActionRecord::create(QStringLiteral("Qor_In_Action_") + action);
    if (!reply)
        throw RaisedError(Parse_Global, QString(), QStringLiteral("Error converting ActionType"));
    ActionValue to(*reply);
    CopyActionRec(ActionValue(request), to);
    return to.record();
}

std::pair<QString, QString> KeyResultOf(const DriverTable &table, const QStringList &keys)
{
    if (keys.isEmpty())
        return {};
    const QList<QStringList> rows = table.rows(QStringLiteral("text"));
    QStringList any = keys;
    any.last() = QStringLiteral("*");
    for (const QStringList &match : {keys, any}) {
        for (const QStringList &row : rows) {
            if (row.mid(0, match.size()) == match)
                return {row.value(match.size()),
                        QString(row.value(match.size() + 1)).replace(QStringLiteral("%1"), keys.last())};
        }
    }
    return {};
}

QString DroppedRequestLine(const QString &request)
{
    // Read as it stands: its schema is the driver's documents' business.
    QXmlStreamReader reader(request);
    while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::StartElement) {
    }
    return QStringLiteral("Key request for room %1 not sent: it waited past the request time-out")
        .arg(reader.attributes().value(QLatin1String("RoomNum")).toString().trimmed());
}

} // namespace qor
