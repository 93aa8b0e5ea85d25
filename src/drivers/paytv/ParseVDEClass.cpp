// The VDE pay-TV driver.
#include "drivers/paytv/ParseVDEClass.h"

#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/CheckedArithmetic.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/RegionalSettings.h"
#include "core/ValueTests.h"
#include "drivers/paytv/PayTvProfile.h"
#include "embedded/VdeDriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

const QString Sep = QStringLiteral("\r");
const QString BillRequest = QStringLiteral("ROOMBILL?");
constexpr qint32 InquiryRequestType = 80;

const DriverTable &vdeTable()
{
    static const DriverTable table(QStringLiteral("VDE"), data::VdeDriverTable, data::VdeDriverTableSize);
    return table;
}

DriverProfile vdeProfile()
{
    DriverProfile profile = PayTvProfile(QStringLiteral("ParseVDEClass"), QStringLiteral("1.1"), true);
    // Only the actions the driver handles are kept when undelivered.
    profile.keepUnhandled = false;
    return profile;
}

QString Text(const ActionRecord &record, const char *name)
{
    return GetRecAttr(record, QString::fromLatin1(name)).toString();
}

} // namespace

ParseVDEClass::ParseVDEClass(QObject *parent) : DeviceDriverClass(vdeProfile(), vdeTable(), parent) {}

ParseVDEClass::~ParseVDEClass() = default;

void ParseVDEClass::initOptions()
{
    const QString charge = option(QStringLiteral("_PayTV_Charge"));
    bool numeric = false;
    const qint32 value = charge.trimmed().toInt(&numeric);
    if (!numeric)
        throw RaisedError(Parse_Global, QString(),
                          m_fktLogo + QStringLiteral("_PayTV_Charge is no whole number: \"") + charge + u'"');
    m_payTvCharge = value;
    const QString multiply = plainOption(QStringLiteral("BillViewMultiply"));
    if (HasNumber(Variant(multiply), false)) {
        const std::optional<qint64> factor = TextToCurrency(multiply.trimmed());
        m_billViewMultiply = factor ? double(*factor) / 10000.0 : AmountToMinor(1);
    } else {
        m_billViewMultiply = AmountToMinor(1);
    }
}

QString ParseVDEClass::GetRecItem(const QString &record, qint32 index)
{
    if (GetListCount(record, Sep) <= index)
        return QString();
    return GetListItem(record, index, Sep);
}

QString ParseVDEClass::RoomNumber(const QString &field)
{
    const QString room = field.trimmed();
    return room == QLatin1String("0") ? room : TrimLeadZeros(room);
}

QString ParseVDEClass::RoomField(const QString &room)
{
    return AlignRight(room, QStringLiteral("0"), 4, true);
}

QString ParseVDEClass::Record(const QStringList &fields)
{
    QString record;
    for (const QString &field : fields)
        record += field + Sep;
    return record;
}

bool ParseVDEClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn") || action == QLatin1String("GuestdataChange")) {
        const ActionRecord guest = outAction(action);
        QString tvright = Text(guest, "Tvright");
        if (action == QLatin1String("GuestIn") && tvright.isEmpty())
            tvright = QStringLiteral("0");
        if (StripStar(Variant(tvright)).toString() == QLatin1String("0"))
            sendCheckout(Text(guest, "RoomNum"), piResult);
        else
            sendCheckin(guest, piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord guest = outAction(action);
        // A sharer's check-out leaves the room occupied: nothing is sent,
        // and nothing is kept.
        if (DefaultIfEmpty(Text(guest, "GuestShareflag"), QStringLiteral("N")) == QLatin1String("Y"))
            return false;
        sendCheckout(Text(guest, "RoomNum"), piResult);
    } else if (action == QLatin1String("PostList")) {
        sendPostList(piResult);
    } else if (action == QLatin1String("GuestBillBalance")) {
        sendBill(piResult);
    } else if (action == QLatin1String("PostAnswer")) {
        const ActionRecord answer = outAction(action);
        const QString postNum = Text(answer, "PostNum");
        if (GetRecItem(postNum, 0) == BillRequest && Text(answer, "AnswerStat") != QLatin1String("OK"))
            sendZeroBill(GetRecItem(postNum, 1).trimmed(), piResult);
    } else {
        return false;
    }
    return true;
}

