// The identifier tables of the Kova record and the field reader.
#include "pmslink/KovaTables.h"

#include "actions/DataTable.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "embedded/KovaRecordTypes.h"
#include "embedded/KovaFieldIds.h"

#include <QHash>
#include <QList>
#include <QStringList>

namespace qor {

namespace {

// One row of a two-way table: the program's name, the Kova identifier and
// the directions in which the row serves.
struct KovaRow
{
    QString name;
    QString id;
    // Whether the row serves the lookup from name to id.
    bool writes = true;
    // Whether the row serves the lookup from id to name.
    bool reads = true;
};

// nameColumn: 0 when the name comes first, 1 when the id does.
QList<KovaRow> readRows(const char *data, std::size_t size, int nameColumn)
{
    QList<KovaRow> rows;
    for (const QStringList &cells : ReadDataTable(data, size)) {
        // The third cell tells the direction, so a shorter row is left out.
        if (cells.size() < 3)
            continue;
        KovaRow row;
        row.name = cells.at(nameColumn);
        row.id = cells.at(1 - nameColumn);
        // "read" closes the row for writing and "write" closes it for reading; any other text
        // leaves both directions open.
        row.writes = cells.at(2) != QLatin1String("read");
        row.reads = cells.at(2) != QLatin1String("write");
        rows.append(row);
    }
    return rows;
}

const QList<KovaRow> &recordRows()
{
    static const QList<KovaRow> rows = readRows(data::KovaRecordTypes, data::KovaRecordTypesSize, 0);
    return rows;
}

const QList<KovaRow> &fieldRows()
{
    static const QList<KovaRow> rows = readRows(data::KovaFieldIds, data::KovaFieldIdsSize, 1);
    return rows;
}

// A table looked up both ways; the first row of a name or id counts.
struct RowIndex
{
    // The two directions are filled independently. Two writing names may share one id: both then
    // find the id, while the id leads back to the first row that reads.
    explicit RowIndex(const QList<KovaRow> &rows)
    {
        for (const KovaRow &row : rows) {
            if (row.writes && !idByName.contains(row.name))
                idByName.insert(row.name, row.id);
            if (row.reads && !nameById.contains(row.id))
                nameById.insert(row.id, row.name);
        }
    }
    QHash<QString, QString> idByName;
    QHash<QString, QString> nameById;
};

// The table is told apart by its address, not its content, so rows must be the list returned by
// fieldRows() or recordRows(); any other list would be looked up among the records.
const RowIndex &indexOf(const QList<KovaRow> &rows)
{
    static const RowIndex fields(fieldRows());
    static const RowIndex records(recordRows());
    return &rows == &fieldRows() ? fields : records;
}

// An id or name that the index lacks comes back as an empty string, which the callers take as
// unknown.
QString byName(const QList<KovaRow> &rows, const QString &name)
{
    return indexOf(rows).idByName.value(name);
}

QString byId(const QList<KovaRow> &rows, const QString &id)
{
    return indexOf(rows).nameById.value(id);
}

bool isDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}

// A text of a family range "<stem><from>".."<stem><to>" in character-code
// order: the stem, then a rest that sorts between the bounds.
bool inRange(const QString &name, const QString &from, const QString &to)
{
    // The order is that of text, not of numbers: "DefRef100" and "DefRef5x" both lie between
    // "DefRef1" and "DefRef99". The callers therefore still check the rest for digits and for its
    // value.
    return QString::compare(name, from, Qt::CaseSensitive) >= 0 && QString::compare(name, to, Qt::CaseSensitive) <= 0;
}

// The field id of a numbered-family attribute; empty when the name lies in
// no family range, "-" when it lies in one but is not supported.
QString familyFieldId(const QString &name)
{
    static const QString unsupported = QStringLiteral("-");
    if (inRange(name, QStringLiteral("DefRef1"), QStringLiteral("DefRef99"))) {
        const QString rest = name.mid(6);
        // The attribute counts from 1 and the id from 0: DefRef1 becomes A0 and DefRef10 becomes
        // A9, while DefRef11 is in the range but unsupported.
        if (!isDigits(rest) || rest.toInt() < 1 || rest.toInt() > 10)
            return unsupported;
        return QStringLiteral("A") + QString::number(rest.toInt() - 1);
    }
    struct TwoStep
    {
        // The name before the number.
        const char *stem;
        // First character of the id for the numbers 0 to 9.
        const char *low;
        // First character of the id for the numbers 10 to 19.
        const char *high;
        // The highest number of the family; 20 opens the extra id "+A".
        int highMax;
    };
    // Discount5 becomes D5 and Discount15 becomes &5; Subtotal5 becomes S5 and Subtotal15 becomes
    // +5.
    static const TwoStep twoSteps[] = {{"Discount", "D", "&", 19}, {"Subtotal", "S", "+", 20}};
    for (const TwoStep &family : twoSteps) {
        const QString stem = QLatin1String(family.stem);
        if (!inRange(name, stem + QLatin1Char('0'), stem + QStringLiteral("99")))
            continue;
        const QString rest = name.mid(stem.size());
        if (!isDigits(rest))
            return unsupported;
        const int number = rest.toInt();
        if (number <= 9)
            return QLatin1String(family.low) + rest;
        // Subtotal20 has no units digit left to use and takes "+A"; Discount20 falls through to
        // unsupported.
        if (number == 20 && family.highMax == 20)
            return QStringLiteral("+A");
        // Skips the tens digit as well as the stem, so "15" leaves "5".
        if (number >= 10 && number <= 19)
            return QLatin1String(family.high) + name.mid(stem.size() + 1);
        return unsupported;
    }
    if (inRange(name, QStringLiteral("ServiceCharge1"), QStringLiteral("ServiceCharge99"))) {
        const QString rest = name.mid(13);
        if (!isDigits(rest))
            return unsupported;
        const int number = rest.toInt();
        if (number >= 1 && number <= 9)
            return QStringLiteral("%") + rest;
        // From 10 on the units digit counts up from "A", whose code is 65: ServiceCharge10 becomes
        // %A, ServiceCharge13 becomes %D and ServiceCharge19 becomes %J.
        if (number >= 10 && number <= 19)
            return QStringLiteral("%") + QChar(65 + name.mid(14).toInt());
        return unsupported;
    }
    if (inRange(name, QStringLiteral("Tax0"), QStringLiteral("Tax9"))) {
        const QString rest = name.mid(3);
        // "Tax10" sorts between "Tax0" and "Tax9", so the number has to be checked as well.
        if (!isDigits(rest) || rest.toInt() > 9)
            return unsupported;
        return QStringLiteral("T") + rest;
    }
    if (inRange(name, QStringLiteral("CrossReference0"), QStringLiteral("CrossReference9")))
        return QStringLiteral("X") + name.mid(14);
    return QString();
}

// The reverse of familyFieldId for two-character ids. The second character must be an ASCII digit,
// except after "%", where the letters A to J stand for 10 to 19: %D gives 68 - 65 = 3 and so
// ServiceCharge13. %0 has no name.
QString familyAttrName(const QString &id)
{
    if (id.size() != 2)
        return QString();
    const QChar last = id.at(1);
    const bool digit = last >= QLatin1Char('0') && last <= QLatin1Char('9');
    const QString d(last);
    switch (id.at(0).unicode()) {
    case 'A':
        // Shifts the number back by one: A0 is DefRef1 and A9 is DefRef10.
        return digit ? QStringLiteral("DefRef") + QString::number(last.digitValue() + 1) : QString();
    case 'D':
        return digit ? QStringLiteral("Discount") + d : QString();
    case '&':
        return digit ? QStringLiteral("Discount1") + d : QString();
    case 'S':
        return digit ? QStringLiteral("Subtotal") + d : QString();
    case '+':
        return digit ? QStringLiteral("Subtotal1") + d : QString();
    case 'T':
        return digit ? QStringLiteral("Tax") + d : QString();
    case 'X':
        return digit ? QStringLiteral("CrossReference") + d : QString();
    case '%':
        if (digit && last != QLatin1Char('0'))
            return QStringLiteral("ServiceCharge") + d;
        if (last >= QLatin1Char('A') && last <= QLatin1Char('J'))
            return QStringLiteral("ServiceCharge1") + QString::number(last.unicode() - 65);
        return QString();
    default:
        return QString();
    }
}

} // namespace

