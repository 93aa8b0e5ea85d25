// The DIB payment records.
#include "drivers/payment/DibRecord.h"

#include "core/RecordFields.h"
#include "monitor/Masking.h"

namespace qor {

namespace {

QString left(const QString &text, qint32 width)
{
    return AlignLeft(text, QStringLiteral(" "), width);
}

QString blanks(qint32 width)
{
    return QString(width, u' ');
}

QString maskValue(const QString &value, qint32 kind)
{
    QString maskChar;
    qint32 keepStart = 0, keepEnd = 0;
    return MaskField(value, kind, QStringLiteral("D="), maskChar, keepStart, keepEnd);
}

QString withoutTrailingBlanks(QString text)
{
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

// Writes the masked value back over its field; a shorter one leaves the rest.
void overwrite(QString &record, qsizetype at, const QString &value)
{
    for (qsizetype i = 0; i < value.size() && at + i < record.size(); ++i)
        record[at + i] = value.at(i);
}

} // namespace

QString DibRecord::header(const QString &function, qsizetype lengthAfterHeader)
{
    return AlignRight(QString::number(lengthAfterHeader), QStringLiteral("0"), 3) + function + QStringLiteral("N")
           + QStringLiteral("000000000");
}

QString DibRecord::transaction(const QString &function, const Transaction &t, bool settlement)
{
    const bool stay = settlement || t.stayDates;
    const qsizetype length = 160 + t.track.size() + (stay ? 22 : 0);
    QString record = header(function, length);
    record += stay ? QStringLiteral("H") : QStringLiteral(" ");
    record += blanks(6);
    record += left(t.dateTime, 12);
    record += left(t.invoice, 10);
    record += QStringLiteral("12345");
    record += left(t.card, 19);
    record += left(t.expiry, 4);
    record += left(t.entryMode, 1);
    record += left(t.present, 1) + left(t.present, 1);
    record += QStringLiteral("N");
    record += AlignRight(t.amount, QStringLiteral("0"), 8);
    record += QStringLiteral("00000000");
    record += left(t.sign, 1);
    record += left(t.cardType, 2);
    record += blanks(1);
    record += settlement ? left(t.approval, 6) : blanks(6);
    record += left(t.merchant, 11);
    record += left(t.terminal, 10);
    record += QStringLiteral("0");
    record += left(t.name, 35);
    record += AlignRight(QString::number(t.track.size()), QStringLiteral("0"), 3);
    record += t.track.left(MaxTrack);
    if (stay)
        record += left(t.stayCode, 2) + blanks(8) + left(t.arrival, 6) + left(t.departure, 6);
    return record;
}

QString DibRecord::authorisation(const Transaction &t)
{
    return transaction(QStringLiteral("003"), t, false);
}

QString DibRecord::settlement(const Transaction &t)
{
    return transaction(QStringLiteral("022"), t, true);
}

QString DibRecord::cancel(const QString &transNum, const QString &invoice, const QString &merchant)
{
    return header(QStringLiteral("008"), 160) + blanks(1) + left(transNum, 6) + blanks(12) + left(invoice, 10)
           + blanks(58) + left(merchant, 11) + QStringLiteral("0000000000") + QStringLiteral("0") + blanks(35)
           + QStringLiteral("000");
}

QString DibRecord::poll(const QString &transNum, const QString &merchant)
{
    return header(QStringLiteral("010"), 30) + left(transNum, 6) + left(merchant, 11);
}

bool DibRecord::accepted(const QString &answer)
{
    return answer.size() >= 97 && answer.at(6) == u'N';
}

DibRecord::Status DibRecord::status(const QString &answer)
{
    if (answer.size() < 97)
        return Status::Invalid;
    const QChar c = answer.at(96);
    if (c <= u'C')
        return Status::Approved;
    switch (c.unicode()) {
    case u'R':
        return Status::Referral;
    case u'X':
        return Status::ExpiredCard;
    case u'O':
        return Status::NetworkTimeout;
    default:
        return Status::Declined;
    }
}

QString DibRecord::monthDayYear(const QString &yymmdd)
{
    return yymmdd.mid(2, 2) + yymmdd.mid(4, 2) + yymmdd.left(2);
}

QString DibRecord::masked(const QString &record)
{
    QString copy = record;
    bool numeric = false;
    const int trackLength = record.mid(160, 3).toInt(&numeric);
    if (record.size() > 163 && numeric && trackLength > 0)
        // Whole: the card number leads the track, before any separator.
        overwrite(copy, 163, maskValue(record.mid(163, trackLength), FieldMaskWhole));
    if (record.size() > 50) {
        overwrite(copy, 50, maskValue(withoutTrailingBlanks(record.mid(50, 19)), FieldMaskKeepLast));
    }
    if (record.size() > 69) {
        overwrite(copy, 69,
                  AlignLeft(maskValue(withoutTrailingBlanks(record.mid(69, 4)), FieldMaskDate), QStringLiteral("X"), 4));
    }
    if (record.size() > 35)
        overwrite(copy, 35, maskValue(record.mid(35, 10), FieldMaskKeepLast));
    return copy;
}

} // namespace qor
