// The record parts the SL1 drivers build alike.
#include "drivers/pbx/SlRecordParts.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <QStringList>

namespace qor {

void ForEachEquipmentSwitch(const QString &statuses, const QString &numbers, bool remove,
                            const std::function<void(const EquipmentSwitch &)> &each)
{
    const QStringList statusList = statuses.split(u'|');
    const QStringList numberList = numbers.split(u'|');
    for (qsizetype i = 0; i < numberList.size(); ++i) {
        if (i >= statusList.size())
            throw RaisedError(Parse_Global, QString(),
                              QStringLiteral("EquipmentStatus has no status for the number \"") + numberList[i] + u'"');
        const QString status = statusList[i].trimmed();
        const QString number = numberList[i].trimmed();
        if (status.isEmpty() || number.isEmpty())
            continue;
        if (status == QLatin1String("1") || status == QLatin1String("2") || (status == QLatin1String("3") && !remove))
            each({true, number});
        else if (status == QLatin1String("0") || status == QLatin1String("3"))
            each({false, number});
    }
}

void OverlayTwoChars(QString &target, qsizetype at, const QString &line, qint32 position)
{
    if (position < 1 || line.size() < position + 1)
        return;
    target.replace(at, 2, line.mid(position - 1, 2));
}

} // namespace qor