QString XmlToKovaRec(const QString &psActionName)
{
    const QString id = byName(recordRows(), psActionName);
    if (id.isEmpty())
        throw RaisedError(Parse_InvRecType, QStringLiteral("XmlToKovaRec"),
                          QStringLiteral("Action \"%1\" not supported").arg(psActionName));
    return id;
}

QString KovaToXmlRec(const QString &psRecType)
{
    // Tested before the table, so the retired type gets its own message whatever the table holds.
    if (psRecType == QLatin1String("RA"))
        throw RaisedError(Parse_InvRecType, QStringLiteral("KovaToXmlRec"),
                          QStringLiteral("RecordType \"RA\" not supported (\"RA\" for \"RoomAssignment\" since KOVA "
                                         "spec. 2.10 not longer supported)"));
    const QString name = byId(recordRows(), psRecType);
    if (name.isEmpty())
        throw RaisedError(Parse_InvRecType, QStringLiteral("KovaToXmlRec"),
                          QStringLiteral("RecordType \"%1\" not supported").arg(psRecType));
    return name;
}

QString XmlToKovaField(const QString &psAttrName)
{
    // DefRef0 and ServiceCharge0 lie below their family ranges, which start at 1, and so have
    // fixed ids that go before the table.
    QString id;
    if (psAttrName == QLatin1String("DefRef0"))
        id = QStringLiteral("G+");
    else if (psAttrName == QLatin1String("ServiceCharge0"))
        id = QStringLiteral("SC");
    else
        id = byName(fieldRows(), psAttrName);
    // The family rules fill in for names the table lacks; a table row for a numbered name takes
    // precedence.
    if (id.isEmpty())
        id = familyFieldId(psAttrName);
    if (id.isEmpty() || id == QLatin1String("-"))
        throw RaisedError(Parse_ItemNotFound, QStringLiteral("XmlToKovaField"),
                          QStringLiteral("Attribute \"%1\" not supported").arg(psAttrName));
    return id;
}

