// Cutting and restoring PMS ids under their prefixes.
#include "server/SvrIdPrefixes.h"

#include "actions/ActionAttributes.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "layers/CommMainClass.h"
#include "layers/ParseMainClass.h"

namespace qor {

namespace {

// Ids and prefixes have up to 30 digits: beyond 64 bits, well inside 128.
using Big = unsigned __int128;

// Cuts long PMS ids to their last n digits and rebuilds the full ids from a stored prefix, n being
// what VendorLength gives for that prefix. ShortenIds first lets UpdateIdPrefix move the prefix to
// the range of the id, in memory and in IDRV, and then cuts. RestoreIds undoes this with the same
// prefixes, so the two must agree on how a prefix is rounded. Guest ids and message ids have
// separate prefixes, and text that is no prefix switches the cutting off.
bool allDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!c.isDigit() || c.unicode() > '9')
            return false;
    return true;
}

// Raises for an empty text, for a non-digit and for more than 38 digits, the longest number that
// fits 128 bits whatever its digits are.
Big toBig(const QString &digits)
{
    if (!allDigits(digits) || digits.size() > 38)
        throw RaisedError(System_IncompatibleType, QStringLiteral("SvrIdPrefixes"),
                          QStringLiteral("Not an id: \"%1\"").arg(digits));
    Big value = 0;
    for (QChar c : digits)
        value = value * 10 + Big(c.unicode() - '0');
    return value;
}

QString fromBig(Big value)
{
    // The loop below would give an empty text for 0.
    if (value == 0)
        return QStringLiteral("0");
    QString text;
    while (value > 0) {
        text.prepend(QChar(char16_t(u'0' + int(value % 10))));
        value /= 10;
    }
    return text;
}

Big power10(int n)
{
    Big value = 1;
    for (int i = 0; i < n; ++i)
        value *= 10;
    return value;
}

QString attrText(const ActionValue &record, const char *name)
{
    return GetActionAttr(record, Variant(QString::fromLatin1(name))).toString();
}

void setAttr(ActionValue &record, const char *name, const QString &text)
{
    Variant value(text);
    SetActionAttr(record, Variant(QString::fromLatin1(name)), value);
}

// The entries of the record's posting list, when it has one.
bool hasPostList(const ActionValue &record)
{
    return record.isRecord() && record.record().hasItemList(QStringLiteral("PostListItem"));
}

} // namespace

// An empty prefix is none. One of zeros passes, so ids are cut under it, but RestoreId adds
// nothing for it.
bool SvrIdPrefixes::IsPrefix(const QString &prefix)
{
    return allDigits(prefix) && prefix.size() < 30;
}

// Returns true when the id lay outside the lower half of the prefix's block, even if the prefix
// worked out is the one already held. An id that is empty, zero or not all digits changes nothing.
bool SvrIdPrefixes::UpdateIdPrefix(CommMainClass &comm, qint32 qorNum, const QString &id, QString &prefix,
                                   const QString &idName)
{
    const QString digits = id.trimmed();
    if (!allDigits(digits) || toBig(digits) == 0 || !IsPrefix(prefix))
        return false;
    const int n = VendorLength(prefix);
    const Big lower = toBig(prefix) * power10(n);
    // With prefix 123 and n = 4 the range is 1230000 to 1234999, half a block. Inside it the
    // prefix is simply the head of the id and can stay.
    const Big upper = lower + 5 * power10(n - 1) - 1;
    const Big value = toBig(digits);
    if (value >= lower && value <= upper)
        return false;
    Big next = 0;
    // Rounds the head to the nearest block: 1230456 gives 123, while 1237456 has a tail starting
    // with 7 and gives 124. An id shorter than n digits leaves next at 0.
    if (digits.size() >= n) {
        const QString head = digits.left(digits.size() - n);
        next = head.isEmpty() ? 0 : toBig(head);
        if (digits.at(digits.size() - n).unicode() >= '5')
            next += 1;
    }
    // Padded with zeros to the old width, because VendorLength derives n from the prefix.
    prefix = fromBig(next).rightJustified(prefix.size(), u'0');
    const QString column = idName == QLatin1String("GuestNum") ? QStringLiteral("IDRV_YRES_PRFX")
                                                               : QStringLiteral("IDRV_YMES_PRFX");
    qint32 result = 0;
    comm.Send(QStringLiteral("UPDATE IDRV SET %1 = '%2' WHERE IDRV_ICFG_ID = %3").arg(column, prefix).arg(qorNum),
              result);
    return true;
}

