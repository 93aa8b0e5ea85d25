// The ATV voicemail driver.
#include "drivers/voicemail/ParseATVClass.h"

#include "actions/XmlLogicModule.h"
#include "core/EventLoop.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/Timer.h"
#include "core/ValueTests.h"
#include "drivers/energy/RoomOccupancy.h"
#include "drivers/voicemail/VoicemailProfile.h"
#include "embedded/AtvDriverTable.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

// Turns PMS actions into packed-digit voicemail records, and the records that come back into
// actions, answers or monitor lines. sendAction composes a record and sends it directly, while the
// answers made in receiveRecord and the enquiries of the timer go through the send queue; both
// ways draw their sequence digit from one shared counter. closeLinkStart starts the timer, and
// receiveRecord reports the link alive once an answer is in. initOptions must run before any of
// these, because it creates the timer and resets the counter and the first-status flag.
constexpr int SendTimerMs = 10000;

const DriverTable &atvTable()
{
    // Built at the first call and kept until the program ends, so the reference handed to the base
    // class constructor stays valid.
    static const DriverTable table(QStringLiteral("ATV"), data::AtvDriverTable, data::AtvDriverTableSize);
    return table;
}

DriverProfile atvProfile()
{
    DriverProfile profile = VoicemailProfile(QStringLiteral("ParseATVClass"), QStringLiteral("1.3"));
    // Every record is passed on; nothing is kept for the next link start,
    // which the system's own answer completes.
    profile.guardedSend = false;
    profile.keepUndelivered = false;
    return profile;
}

QString text(const ActionRecord &record, const QString &name)
{
    return GetRecAttr(record, name).toString();
}

QString valueOr(const QString &value, const QString &fallback)
{
    return HasValue(Variant(value)) ? value : fallback;
}

// Whether the value without its star is the number.
bool numberIs(const QString &value, double number)
{
    // The comparison is by number, not by text, so "0" and "00" both equal 0. Text that is no
    // number equals nothing, which sends callers into their else branch.
    bool numeric = false;
    const double parsed = StripStar(Variant(value)).toString().trimmed().toDouble(&numeric);
    return numeric && parsed == number;
}

QString digitsText(const QString &composition)
{
    return QStringLiteral("Send record: \"") + composition + u'"';
}

} // namespace

ParseATVClass::ParseATVClass(QObject *parent) : DeviceDriverClass(atvProfile(), atvTable(), parent)
{
    m_fktLogo = QStringLiteral("ATV");
}

ParseATVClass::~ParseATVClass() = default;

void ParseATVClass::initOptions()
{
    m_sendTimer = EventLoop::current().createTimer();
    m_sendTimer->setInterval(SendTimerMs);
    m_sendTimer->setEnabled(false);
    m_sendTimer->setTickHandler([this] { moSendTimer_Timer(); });
    m_swapOptions = numberOption(QStringLiteral("_SwapOptions"), std::nullopt);
    // The sequence and the first-status flag start over together with the options; the timer stays
    // off until closeLinkStart or a DataThrough record enables it.
    m_seqCounter = 2;
    m_awaitFirstStatus = true;
}

QString ParseATVClass::EncodeRoom(const QString &room)
{
    const QString aligned = AlignRight(room, QStringLiteral("?"), 6, true);
    return aligned.mid(4, 2) + aligned.mid(2, 2) + aligned.left(2);
}

// Puts the pairs back in reading order. The room starts at index 4, after the two-digit code, the
// sequence digit and the status digit. Room digits "3412FF" are joined to "FF1234" and give
// "1234". The filler is looked for as "F" here, although EncodeRoom writes "?", and it must go
// before the zeros, which would otherwise be hidden behind it.
QString ParseATVClass::DecodeRoom(const QString &digits)
{
    const QString joined = (digits.mid(8, 2) + digits.mid(6, 2) + digits.mid(4, 2)).trimmed();
    return TrimLeadZeros(TrimLeadChar(joined, QStringLiteral("F")));
}

// Runs through ten characters, from '2' (code 50) to '9' and on to ':' and ';' (codes 58 and 59),
// then back to '2'. A digit is used up when a record is composed, not when it is sent, so a call
// made only to look at the digit would leave a gap in the sequence.
QString ParseATVClass::nextSeqDigit()
{
    const QChar digit(48 + m_seqCounter);
    if (++m_seqCounter > 11)
        m_seqCounter = 2;
    return digit;
}

QString ParseATVClass::buildRecord(const QString &composition)
{
    monitor(MonMessLvl3, digitsText(composition));
    return PackDigits(composition, 1);
}

QString ParseATVClass::standardRecord(const QString &code, const QString &tmpl)
{
    return buildRecord(code + nextSeqDigit() + tmpl);
}

void ParseATVClass::sendStandard(const QString &code, const QString &tmpl, qint32 &piResult)
{
    sendRecord(standardRecord(code, tmpl), piResult);
}

void ParseATVClass::queueStandard(const QString &code, const QString &tmpl)
{
    sendOutByQueue(standardRecord(code, tmpl));
}

