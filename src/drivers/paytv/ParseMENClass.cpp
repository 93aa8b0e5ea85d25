// The M.E.N. video driver.
#include "drivers/paytv/ParseMENClass.h"

#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/paytv/PayTvProfile.h"
#include "embedded/MenDriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

// The priority of the answers the driver puts into its own send road.
constexpr qint32 AnswerPriority = 4;
// DataResync request type of the system's resynchronisation request: the
// request bits of the check-ins and the room states.
constexpr qint32 ResyncRequestType = 40;

const DriverTable &menTable()
{
    static const DriverTable table(QStringLiteral("MEN"), data::MenDriverTable, data::MenDriverTableSize);
    return table;
}

QString Text(const ActionRecord &record, const char *name)
{
    return GetRecAttr(record, QString::fromLatin1(name)).toString();
}

QString Room(const QString &room)
{
    return AlignLeft(room, QStringLiteral(" "), 5, true);
}

// Today as "dd.mm.yy" and now as "hh:nn:ss", the device's forms.
QString DevDate()
{
    const QString d = GetDateYymmdd();
    if (d.size() != 6)
        return QStringLiteral("31.12.10");
    return d.mid(4, 2) + u'.' + d.mid(2, 2) + u'.' + d.left(2);
}

QString DevTime()
{
    const QString t = GetTimeHhnnss();
    if (t.size() != 6)
        return QStringLiteral("12:00:00");
    return t.left(2) + u':' + t.mid(2, 2) + u':' + t.mid(4, 2);
}

// A value without its one leading "*".
QString Unstarred(const ActionRecord &record, const char *name)
{
    return StripStar(GetRecAttr(record, QString::fromLatin1(name))).toString();
}

} // namespace

ParseMENClass::ParseMENClass(QObject *parent)
    : DeviceDriverClass(PayTvAnsweringProfile(QStringLiteral("ParseMENClass"), QStringLiteral("1.4")), menTable(), parent)
{}

ParseMENClass::~ParseMENClass() = default;

void ParseMENClass::initOptions()
{
    const QString multiply = plainOption(QStringLiteral("BillViewMultiply"));
    if (HasNumber(multiply, false)) {
        QString number = multiply.trimmed();
        number.replace(u',', u'.');
        m_billViewMultiply = number.toDouble();
    } else {
        m_billViewMultiply = AmountToMinor(1);
    }
}

QString ParseMENClass::FormatDepDate(const QString &departure)
{
    if (departure.trimmed().size() <= 5)
        return QStringLiteral("31.12.10");
    return departure.mid(4, 2) + u'.' + departure.mid(2, 2) + u'.' + departure.left(2);
}

bool ParseMENClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn") || action == QLatin1String("GuestdataChange")) {
        sendGuest(outAction(action), action == QLatin1String("GuestIn"), piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord guest = outAction(action);
        // A room move leaves the video rights where they are.
        if (DefaultIfEmpty(Text(guest, "SwapFlag"), QStringLiteral("N")) == QLatin1String("Y"))
            return false;
        if (DefaultIfEmpty(Text(guest, "GuestShareflag"), QStringLiteral("N")) == QLatin1String("N"))
            sendRecord(QStringLiteral("11") + Room(Text(guest, "RoomNum")), piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        const ActionRecord room = outAction(action);
        const QString roomField = Room(Text(room, "RoomNum"));
        if (HasRealValue(GetRecAttr(room, QStringLiteral("Tvright")))) {
            const QString tv = Unstarred(room, "Tvright");
            const bool off = tv == QLatin1String("0") || tv == QLatin1String("1");
            sendRecord((off ? QStringLiteral("20") : QStringLiteral("23")) + roomField
                           + (tv == QLatin1String("0") ? QStringLiteral("99") : QString()),
                       piResult);
        }
        if (HasRealValue(GetRecAttr(room, QStringLiteral("MessageLightstatus")))) {
            const bool off = Unstarred(room, "MessageLightstatus") == QLatin1String("0");
            sendRecord((off ? QStringLiteral("44") : QStringLiteral("40")) + roomField
                           + (off ? QStringLiteral("99") : QString()),
                       piResult);
        }
    } else {
        // PostAnswer and unknown actions: nothing is sent and nothing kept.
        return false;
    }
    return true;
}

void ParseMENClass::sendGuest(const ActionRecord &guest, bool checkIn, qint32 &piResult)
{
    QString name = QStringLiteral(" ");
    if (HasValue(GetRecAttr(guest, QStringLiteral("GuestFormattedname"))))
        name = Text(guest, "GuestFormattedname");
    else if (HasValue(GetRecAttr(guest, QStringLiteral("GuestName"))))
        name = Text(guest, "GuestName");

    QString video = QStringLiteral("NN");
    if (!HasValue(GetRecAttr(guest, QStringLiteral("VideoRight"))) || Unstarred(guest, "VideoRight") == QLatin1String("2"))
        video = QStringLiteral("YY");
    else if (Unstarred(guest, "VideoRight") == QLatin1String("1"))
        video = QStringLiteral("YN");
    const QString tv = Unstarred(guest, "Tvright");
    const bool tvOn = !HasValue(GetRecAttr(guest, QStringLiteral("Tvright"))) || tv == QLatin1String("2")
                      || tv == QLatin1String("3");
    const bool firstOccupant = checkIn
                               && DefaultIfEmpty(Text(guest, "SwapFlag"), QStringLiteral("N")) != QLatin1String("Y")
                               && DefaultIfEmpty(Text(guest, "GuestShareflag"), QStringLiteral("N")) == QLatin1String("N");
    const QString language = Text(guest, "GuestLanguage").isEmpty() ? QString() : langCode(Text(guest, "GuestLanguage"));

    sendRecord(QStringLiteral("10") + Room(Text(guest, "RoomNum")) + QString(36, u' ')
                   + AlignLeft(name, QStringLiteral(" "), 36, true) + FormatDepDate(Text(guest, "GuestDeparture"))
                   + video + AlignRight(Text(guest, "GuestNum").trimmed(), QStringLiteral("0"), 4)
                   + (tvOn ? u'1' : u'0') + (firstOccupant ? u'Y' : u'N')
                   + AlignLeft(language.left(1), QStringLiteral(" "), 1) + QString(4, u' '),
               piResult);
}