QString KovaToXmlField(const QString &psFieldId)
{
    QString name = byId(fieldRows(), psFieldId);
    // "+A" needs its own case because familyAttrName accepts only digits after "+".
    if (name.isEmpty())
        name = psFieldId == QLatin1String("G+")   ? QStringLiteral("DefRef0")
               : psFieldId == QLatin1String("SC") ? QStringLiteral("ServiceCharge0")
               : psFieldId == QLatin1String("+A") ? QStringLiteral("Subtotal20")
                                                  : familyAttrName(psFieldId);
    if (name.isEmpty())
        throw RaisedError(Parse_ItemNotFound, QStringLiteral("KovaToXmlField"),
                          QStringLiteral("Field \"%1\" not supported").arg(psFieldId));
    return name;
}

QString GetKovaField(const QString &psFieldId, const QString &psRec, qint32 piPos, qint32 *piNextPos)
{
    if (psRec.isEmpty())
        return QString();
    const QString sought = QLatin1Char('|') + psFieldId;
    qsizetype start; // 0-based
    if (piPos == 0) {
        const qsizetype found = psRec.indexOf(sought, 0, Qt::CaseInsensitive);
        // The value starts after "|" and the two id characters. In "PS|RN101|TA500|" the text
        // "|TA" is found at 8, so the value starts at 11. When the field is missing, start 2 is
        // the bar after the record type, so the value ends where it starts and is empty.
        start = found < 0 ? 2 : found + 3;
    } else {
        start = piPos - 1;
    }
    // The search begins at the value itself, so the bar that closes an empty value can already
    // open the next occurrence.
    const qsizetype next = psRec.indexOf(sought, start, Qt::CaseInsensitive);
    // Three characters lead past "|" and the id, and one more turns the 0-based index into a
    // 1-based position.
    if (piNextPos)
        *piNextPos = next < 0 ? 0 : qint32(next + 4);
    const qsizetype end = psRec.indexOf(QLatin1Char('|'), start);
    if (end < 0) // the record itself is not quoted: it may hold card data
        throw RaisedError(Parse_InvRecType, QStringLiteral("GetKovaField"),
                          QStringLiteral("Invalid KOVA-Record: field \"%1\" without its closing \"|\"").arg(psFieldId));
    return psRec.mid(start, end - start);
}

QStringList GetKovaFieldValues(const QString &psFieldId, const QString &psRec)
{
    QStringList values;
    // GetKovaField returns "" both for a missing field and for an empty one; this test keeps a
    // missing field from yielding one empty value.
    if (!psRec.contains(QLatin1Char('|') + psFieldId, Qt::CaseInsensitive))
        return values;
    qint32 next = 0;
    values.append(GetKovaField(psFieldId, psRec, 0, &next));
    while (next > 0) {
        const qint32 pos = next;
        values.append(GetKovaField(psFieldId, psRec, pos, &next));
    }
    return values;
}

// The order matters: with "|" replaced first, the new ";" would be doubled too. "a;b|c" becomes
// "a;;b|c" and then "a;;b;c".
QString KovaEscape(const QString &psValue)
{
    QString value = psValue;
    value.replace(QLatin1Char(';'), QStringLiteral(";;"));
    value.replace(QLatin1Char('|'), QLatin1Char(';'));
    return value;
}

// Goes by way of bars: "a;;b;c" becomes "a||b|c", and then the double bar turns into ";", which
// gives "a;b|c".
QString KovaUnescape(const QString &psValue)
{
    QString value = psValue;
    value.replace(QLatin1Char(';'), QLatin1Char('|'));
    value.replace(QStringLiteral("||"), QStringLiteral(";"));
    return value;
}

} // namespace qor