void ParseATVClass::sendOutByQueue(const QString &record)
{
    queueRecord(record, 0, false);
}

// Builds a record of three parts: ten packed digits, 21 characters of plain text (six for the
// room, fifteen for the name) and twenty packed digits that carry the language. The text must stay
// out of PackDigits, so head and tail are packed separately and only the monitor line shows the
// three parts as one string.
void ParseATVClass::sendCheckin(const ActionRecord &guest, const QString &code, qint32 &piResult)
{
    const QString room = text(guest, QStringLiteral("RoomNum"));
    const QString formatted = text(guest, QStringLiteral("GuestFormattedname"));
    const QString name = text(guest, QStringLiteral("GuestName"));
    // The formatted name goes before the plain one; with neither, a single blank is filled up to
    // the full field width.
    const QString shown = HasValue(Variant(formatted)) ? formatted
                          : HasValue(Variant(name))    ? name
                                                       : QStringLiteral(" ");
    const QString lang
        = AlignLeft(langCode(text(guest, QStringLiteral("GuestLanguage"))).trimmed(), QStringLiteral(" "), 2);
    const QString head = code + nextSeqDigit() + u'1' + EncodeRoom(room);
    const QString middle
        = AlignLeft(room, QStringLiteral(" "), 6, true) + AlignLeft(shown, QStringLiteral(" "), 15, true);
    const QString tail = QStringLiteral("????") + lang + QString(14, u'?');
    monitor(MonMessLvl3, digitsText(head + middle + tail));
    sendRecord(PackDigits(head, 1) + middle + PackDigits(tail, 1), piResult);
}

void ParseATVClass::sendCheckout(const QString &room, qint32 &piResult)
{
    sendRecord(buildRecord(QStringLiteral("52") + nextSeqDigit() + u'1' + EncodeRoom(room)), piResult);
}

