// The Robobar minibar driver and, in their forms, the HeadButler and Smart
// Cube drivers.
#include "drivers/minibar/ParseROBClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/UserSettings.h"
#include "core/ValueTests.h"
#include "drivers/minibar/MinibarProfile.h"
#include "embedded/RobDriverTable.h"
#include "layers/FramingSupport.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <QRegularExpression>

namespace qor {

namespace {

// Ticks of the restart timer, 10 s apart, from one restart record of the
// driver to the next.
constexpr int RestartTickMs = 10000;
// At 10 s a tick this makes 6 * 10 = 60 s between two restart records.
constexpr qint32 RestartTicks = 6;
// DataResync request types: GuestIn, ExtNum, RoomEquipment and GuestOut;
// the Smart Cube's all but RoomEquipment.
constexpr qint32 RestartResync = 8 | 16 | 32 | 256;
// The sum is 8 + 16 + 256 = 280, against 312 for RestartResync.
constexpr qint32 SmartCubeResync = 8 | 16 | 256;
const QString Settings = QStringLiteral("Qor5_Settings");
const QString SequenceSection = QStringLiteral("SequenceNumber");
const QChar Escape(0x1B);

// One table serves all three forms; schemaCondition decides which of its conditional parts apply
// to the form at hand.
const DriverTable &robTable()
{
    static const DriverTable table(QStringLiteral("ROB"), data::RobDriverTable, data::RobDriverTableSize);
    return table;
}

// The code goes into the class name, the settings section and the schema conditions, so changing
// one here also moves the place where the sequence number is stored.
QString TypeCode(ParseROBClass::Kind kind)
{
    switch (kind) {
    case ParseROBClass::HeadButler:
        return QStringLiteral("BUT");
    case ParseROBClass::SmartCube:
        return QStringLiteral("SCB");
    default:
        return QStringLiteral("ROB");
    }
}

// The last argument of MinibarProfile makes the Robobar and Smart Cube forms keep an undelivered
// notice and the HeadButler not.
DriverProfile robProfile(ParseROBClass::Kind kind)
{
    // DataThrough is the driver's own: the HeadButler restarts its timer
    // around every record that passes.
    DriverProfile profile = MinibarProfile(QStringLiteral("Parse") + TypeCode(kind) + QStringLiteral("Class"),
                                           kind == ParseROBClass::Robobar      ? QStringLiteral("1.8")
                                           : kind == ParseROBClass::HeadButler ? QStringLiteral("1.2")
                                                                               : QStringLiteral("1.0"),
                                           kind != ParseROBClass::HeadButler);
    // The HeadButler hands every record on, whatever went before.
    profile.guardedSend = kind != ParseROBClass::HeadButler;
    return profile;
}

QString Text(const ActionRecord &record, const char *name)
{
    return GetRecAttr(record, QString::fromLatin1(name)).toString();
}

// A flag of the PMS as the number it reads as by the regional settings,
// compared as it stands ("0.5" is a number other than 0).
bool IsNumber(const QString &text, double *value = nullptr)
{
    const Variant v(text.trimmed());
    if (!HasNumber(v, true))
        return false;
    // The target is written only on success, so callers set their own start value.
    if (value)
        *value = *v.numericForm();
    return true;
}

// Looks only at the root element, after optional blanks and an XML declaration, without parsing
// the rest. The word boundary keeps out longer names that merely begin with LinkAlive.
bool IsLinkAlive(const QString &xml)
{
    static const QRegularExpression root(QStringLiteral("^\\s*(<\\?xml[^>]*\\?>\\s*)?<LinkAlive\\b"));
    return root.match(xml).hasMatch();
}

} // namespace

ParseROBClass::ParseROBClass(QObject *parent) : ParseROBClass(Robobar, parent) {}

// The section ending in "1" is a start value; initOptions replaces it with the port's own section
// when the sequence number is read. The counter starts full for the forms that send their first
// restart record through restartTick, and at 1 for the HeadButler, whose first one is sent by
// closeLinkStart.
ParseROBClass::ParseROBClass(Kind kind, QObject *parent)
    : DeviceDriverClass(robProfile(kind), robTable(), parent), m_kind(kind),
      m_settingsSection(Settings + u'\\' + TypeCode(kind) + QStringLiteral("\\1")),
      m_restartCount(kind == HeadButler ? 1 : RestartTicks)
{}

ParseROBClass::~ParseROBClass()
{
    // The timer's callback captures this object, so it must not tick once the object is going
    // away.
    setTimer(false);
}

// Besides "NotSCB" a condition holds only if it names the code of this form, such as "BUT" for the
// HeadButler.
bool ParseROBClass::schemaCondition(const QString &name) const
{
    if (name == QLatin1String("NotSCB"))
        return m_kind != SmartCube;
    return name == TypeCode(m_kind);
}

void ParseROBClass::initOptions()
{
    // The HeadButler reads its stored number in any case, because whether to send it is decided
    // later, in receiveRestart.
    bool readSequence = m_kind == HeadButler;
    if (m_kind != HeadButler) {
        m_reInitOnLnkErr = ReadConf(m_parsePath, QStringLiteral("ReInit_On_LnkErr"));
        m_roomNumLength = widthOption(QStringLiteral("_RoomNum_Length"));
        m_sendRestart = option(QStringLiteral("_Send_Restart")) != QLatin1String("N");
        m_swapOnRestart = option(QStringLiteral("_Swap_On_Restart")) != QLatin1String("N");
        m_sendSequenceNumber = option(QStringLiteral("_Send_SequenceNumber")) != QLatin1String("N");
        readSequence = m_sendSequenceNumber;
    } else {
        m_roomNumLength = 5;
    }
    // Stands for "no number known": receiveRestart then sends blanks in its place. It stays so
    // when nothing is stored or the stored text is no number.
    m_sequenceNumber = -1;
    if (readSequence) {
        // The number belongs to the minibar on that port, whatever
        // configuration file the program runs with.
        m_settingsSection = Settings + u'\\' + m_fktLogo + u'\\'
                            + ReadConf(GetCommPath(ConfObjRef(m_objName)), QStringLiteral("Port"));
        QStringList values;
        if (ReadSettingList(m_settingsSection, SequenceSection, values, true) && !values.isEmpty()) {
            bool numeric = false;
            const qint32 number = values.first().trimmed().toInt(&numeric);
            if (numeric)
                m_sequenceNumber = number;
        }
    }
    // Created once and kept when the options are read again; without a property collection there
    // is none, which setTimer allows for.
    if (m_col && !m_restartTimer)
        m_restartTimer = FramingTimer(*m_col, QStringLiteral("ParseRestart"), this,
                                      m_className + QStringLiteral("/Init/"), [this] { restartTick(); });
    if (m_restartTimer) {
        m_restartTimer->setInterval(RestartTickMs);
        // Options are read before the link is up, so the timer stays off until closeLinkStart
        // switches it on.
        m_restartTimer->setEnabled(false);
    }
    m_restartCount = m_kind == HeadButler ? 1 : RestartTicks;
    m_lastRecord.clear();
}

bool ParseROBClass::restartTimerRunning() const
{
    return FramingTimerRunning(m_restartTimer);
}

void ParseROBClass::setTimer(bool on)
{
    if (m_restartTimer)
        m_restartTimer->setEnabled(on);
}

// For records the driver sends by itself, such as restart records and the answers to them; records
// for PMS actions go through sendRecord.
void ParseROBClass::queueOwn(const QString &record)
{
    if (m_kind == HeadButler)
        queueRecord(record, 0, false);
    else
        queueRecord(record, 4);
}

// Every sixth tick sends the restart record again, until the minibar
// answers or the link ends.
void ParseROBClass::restartTick()
{
    // Off while the record is queued and on again at the end, so the next interval begins after
    // this tick's work.
    setTimer(false);
    // A full counter sends at once and drops to 1. Five ticks then raise it to 6 and the sixth
    // sends again.
    if (m_restartCount < RestartTicks) {
        ++m_restartCount;
    } else {
        queueOwn(m_kind == HeadButler ? QString(Escape) : QStringLiteral("*"));
        m_restartCount = 1;
    }
    setTimer(true);
}

void ParseROBClass::keepUndelivered(const QString &psXmlOut, qint32 piResult)
{
    // While the driver repeats its restart record the minibar resynchronises
    // anyway: nothing is kept for the next link start.
    if (!m_sendRestart)
        DeviceDriverClass::keepUndelivered(psXmlOut, piResult);
}

// Ends the link start in one of three ways: the HeadButler sends its escape character, the other
// forms send their restart record if configured, and without one the link is reported alive right
// away.
void ParseROBClass::closeLinkStart(qint32 &piResult)
{
    if (m_kind == HeadButler) {
        // The link comes up with the minibar's restart record.
        OnSend(QString(Escape), piResult);
        // The first record has gone out directly, so the timer only has to take care of the
        // repeats.
        setTimer(true);
        return;
    }
    if (m_sendRestart) {
        // With "N" the link is reported alive before the minibar has answered, and waitForRestart
        // holds the guest records back. With any other value receiveRestart reports it once the
        // answer is in.
        if (m_reInitOnLnkErr == QLatin1String("N"))
            raiseLinkAliveWhileStarting();
        // After initOptions the counter is full, so this call sends the first restart record
        // itself and starts the timer.
        restartTick();
        return;
    }
    raiseLinkAliveWhileStarting();
}

void ParseROBClass::linkEnded()
{
    setTimer(false);
}

// The guest records wait while the driver repeats its restart record with
// the link already reported alive.
void ParseROBClass::waitForRestart()
{
    if (m_reInitOnLnkErr != QLatin1String("N") || !m_sendRestart)
        return;
    // A running timer means the minibar has not answered yet; receiveRestart or the end of the
    // link stops it and so ends the wait. The bound is 24 * 3600 = 86400, and the result is not
    // looked at, so the record is sent whatever the wait returns.
    FramingWait(*this, 24 * 3600, [this] { return !restartTimerRunning(); }, 50);
}

// Room "12" in a width of 4 becomes "0012".
QString ParseROBClass::roomField(const QString &room) const
{
    return AlignRight(room, QStringLiteral("0"), m_roomNumLength, true);
}

// Builds the Smart Cube's long record. Both kinds have the same fields, which come to 54
// characters plus the room width, so 58 with a width of 4. The first letter tells a
// resynchronisation ("U") from a normal change ("C").
QString ParseROBClass::guestRecord(const ActionRecord &guest, bool checkIn) const
{
    const QString room = Text(guest, "RoomNum");
    QString record = (m_dataResync ? u'U' : u'C') + roomField(room) + (checkIn ? u'I' : u'O');
    if (checkIn) {
        double service = 0;
        // Raised before anything is sent, so a bad value produces no half-filled record.
        if (!IsNumber(Text(guest, "ClassofService"), &service))
            throw RaisedError(Parse_Global, QString(),
                              QStringLiteral("ClassofService is no number: \"") + Text(guest, "ClassofService") + u'"');
        QString name = QStringLiteral(" ");
        if (HasValue(GetRecAttr(guest, QStringLiteral("GuestFormattedname"))))
            name = Text(guest, "GuestFormattedname");
        else if (HasValue(GetRecAttr(guest, QStringLiteral("GuestName"))))
            name = Text(guest, "GuestName");
        record += (service != 0 ? u'U' : u'L') + AlignLeft(name, QStringLiteral(" "), 25, true);
    } else {
        // Takes the same 26 characters as lock letter and name at a check-in, which keeps the
        // later fields in place.
        record += u'L' + QString(25, u' ');
    }
    const QString share = Text(guest, "GuestShareflag");
    // A room number longer than eight characters keeps its last eight here. The closing code is
    // "00" for a check-out, "01" for a guest alone and "02" for one who shares the room.
    record += AlignLeft(room.right(8), QStringLiteral(" "), 8)
              + AlignLeft(Text(guest, "GuestArrival"), QStringLiteral("0"), 6, true)
              + AlignLeft(plainOption(QStringLiteral("CI_Time_Default")), QStringLiteral("0"), 4, true)
              + AlignLeft(Text(guest, "GuestDeparture"), QStringLiteral("0"), 6, true)
              + (!checkIn                                                       ? QStringLiteral("00")
                 : share.isEmpty() || share == QLatin1String("N") ? QStringLiteral("01")
                                                                              : QStringLiteral("02"));
    return record;
}

// Remembers the record only after sendRecord has returned, so an error leaves the previous one in
// place. DataresyncEnd sends the remembered record again.
void ParseROBClass::sendGuestRecord(const QString &record, qint32 &piResult)
{
    sendRecord(record, piResult);
    if (m_kind != HeadButler)
        m_lastRecord = record;
}

bool ParseROBClass::sendAction(const QString &action, qint32 &piResult)
{
    // Only the Smart Cube knows a data change and sends it as a full check-in record; in the other
    // forms the action ends in the last branch as not handled.
    const bool change = action == QLatin1String("GuestdataChange") && m_kind == SmartCube;
    if (action == QLatin1String("GuestIn") || change) {
        const ActionRecord guest = outAction(action);
        waitForRestart();
        // For room 12 the HeadButler gets "I00012". A Robobar with a width of 4 gets "C0012I", or
        // "U0012I" during a resynchronisation.
        if (m_kind == SmartCube)
            sendGuestRecord(guestRecord(guest, true), piResult);
        else if (m_kind == HeadButler)
            sendGuestRecord(u'I' + roomField(Text(guest, "RoomNum")), piResult);
        else
            sendGuestRecord((m_dataResync ? u'U' : u'C') + roomField(Text(guest, "RoomNum")) + u'I', piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord guest = outAction(action);
        waitForRestart();
        // While the share flag is anything but "N" or empty no record is sent, yet the action
        // counts as handled.
        if (DefaultIfEmpty(Text(guest, "GuestShareflag"), QStringLiteral("N")) != QLatin1String("N"))
            return true;
        if (m_kind == SmartCube)
            sendGuestRecord(guestRecord(guest, false), piResult);
        else if (m_kind == HeadButler)
            sendGuestRecord(u'O' + roomField(Text(guest, "RoomNum")), piResult);
        else
            sendGuestRecord((m_dataResync ? u'U' : u'C') + roomField(Text(guest, "RoomNum")) + u'O', piResult);
    } else if (action == QLatin1String("RoomEquipment") && m_kind != SmartCube) {
        const ActionRecord room = outAction(action);
        const Variant service = GetRecAttr(room, QStringLiteral("ClassofService"));
        // Without a class of service there is no lock state to send.
        if (!HasRealValue(service))
            return true;
        const QString value = StripStar(service).toString();
        QChar kind;
        // The HeadButler compares text, so only "0" locks. The other forms compare numbers, so
        // "0.0" locks as well, and text that is no number is an error.
        if (m_kind == HeadButler) {
            kind = value == QLatin1String("0") ? u'L' : u'U';
        } else {
            waitForRestart();
            double number = 0;
            if (!IsNumber(value, &number))
                throw RaisedError(Parse_Global, QString(),
                                  QStringLiteral("ClassofService is no number: \"") + value + u'"');
            kind = number != 0 ? u'U' : u'L';
        }
        const QString field = roomField(Text(room, "RoomNum"));
        // The order of the parts differs: the HeadButler puts the letter first, as in "L00012",
        // the others last, as in "C0012L".
        sendGuestRecord(m_kind == HeadButler ? kind + field : (m_dataResync ? u'U' : u'C') + field + kind, piResult);
    } else if (action == QLatin1String("DataresyncStart")) {
        // From here to DataresyncEnd the Robobar and Smart Cube records begin with "U" instead of
        // "C".
        m_dataResync = true;
    } else if (action == QLatin1String("DataresyncEnd")) {
        // An end without a start before it sends nothing. For the Robobar, a last record "U0012I"
        // goes out once more as "C0012I".
        if (m_dataResync) {
            // The last record again, now outside the resynchronisation.
            sendRecord(m_kind == HeadButler ? QStringLiteral("R") : u'C' + m_lastRecord.mid(1), piResult);
            // Cleared only after the closing record was sent, so an error there leaves the
            // resynchronisation open.
            m_dataResync = false;
        }
    } else if (action == QLatin1String("DataThrough")) {
        const QString record = attr(QStringLiteral("Cryptogram"));
        if (m_kind == HeadButler)
            setTimer(false);
        if (!record.isEmpty())
            sendRecord(record, piResult);
        // Switched on whether or not it ran before. The counter is not touched, so the ticks
        // already counted still hold.
        if (m_kind == HeadButler)
            setTimer(true);
    } else {
        return false;
    }
    return true;
}

// Raises the request with the present date and time; the type goes in as decimal text, 312 or 280.
void ParseROBClass::raiseResync(qint32 requestType)
{
    ActionRecord resync = inAction(QStringLiteral("DataResync"));
    SetRecAttr(resync, QStringLiteral("Date"), GetDateYymmdd());
    SetRecAttr(resync, QStringLiteral("Time"), GetTimeHhnnss());
    SetRecAttr(resync, QStringLiteral("RequestType"), QString::number(requestType));
    raiseAction(resync);
}

void ParseROBClass::receiveRecord(const QString &record)
{
    // Relies on the record having at least one character.
    const QChar type = record.at(0);
    // The Robobar and HeadButler forms take "S" as a restart too. For the Smart Cube "S" is
    // unexpected, while its "R" is accepted below without any action.
    const bool restart = type == u'*' || (type == u'S' && m_kind != SmartCube);
    if (restart) {
        receiveRestart();
    } else if (type == u'V' || type == u'O') {
        receiveConsumption(record);
    } else if (!(type == u'R' && m_kind == SmartCube)) {
        monitor(m_kind == HeadButler ? MonErrMsg : MonMessLvl3,
                m_className + QStringLiteral("/Received/ - Unexpected RecordType:") + type);
    }
}

void ParseROBClass::receiveRestart()
{
    // Date and the first four digits of the time make ten characters.
    const QString now = GetDateYymmdd() + GetTimeHhnnss().left(4);
    if (m_kind == HeadButler) {
        raiseLinkAliveWhileStarting();
        setTimer(false);
        // These two options are read at each restart, since initOptions does not read them for the
        // HeadButler.
        const bool send = option(QStringLiteral("_Send_SequenceNumber")) == QLatin1String("Y") && m_sequenceNumber >= 1;
        queueOwn(QStringLiteral("S120")
                 + (send ? AlignRight(QString::number(m_sequenceNumber), QStringLiteral("0"), 6) : QString(6, u' '))
                 + now);
        // A resynchronisation closes with "R" when DataresyncEnd arrives. If none is asked for,
        // the "R" has to be sent here.
        if (option(QStringLiteral("_Swap_On_Restart")) == QLatin1String("Y"))
            raiseResync(RestartResync);
        else
            queueOwn(QStringLiteral("R"));
        return;
    }
    const bool send = m_sendSequenceNumber && m_sequenceNumber > 0;
    // With number 42 a Robobar gets "S02", "00042" and the ten characters of the moment. Without a
    // number five blanks keep the time in its place.
    queueOwn((m_kind == SmartCube ? QStringLiteral("S04") : QStringLiteral("S02"))
             + (send ? AlignRight(QString::number(m_sequenceNumber), QStringLiteral("0"), 5) : QString(5, u' ')) + now);
    // Asked before the link is reported alive below, so this covers only a restart on a running
    // link. At a link start the request comes from Send, when the LinkAlive action passes.
    if (m_kind == SmartCube && m_swapOnRestart && linkState() == LinkAlive) {
        // An error in the request must not keep the steps below from running: the link would stay
        // in its start and the restart record would be repeated.
        try {
            raiseResync(SmartCubeResync);
        } catch (const RaisedError &) {
        }
    }
    raiseLinkAliveWhileStarting();
    // Ends the repetition and with it the wait in waitForRestart.
    setTimer(false);
    // The Robobar asks at every restart, and only after the link has been reported alive and the
    // timer stopped.
    if (m_kind == Robobar && m_swapOnRestart)
        raiseResync(RestartResync);
}

void ParseROBClass::receiveConsumption(const QString &record)
{
    const qint32 a = m_roomNumLength;
    struct Layout
    {
        qint32 sequenceLength, room, article, amount, text, textLength, date;
    };
    // Positions count from 1, hence the "- 1" at each mid. With a room width of 4 a Robobar has
    // its article at 11, amount at 13, text at 20 and date at 40. The Smart Cube's are 8 further
    // on: 19, 21, 28 and 48.
    const Layout l = m_kind == HeadButler ? Layout{6, 8, 11, 13, 20, 26, 46}
                     : m_kind == SmartCube ? Layout{5, 7, a + 15, a + 17, a + 24, 20, a + 44}
                                           : Layout{5, 7, a + 7, a + 9, a + 16, 20, a + 36};
    const bool reversal = record.at(0) == u'O';
    // A reversal has its date and time ten places later, so at 50 in a Robobar record with a room
    // width of 4.
    const qint32 date = reversal ? l.date + 10 : l.date;
    const QString sequence = record.mid(1, l.sequenceLength).trimmed();
    const QString article = record.mid(l.article - 1, 2).trimmed();
    const QString text = record.mid(l.text - 1, l.textLength).trimmed();
    // The sign comes from the record type, and an empty amount counts as "0".
    const QString amount = (reversal ? QStringLiteral("-") : QString())
                           + DefaultIfEmpty(GetFieldEx(record, l.amount, 7, true, true), QStringLiteral("0"));
    QString outlet = article;
    if (m_kind != HeadButler) {
        const qint32 content = numberOption(QStringLiteral("_SalesOutlet_Content"), std::nullopt);
        // With 1 the outlet is the article, with 2 the first two characters of the text, and with
        // other values it stays empty.
        outlet = content == 1 ? article : content == 2 ? text.left(2) : QString();
    }
    bool numeric = false;
    const qint32 number = sequence.toInt(&numeric);
    // Without a readable number a repeat cannot be recognised, so such a record is posted and the
    // remembered number stays.
    if (numeric) {
        // Number and amount must both match. The sign is part of the amount, so a reversal under
        // the number of its charge is still posted.
        if (number == m_sequenceNumber && amount == m_lastAmount) {
            monitor(MonMessLvl3, QStringLiteral("Warning: Already received this charge record"));
            return;
        }
        m_sequenceNumber = number;
        m_lastAmount = amount;
    }
    ActionRecord posting = inAction(QStringLiteral("PostSimple"));
    SetRecAttr(posting, QStringLiteral("RoomNum"), GetField(record, l.room, m_kind == HeadButler ? 5 : a, true));
    SetRecAttr(posting, QStringLiteral("TotalAmount"), amount);
    SetRecAttr(posting, QStringLiteral("CheckNum"), sequence);
    SetRecAttr(posting, QStringLiteral("PostType"), QStringLiteral("C"));
    SetRecAttr(posting, QStringLiteral("SalesOutlet"), outlet);
    SetRecAttr(posting, QStringLiteral("ClearText"), text);
    SetRecAttr(posting, QStringLiteral("MinibarArticle"), article);
    SetRecAttr(posting, QStringLiteral("Date"), ExtractYymmdd(record, date, date + 2, date + 4, true, QString()));
    // The time follows the six digits of the date, hours at + 6 and minutes at + 8.
    SetRecAttr(posting, QStringLiteral("Time"), ExtractHhnnss(record, date + 6, date + 8, 0));
    raiseAction(posting);
    // The number outlives the program, so a restarted minibar can be told
    // where it stands; a failed write only loses that hint.
    WriteSettingItem(m_settingsSection, SequenceSection, QString::number(m_sequenceNumber), 0);
}

void ParseROBClass::Send(const QString &psXmlOut, qint32 &piResult)
{
    // The base class goes first, so the LinkAlive action is through before the data is asked for.
    DeviceDriverClass::Send(psXmlOut, piResult);
    // The Smart Cube is asked for its data at every sign of life.
    if (m_kind == SmartCube && m_swapOnRestart && IsLinkAlive(psXmlOut)) {
        // The action itself has already been handled, so a failed request does not turn it into an
        // error for the caller.
        try {
            raiseResync(SmartCubeResync);
        } catch (const RaisedError &) {
        }
    }
}

} // namespace qor