void ParseVDEClass::sendCheckin(const ActionRecord &guest, qint32 &piResult)
{
    sendRecord(Record({QStringLiteral("CHECKIN"), RoomField(Text(guest, "RoomNum")), Text(guest, "GuestName"),
                       Text(guest, "GuestFirstname"), langCode(Text(guest, "GuestLanguage")), Text(guest, "GuestTitle"),
                       QStringLiteral(" "), Text(guest, "GuestNum")}),
               piResult);
}

void ParseVDEClass::sendCheckout(const QString &room, qint32 &piResult)
{
    sendRecord(Record({QStringLiteral("CHECKOUT?"), RoomField(room), QStringLiteral("U")}), piResult);
}

QString ParseVDEClass::formatBillAmount(qint64 total) const
{
    const std::optional<qint64> shown = DoubleToCurrency(double(total) / 10000.0 * m_billViewMultiply);
    if (!shown)
        throw RaisedError(Parse_Global, QString(),
                          QStringLiteral("Overflow: bill total ") + CurrencyToText(total) + QStringLiteral(" times ")
                              + QString::number(m_billViewMultiply));
    return FormatAmount(CurrencyToText(*shown), QStringLiteral("#0.00"), 29, QStringLiteral("."));
}

void ParseVDEClass::sendRoomBill(const QString &room, const qint64 (&totals)[4], qint32 &piResult)
{
    QStringList fields{QStringLiteral("ROOMBILL"), RoomField(room)};
    for (const qint64 total : totals)
        fields.append(formatBillAmount(total));
    for (int i = 0; i < 6; ++i)
        fields.append(QString());
    sendRecord(Record(fields), piResult);
}

void ParseVDEClass::sendZeroBill(const QString &room, qint32 &piResult)
{
    const qint64 zero[4] = {0, 0, 0, 0};
    sendRoomBill(room, zero, piResult);
}

void ParseVDEClass::sendPostList(qint32 &piResult)
{
    const ActionRecord list = outAction(QStringLiteral("PostList"));
    const QString postNum = Text(list, "PostNum");
    if (GetRecItem(postNum, 0) != BillRequest) {
        monitor(MonErrMsg, m_className + QStringLiteral("/Send/ - error parsing PostList"));
        return;
    }
    const QString room = GetRecItem(postNum, 1).trimmed();
    const QList<ActionRecord> items = list.itemList(QStringLiteral("PostListItem")).value_or(QList<ActionRecord>());
    if (items.size() == 1) {
        const QString right = StripStar(GetRecAttr(items.first(), QStringLiteral("VideoRight"))).toString();
        if (right == QLatin1String("1") || right == QLatin1String("2")) {
            ActionRecord request = inAction(QStringLiteral("GuestBillRequest"));
            // The room as the inquiry named it to the PMS, not as the head
            // end wrote it.
            SetRecAttr(request, QStringLiteral("RoomNum"), RoomNumber(room));
            SetRecAttr(request, QStringLiteral("GuestNum"), Text(items.first(), "GuestNum"));
            SetRecAttr(request, QStringLiteral("PostNum"), postNum);
            try {
                raiseAction(request);
            } catch (const RaisedError &) {
                // The head end is answered all the same.
                sendZeroBill(room, piResult);
                throw;
            }
            return;
        }
    }
    sendZeroBill(room, piResult);
}

