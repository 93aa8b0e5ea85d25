// Answer statuses, from the checked-in table of codes and texts.
#include "actions/AnswerStatus.h"

#include "actions/DataTable.h"
#include "embedded/AnswerStatusTable.h"

#include <QDebug>
#include <QHash>
#include <QStringList>

namespace qor {

namespace {

// Languages with texts of their own: the guest-language numbers 1 to 6.
constexpr int OwnTextLanguages = 6;

struct StatusRow
{
    QString code;
    QStringList texts;  // English first, then languages 1 to 6; empty: English
};

struct StatusTable
{
    QHash<qint32, StatusRow> rows;
    StatusRow fallback;
    QHash<QString, qint32> numberOfCode;
};

const StatusTable &statusTable()
{
    static const StatusTable table = [] {
        StatusTable t;
        for (const QStringList &cells : ReadDataTable(data::AnswerStatusTable, data::AnswerStatusTableSize)) {
            StatusRow row{cells.value(1), cells.mid(2)};
            while (row.texts.size() < OwnTextLanguages + 1)
                row.texts.append(QString());
            if (cells.value(0) == u"*") {
                t.fallback = row;
                continue;
            }
            const qint32 number = cells.value(0).toInt();
            t.numberOfCode.insert(row.code, number);
            t.rows.insert(number, row);
        }
        return t;
    }();
    return table;
}

const StatusRow &rowOf(qint32 status)
{
    const StatusTable &table = statusTable();
    const auto it = table.rows.constFind(status);
    return it == table.rows.constEnd() ? table.fallback : *it;
}

} // namespace

QString AnswerStatusToStr(qint32 status)
{
    const StatusTable &table = statusTable();
    if (!table.rows.contains(status))
        qWarning().noquote() << QStringLiteral("Answer status %1 has no code, sent as \"%2\"")
                                    .arg(status)
                                    .arg(table.fallback.code);
    return rowOf(status).code;
}

// A code as it is compared: upper case, without the blanks of a padded field.
static QString comparableCode(const QString &code)
{
    return code.trimmed().toUpper();
}

bool IsAnswerStatusCode(const QString &code)
{
    return statusTable().numberOfCode.contains(comparableCode(code));
}

qint32 StrToAnswerStatus(const QString &code)
{
    return statusTable().numberOfCode.value(comparableCode(code), AnswerStatus_Unprocessible);
}

QString GetAnswerStatusText(qint32 status, qint32 language)
{
    const StatusRow &row = rowOf(status);
    if (language >= 1 && language <= OwnTextLanguages && !row.texts.at(language).isEmpty())
        return row.texts.at(language);
    return row.texts.at(0);
}

} // namespace qor