// Returns true for each action it knows, even when nothing is sent, as for a check-out with a
// share flag other than "N" or an empty Cryptogram; piResult is then left as the caller set it.
// False means only that the action is unknown here.
bool ParseATVClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("DataThrough")) {
        const QString record = attr(QStringLiteral("Cryptogram"));
        if (HasValue(Variant(record))) {
            // The ten seconds of the status enquiry start anew after every
            // record the driver itself put into the queue.
            m_sendTimer->setEnabled(false);
            sendRecord(record, piResult);
            m_sendTimer->setEnabled(true);
        }
    } else if (action == QLatin1String("GuestIn")) {
        const ActionRecord guest = outAction(action);
        // A missing share flag counts as "N", so a guest without one is checked in with code 50;
        // any other value leads to code 51.
        const bool alone
            = valueOr(text(guest, QStringLiteral("GuestShareflag")), QStringLiteral("N")) == QLatin1String("N");
        sendCheckin(guest, alone ? QStringLiteral("50") : QStringLiteral("51"), piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        const ActionRecord guest = outAction(action);
        const QString room = text(guest, QStringLiteral("RoomNum"));
        const QString oldRoom = text(guest, QStringLiteral("RoomOldNum"));
        const QString service = text(guest, QStringLiteral("ClassofService"));
        // The order of the tests decides: an old room makes the change a move, whatever the class
        // of service says. Without one, class 0 means a check-out, another class a check-in with
        // code 50, and no class at all code 51.
        if (HasText(Variant(oldRoom))) {
            const QString head = QStringLiteral("58") + nextSeqDigit() + u'C' + EncodeRoom(room);
            const QString middle = AlignLeft(room, QStringLiteral(" "), 6, true);
            const QString tail = EncodeRoom(oldRoom);
            monitor(MonMessLvl3, digitsText(head + middle + tail));
            sendRecord(PackDigits(head, 1) + middle + PackDigits(tail, 1), piResult);
        } else if (HasRealValue(Variant(service))) {
            if (numberIs(service, 0))
                sendCheckout(room, piResult);
            else
                sendCheckin(guest, QStringLiteral("50"), piResult);
        } else {
            sendCheckin(guest, QStringLiteral("51"), piResult);
        }
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord guest = outAction(action);
        if (valueOr(text(guest, QStringLiteral("GuestShareflag")), QStringLiteral("N")) == QLatin1String("N"))
            sendCheckout(text(guest, QStringLiteral("RoomNum")), piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        const ActionRecord equipment = outAction(action);
        const QString status = text(equipment, QStringLiteral("MessageLightstatus"));
        if (HasRealValue(Variant(status))) {
            // Only the number 1 gives "2"; every other value, text that is no number included,
            // gives "3".
            const QString lamp = numberIs(status, 1) ? QStringLiteral("2") : QStringLiteral("3");
            sendRecord(buildRecord(QStringLiteral("5A") + nextSeqDigit() + u'1'
                                   + EncodeRoom(text(equipment, QStringLiteral("RoomNum"))) + lamp + u'2'),
                       piResult);
        }
    } else if (action == QLatin1String("DataresyncStart")) {
        sendStandard(QStringLiteral("60"), QStringLiteral("3?0"), piResult);
    } else if (action == QLatin1String("DataresyncEnd")) {
        sendStandard(QStringLiteral("60"), QStringLiteral("4?0"), piResult);
    } else {
        return false;
    }
    return true;
}

void ParseATVClass::closeLinkStart(qint32 &piResult)
{
    // The link is reported alive once the system answers the enquiry.
    sendStandard(QStringLiteral("60"), QStringLiteral("??0"), piResult);
    sendStandard(QStringLiteral("60"), QStringLiteral("3?0"), piResult);
    sendStandard(QStringLiteral("60"), QStringLiteral("4?0"), piResult);
    m_sendTimer->setEnabled(true);
}

// Queues a status enquiry unless the link is off, and rearms itself in both cases, so the
// enquiries resume by themselves when the link is back. The timer is off while the tick is
// handled, and the next ten seconds count from its end.
void ParseATVClass::moSendTimer_Timer()
{
    m_sendTimer->setEnabled(false);
    m_sendTimer->setInterval(SendTimerMs);
    if (linkState() != LinkCommOff)
        queueStandard(QStringLiteral("60"), QStringLiteral("??0"));
    m_sendTimer->setEnabled(true);
}

void ParseATVClass::requestDataResync()
{
    raiseAction(DataResyncRequest(296));
}

void ParseATVClass::receiveRecord(const QString &record)
{
    const QString digits = UnpackDigits(record, 1);
    monitor(MonMessLvl3, QStringLiteral("Received record: \"") + digits + u'"');
    // QString's left and mid give short or empty strings for a truncated record, so no length test
    // is needed; such a record simply matches fewer of the cases below.
    const QString code = digits.left(2);
    const QString status = digits.mid(3, 1);
    if (code == QLatin1String("60")) {
        if (status == QLatin1String("0")) {
            raiseLinkAliveWhileStarting();
        } else if (status == QLatin1String("1") || status == QLatin1String("7")) {
            // Options above 0 answer with the start and end records, and options 0, 1 and 3 ask
            // for a resynchronisation. So 0 only asks, 1 and 3 do both, and 2 and 4 only answer.
            if (m_swapOptions > 0) {
                queueStandard(QStringLiteral("60"), QStringLiteral("3?0"));
                queueStandard(QStringLiteral("60"), QStringLiteral("4?0"));
            }
            if (m_swapOptions == 0 || m_swapOptions == 1 || m_swapOptions == 3)
                requestDataResync();
        } else if (status == QLatin1String("2")) {
            // The first status "2" after initOptions completes the link start and may ask for a
            // resynchronisation; later ones are answered with start and end records. Status "0"
            // and code "61" also report the link alive but leave this flag set, so a "2" after
            // them still counts as the first.
            if (m_awaitFirstStatus) {
                m_awaitFirstStatus = false;
                raiseLinkAliveWhileStarting();
                if (m_swapOptions == 0 || m_swapOptions == 1 || m_swapOptions == 4)
                    requestDataResync();
            } else {
                queueStandard(QStringLiteral("60"), QStringLiteral("3?0"));
                queueStandard(QStringLiteral("60"), QStringLiteral("4?0"));
            }
        } else if (status == QLatin1String("5")) {
            // The answer is put into the queue before the link end is handed up.
            queueStandard(QStringLiteral("60"), QStringLiteral("6?0"));
            CreateLinkXml(m_xmlIn, QStringLiteral("LinkEnd"));
            OnReceived(&m_xmlIn);
        }
    } else if (code == QLatin1String("61")) {
        raiseLinkAliveWhileStarting();
    } else if (code == QLatin1String("50") || code == QLatin1String("52")) {
        if (status == QLatin1String("3") || status == QLatin1String("4")) {
            monitor(MonMessLvl3,
                    (code == QLatin1String("50") ? QStringLiteral("C/I returns '") : QStringLiteral("C/O returns '"))
                        + status + u'\'');
        } else if (code == QLatin1String("52") && status == QLatin1String("E")) {
            // The system asks for the check-out again.
            sendOutByQueue(buildRecord(QStringLiteral("52") + nextSeqDigit() + u'1' + EncodeRoom(DecodeRoom(digits))));
        }
    } else if (code == QLatin1String("5E")) {
        // Index 11 is the second digit behind the room, which fills indexes 4 to 9.
        const QString lamp = digits.mid(11, 1);
        if (status == QLatin1String("1") && (lamp == QLatin1String("3") || lamp == QLatin1String("2"))) {
            ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
            action.setMember(QStringLiteral("RoomNum"), DecodeRoom(digits));
            action.setMember(QStringLiteral("VoiceMail"),
                             lamp == QLatin1String("3") ? QStringLiteral("Y") : QStringLiteral("N"));
            raiseAction(action);
            // The acknowledgement repeats the eight digits from index 4 on, the room and the two
            // behind it, with status "2" in place of the received "1" and a sequence digit of its
            // own.
            queueStandard(QStringLiteral("5E"), u'2' + digits.mid(4, 8));
        }
    } else if (code != QLatin1String("51")) {
        monitor(MonMessLvl3, QStringLiteral("Record not supported"));
    }
}

} // namespace qor