void ParseMENClass::receiveRecord(const QString &record)
{
    const QString type = record.left(2);
    const QString room = GetField(record, 3, 5, true);
    QString answer;
    if (type == QLatin1String("01")) {
        answer = QStringLiteral("02") + DevDate() + DevTime();
    } else if (type == QLatin1String("30") || type == QLatin1String("36") || type == QLatin1String("37")) {
        receiveCharge(record, type, room);
    } else if (type == QLatin1String("50")) {
        answer = QStringLiteral("56") + Room(room) + DevDate() + formatBalance(QStringLiteral("0"));
    } else if (type == QLatin1String("52")) {
        answer = QStringLiteral("58") + Room(room) + u'N';
    } else if (type == QLatin1String("60")) {
        ActionRecord resync = inAction(QStringLiteral("DataResync"));
        SetRecAttr(resync, QStringLiteral("Date"), GetDateYymmdd());
        SetRecAttr(resync, QStringLiteral("Time"), GetTimeHhnnss());
        SetRecAttr(resync, QStringLiteral("RequestType"), QString::number(ResyncRequestType));
        raiseAction(resync);
    } else if (type == QLatin1String("90") || type == QLatin1String("91")) {
        ActionRecord status = inAction(QStringLiteral("RoomEquipment"));
        SetRecAttr(status, QStringLiteral("RoomNum"), room);
        const bool withUser = type == QLatin1String("91");
        if (withUser)
            SetRecAttr(status, QStringLiteral("UserID"), record.mid(23, 4).trimmed());
        SetRecAttr(status, QStringLiteral("RoomStatus"),
                   DefaultIfEmpty(TrimLeadZeros(record.mid(withUser ? 27 : 23, 2).trimmed()), QStringLiteral("0")));
        raiseAction(status);
    } else if (type != QLatin1String("02") && type != QLatin1String("45")) {
        monitor(MonMessLvl2, QStringLiteral("Unexpected record."));
    }
    if (!answer.isEmpty())
        queueRecord(answer, AnswerPriority);
}

void ParseMENClass::receiveCharge(const QString &record, const QString &type, const QString &room)
{
    ActionRecord posting = inAction(QStringLiteral("PostSimple"));
    SetRecAttr(posting, QStringLiteral("RoomNum"), room);
    SetRecAttr(posting, QStringLiteral("PostType"), QStringLiteral("C"));
    QString amount;
    if (type == QLatin1String("30")) {
        SetRecAttr(posting, QStringLiteral("ClearText"), record.mid(23, 5));
        amount = getCharge(record, 29, 9);
    } else {
        const qint32 article = type == QLatin1String("36") ? 24 : 28;
        SetRecAttr(posting, QStringLiteral("MinibarArticle"), record.mid(article - 1, 8).trimmed());
        SetRecAttr(posting, QStringLiteral("MinibarArtNum"), QStringLiteral("1"));
        amount = getCharge(record, article + 8, 9);
        SetRecAttr(posting, QStringLiteral("ClearText"), record.mid(article + 16, 30).trimmed());
    }
    SetRecAttr(posting, QStringLiteral("TotalAmount"), DefaultIfEmpty(TrimLeadZeros(amount.trimmed()), QStringLiteral("0")));
    SetRecAttr(posting, QStringLiteral("Date"), checkedDate(record.mid(13, 2) + record.mid(10, 2) + record.mid(7, 2)));
    SetRecAttr(posting, QStringLiteral("Time"), checkedTime(record.mid(15, 2) + record.mid(18, 2) + record.mid(21, 2)));
    raiseAction(posting);
}

// The digits of a charge field "nnnnnn.nn" without its point: the amount in
// hundredths. A field without a point passes as it stands.
QString ParseMENClass::getCharge(const QString &record, qint32 position, qint32 length)
{
    const QString field = record.mid(position - 1, length).trimmed();
    const qsizetype point = field.indexOf(u'.');
    if (point >= 0)
        return field.left(point) + field.mid(point + 1, 2);
    monitor(MonErrMsg, QStringLiteral("ParseMENClass/GetCharge/ decimal point not found") + field);
    return field;
}

QString ParseMENClass::formatBalance(const QString &amount) const
{
    QString text = amount;
    bool numeric = false;
    const double value = amount.trimmed().toDouble(&numeric);
    if (numeric)
        text = QString::number(value * m_billViewMultiply, 'f', 2);
    return FormatAmount(text, QStringLiteral("000000.00"), 8, QStringLiteral("."));
}

} // namespace qor