void ParseVDEClass::sendBill(qint32 &piResult)
{
    const ActionRecord bill = outAction(QStringLiteral("GuestBillBalance"));
    const QString room = GetRecItem(Text(bill, "PostNum"), 1).trimmed();
    qint64 totals[4] = {0, 0, 0, 0};
    const QList<ActionRecord> items = bill.itemList(QStringLiteral("GuestBillItem")).value_or(QList<ActionRecord>());
    for (const ActionRecord &item : items) {
        const Variant amount = GetRecAttr(item, QStringLiteral("ItemAmount"));
        if (!HasText(amount) || !ValueIs(Text(item, "ItemdisplayFlag"), 1))
            continue;
        const std::optional<qint64> value = TextToCurrency(amount.toString().trimmed());
        if (!value)
            throw RaisedError(Parse_Global, QString(),
                              QStringLiteral("ItemAmount is no number: \"") + amount.toString() + u'"');
        const QString folio = Text(item, "FolioNum");
        qint32 index = 3;
        if (folio == QLatin1String("1"))
            index = 0;
        else if (folio == QLatin1String("2"))
            index = 1;
        else if (folio == QLatin1String("3"))
            index = 2;
        // A folio's total is a currency value: a sum beyond it is the
        // overflow error of the bill, never a wrapped total.
        totals[index] = AddOrOverflow<qint64>(totals[index], *value);
    }
    sendRoomBill(room, totals, piResult);
}

void ParseVDEClass::receiveRecord(const QString &record)
{
    const QString keyword = GetRecItem(record, 0);
    const QString room = RoomNumber(GetRecItem(record, 1));
    if (keyword == BillRequest) {
        ActionRecord inquiry = inAction(QStringLiteral("PostInquiry"));
        SetRecAttr(inquiry, QStringLiteral("PostInformation"), room);
        SetRecAttr(inquiry, QStringLiteral("PostNum"), record);
        SetRecAttr(inquiry, QStringLiteral("RequestType"), QString::number(InquiryRequestType));
        raiseAction(inquiry);
    } else if (keyword == QLatin1String("PAYTV") || keyword == QLatin1String("PAYBAR")) {
        ActionRecord posting = inAction(QStringLiteral("PostSimple"));
        SetRecAttr(posting, QStringLiteral("RoomNum"), room);
        SetRecAttr(posting, QStringLiteral("PostNum"), record);
        SetRecAttr(posting, QStringLiteral("PostType"), QStringLiteral("C"));
        SetRecAttr(posting, QStringLiteral("Date"), ExtractYymmdd(GetRecItem(record, 2), 1, 3, 5, true, QString()));
        SetRecAttr(posting, QStringLiteral("Time"), ExtractHhnnss(GetRecItem(record, 3), 1, 4, 0));
        SetRecAttr(posting, QStringLiteral("ClearText"), GetRecItem(record, 4));
        QString total = QString::number(m_payTvCharge);
        if (keyword == QLatin1String("PAYBAR")) {
            QString amount = GetRecItem(record, 5);
            if (!amount.isEmpty() && (amount.at(0) < u'0' || amount.at(0) > u'9'))
                amount.remove(0, 1);
            const QString separator = GetNumSeparator();
            amount.replace(u'.', separator).replace(u',', separator);
            const std::optional<qint64> value = TextToCurrency(amount);
            // In minor units, still a currency value: an amount whose
            // hundredfold does not fit is the overflow error of the record.
            total = value ? FormatAmount(CurrencyToText(MultiplyOrOverflow<qint64>(*value, 100)), QStringLiteral("#0"), 29)
                          : QStringLiteral("0");
        }
        SetRecAttr(posting, QStringLiteral("TotalAmount"), total);
        raiseAction(posting);
    } else if (keyword == QLatin1String("CHECKIN") || keyword == QLatin1String("CHECKOUT")
               || keyword == QLatin1String("COSTCATNAMES") || keyword == QLatin1String("RESTAUR")
               || keyword == QLatin1String("BREAKFAST") || keyword == QLatin1String("SERVBOOK")) {
        // Known to the head end's protocol; nothing for the PMS.
    } else {
        monitor(MonMessLvl2, QStringLiteral("Unexpected record."));
    }
}

} // namespace qor