// The prefixes are references, so a change made for one id applies to the ids cut after it and
// remains with the caller.
void SvrIdPrefixes::ShortenIds(ActionValue &record, CommMainClass &comm, qint32 qorNum, QString &yresPrfx,
                               QString &ymesPrfx)
{
    const QString guest = QStringLiteral("GuestNum");
    if (IsPrefix(yresPrfx) && !attrText(record, "GuestNum").isEmpty()) {
        // Has to run before the cut, since it needs the digits that the next line removes.
        UpdateIdPrefix(comm, qorNum, attrText(record, "GuestNum"), yresPrfx, guest);
        setAttr(record, "GuestNum", attrText(record, "GuestNum").right(VendorLength(yresPrfx)));
    }
    if (hasPostList(record) && IsPrefix(yresPrfx)) {
        QList<ActionRecord> items = record.record().itemList(QStringLiteral("PostListItem")).value_or(QList<ActionRecord>());
        for (ActionRecord &item : items) {
            ActionValue entry(item);
            const QString num = attrText(entry, "GuestNum");
            UpdateIdPrefix(comm, qorNum, num, yresPrfx, guest);
            setAttr(entry, "GuestNum", num.right(VendorLength(yresPrfx)));
            item = entry.record();
        }
        // The loop works on a list of its own, so the cut ids reach the record only when the list
        // is set back.
        record.record().setItemList(QStringLiteral("PostListItem"), items);
    }
    if (IsPrefix(ymesPrfx) && !attrText(record, "MessageId").isEmpty()) {
        UpdateIdPrefix(comm, qorNum, attrText(record, "MessageId"), ymesPrfx, QStringLiteral("MessageId"));
        setAttr(record, "MessageId", attrText(record, "MessageId").right(VendorLength(ymesPrfx)));
    }
}

// An invalid or all-zero prefix returns the id as it is. An id longer than n digits is reported
// and cut to its last n, also in the caller's variable.
QString SvrIdPrefixes::RestoreId(const QString &prefix, QString &id, ParseMainClass &driver)
{
    if (!IsPrefix(prefix) || toBig(prefix) == 0)
        return id;
    const int n = VendorLength(prefix);
    if (id.size() > n) {
        driver.OnError(DataBase_InvValue, QStringLiteral("RestoreId"),
                       QStringLiteral("Invalid IDRV_XXXX_PRFX definition (IdVendorLength in XML=\"%1\" IdVendorLength "
                                      "in IDRV_XXXX_PRFX=\"%2\")")
                           .arg(id.size())
                           .arg(n),
                       QString(), -1);
        id = id.right(n);
    }
    // Devices may drop leading zeros, so "456" becomes "0456" for n = 4 before its first digit is
    // judged.
    const QString padded = id.trimmed().rightJustified(n, u'0');
    const Big base = toBig(prefix);
    // Mirrors the rounding in UpdateIdPrefix: under prefix 124 the tail 7456 belongs to block 123
    // and gives 1237456, while 0456 gives 1240456. The zero prefix has already returned, so base -
    // 1 cannot wrap round.
    const Big block = padded.at(0).unicode() >= '5' ? base - 1 : base;
    return fromBig(toBig(padded) + block * power10(n));
}

void SvrIdPrefixes::RestoreIds(ActionValue &record, const QString &yresPrfx, const QString &ymesPrfx,
                               ParseMainClass &driver)
{
    if (IsPrefix(yresPrfx) && !attrText(record, "GuestNum").isEmpty()) {
        // A local copy, because RestoreId may shorten the id passed to it.
        QString id = attrText(record, "GuestNum");
        setAttr(record, "GuestNum", RestoreId(yresPrfx, id, driver));
    }
    if (hasPostList(record)) {
        QList<ActionRecord> items = record.record().itemList(QStringLiteral("PostListItem")).value_or(QList<ActionRecord>());
        for (ActionRecord &item : items) {
            ActionValue entry(item);
            QString id = attrText(entry, "GuestNum");
            // Needs no IsPrefix test, as RestoreId returns the id unchanged without a valid
            // prefix. An empty id must be skipped, or padding would make it zeros and give it a
            // number.
            if (!id.isEmpty())
                setAttr(entry, "GuestNum", RestoreId(yresPrfx, id, driver));
            item = entry.record();
        }
        record.record().setItemList(QStringLiteral("PostListItem"), items);
    }
    const Variant request = GetActionAttr(record, Variant(QStringLiteral("RequestType")));
    const qint64 requestBits = HasNumber(request, true) ? RoundToInteger<qint64>(*request.numericForm()).value_or(-1) : -1;
    // PostInformation is treated as a guest id only if bit 32 is the sole one left after masking
    // out 64, 128 and 256: 96 (64 + 32) qualifies, 33 does not.
    if (!attrText(record, "PostInformation").isEmpty() && IsPrefix(yresPrfx) && requestBits >= 0
        && (requestBits & ~qint64(64 | 128 | 256)) == 32) {
        QString id = attrText(record, "PostInformation");
        setAttr(record, "PostInformation", RestoreId(yresPrfx, id, driver));
    }
    if (IsPrefix(ymesPrfx) && !attrText(record, "MessageId").isEmpty()) {
        QString id = attrText(record, "MessageId");
        setAttr(record, "MessageId", RestoreId(ymesPrfx, id, driver));
    }
}

} // namespace qor
