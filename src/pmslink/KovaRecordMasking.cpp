// Masking of the card fields of Kova records.
#include "pmslink/KovaRecordMasking.h"

#include "monitor/Masking.h"
#include "core/RaisedError.h"
#include "pmslink/KovaTables.h"

namespace qor {

namespace {

// Hides card values in a record before it is shown as text. MaskKovaRecord takes the record from
// the end of a list, lets maskedRecord decide by record type whether it can carry card data, and
// puts the masked form back into the line. MaskKovaCardFields does the masking and skips the type
// decision, working through the table on one copy, so each field is read from the text the
// previous one left.
struct CardField
{
    const char *id;
    qint32 plainMaskType; // -1: always masked as an enciphered value
};

// In the order they are examined.
const CardField CardFields[] = {{"$W", 7}, {"CT", 6}, {"$#", 0}, {"CG", -1}, {"$M", 4},
                                {"$D", 9}, {"$1", 1}, {"$2", 2}, {"$3", 3}};

bool isTagged(const QString &value)
{
    // "MorCrypt", two characters of any kind, then ";" at position 10. The size test comes first
    // because at(10) needs eleven characters.
    return value.size() >= 11 && value.startsWith(QLatin1String("MorCrypt")) && value.at(10) == QLatin1Char(';');
}

QString maskedRecord(const QString &record)
{
    const QString action = KovaToXmlRec(record.left(2));
    if (action.startsWith(QLatin1String("Link")) || action.startsWith(QLatin1String("Schema")))
        return record;
    const bool card = action.startsWith(QLatin1String("Cc")) || action.startsWith(QLatin1String("Cp"))
                      || action == QLatin1String("CancelRequest");
    const bool printerPort =
        action == QLatin1String("RoomEquipment") && !GetKovaField(QStringLiteral("PP"), record, 0).isEmpty();
    if (!card && !printerPort)
        return record;
    return MaskKovaCardFields(record);
}

} // namespace

QString MaskKovaCardFields(const QString &record)
{
    QString masked = record;
    for (const CardField &cardField : CardFields) {
        const QString id = QLatin1String(cardField.id);
        if (!masked.contains(QLatin1Char('|') + id, Qt::CaseInsensitive))
            continue;
        const QString value = GetKovaField(id, masked, 0);
        if (value.isEmpty())
            continue;
        const bool asTagged = cardField.plainMaskType < 0 || isTagged(value);
        QString maskChar;
        qint32 keepStart = asTagged ? 20 : 0;
        qint32 keepEnd = asTagged ? 10 : 0;
        const QString hidden = MaskField(value, asTagged ? 0 : cardField.plainMaskType, QStringLiteral("D="),
                                         maskChar, keepStart, keepEnd);
        // The id is part of the search text, so a short value such as "7" is not replaced wherever
        // that digit occurs behind other ids.
        masked.replace(id + value, id + hidden);
    }
    return masked;
}

QString MaskKovaRecord(const Variant &pvBuffer)
{
    static const QString hiddenLine = QStringLiteral("<MASKED-DATA>");
    if (!pvBuffer.isArray() || pvBuffer.elements().isEmpty())
        return hiddenLine;
    try {
        const QString line = pvBuffer.elements().first().toString();
        const QString record = pvBuffer.elements().last().toString();
        // An empty search text would match at every position of the line in the replace below.
        if (record.isEmpty())
            return hiddenLine;
        const QString masked = maskedRecord(record);
        if (pvBuffer.elements().size() == 1)
            return masked;
        QString result = line;
        return result.replace(record, masked);
    } catch (const RaisedError &) {
        return hiddenLine;
    }
}

} // namespace qor
