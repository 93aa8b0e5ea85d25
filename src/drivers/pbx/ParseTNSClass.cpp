// The TNS driver.
#include "drivers/pbx/ParseTNSClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "layers/DriverHost.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonHooks.h"
#include "xml/XmlConfigModule.h"
#include "embedded/TnsDriverTable.h"

namespace qor {

namespace {

// The full width of an outgoing record. Fields are written into a blank line of this length, so
// whatever a record type does not use stays blank.
constexpr qint32 RecordLength = 132;
// Bits of the send-result word: the switch did not take the record.
constexpr qint32 NotTaken = 4 | 8;
// Shut down or restart asked of the main window.
constexpr qint32 StopOrRestart = 2 | 4;
// The start record is repeated this far apart while the switch refuses it,
// so a line that fails at once does not spin.
constexpr int StartRepeatMs = 1000;

const DriverTable &tnsTable()
{
    static const DriverTable table(QStringLiteral("TNS"), data::TnsDriverTable, data::TnsDriverTableSize);
    return table;
}

DriverProfile tnsProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseTNSClass");
    profile.classAfterSetSchemaCache = true;
    profile.version = QStringLiteral("1.5");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.linkRecordsInXmlIn = true;
    profile.dataThrough = false;
    profile.guardedSend = false;
    profile.keepUndelivered = false;
    // A Send that fails is reported and leaves the result word alone: the
    // action counts as delivered unless the layers below said otherwise.
    profile.failedSendBit = false;
    return profile;
}

// Writes a text into the record at a position counted from 1. It is cut to the field width first,
// so a long value cannot run over the field behind it.
void put(QString &record, const QString &text, qint16 position, qint16 width)
{
    PutField(record, text.left(width), position, width, QStringLiteral(" "), 0);
}

} // namespace

ParseTNSClass::ParseTNSClass(QObject *parent) : DeviceDriverClass(tnsProfile(), tnsTable(), parent) {}

ParseTNSClass::~ParseTNSClass() = default;

void ParseTNSClass::initOptions()
{
    m_reInitOnLnkErr = ReadConf(m_parsePath, QStringLiteral("ReInit_On_LnkErr"));
    // Both values are filled to two characters because they stand side by side at positions 5 to 8
    // of the record head.
    m_mandantenNummer = AlignLeft(option(QStringLiteral("_MandantenNummer")), QStringLiteral(" "), 2);
    m_integralKennung = AlignLeft(option(QStringLiteral("_IntegralKennung")), QStringLiteral(" "), 2);
    m_wakeSource = option(QStringLiteral("_WakeSource"));
    // Only an exact "Y" switches the calculation on; a missing option leaves it off.
    m_calculateWakeDate = option(QStringLiteral("_CalculateWakeDate")) == QLatin1String("Y");
}

// Reads from the action that sendAction stored last, so it is only meaningful in branches for
// which sendAction has loaded m_action. Without an action or without the member the result is an
// empty string.
QString ParseTNSClass::value(const QString &name) const
{
    if (!m_action)
        return QString();
    const std::optional<Variant> member = m_action->member(name);
    return member ? member->toString() : QString();
}

// " 123" becomes "00123": blanks are removed first, as they would otherwise take the place of the
// leading zeros.
QString ParseTNSClass::roomField() const
{
    return AlignRight(value(QStringLiteral("RoomNum")).trimmed(), QStringLiteral("0"), 5);
}

// Builds the part the outgoing records share: "ACOM" at 1, the two option values at 5 and 7, the
// type at 9 and the room at 17. Callers add their own fields from position 22 on, with the
// function code at 62.
QString ParseTNSClass::record(const QString &type, const QString &room) const
{
    QString text(RecordLength, u' ');
    put(text, QStringLiteral("ACOM"), 1, 4);
    put(text, m_mandantenNummer, 5, 2);
    put(text, m_integralKennung, 7, 2);
    put(text, type, 9, 3);
    put(text, room, 17, 5);
    return text;
}

// Used for the start and the end of the link. It belongs to no room, so the room field holds
// zeros, and it carries the current date and time.
QString ParseTNSClass::linkRecord(const QString &type) const
{
    QString text = record(type, QStringLiteral("00000"));
    put(text, GetDateYyyymmdd(), 22, 8);
    put(text, GetTimeHhnnss(), 30, 6);
    put(text, QStringLiteral("2"), 62, 1);
    return text;
}

bool ParseTNSClass::sendAction(const QString &action, qint32 &piResult)
{
    const bool guest = action == QLatin1String("GuestIn") || action == QLatin1String("GuestdataChange");
    // The branches below read their values through m_action, so it has to be loaded first. Other
    // actions leave it untouched, and it then still holds the previous one.
    if (guest || action == QLatin1String("GuestOut") || action == QLatin1String("RoomEquipment")
        || action == QLatin1String("WakeupSet") || action == QLatin1String("WakeupClear"))
        m_action = outAction(action);
    if (action == QLatin1String("GuestIn")) {
        sendGuest(QStringLiteral("0001"), piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        const QString cos = value(QStringLiteral("ClassofService"));
        // A missing class does not count as barred and gives code "0001"; only a class that is
        // present and equal to 0 gives "0002".
        const bool barred = HasValue(Variant(cos)) && flagNumber(cos, QStringLiteral("ClassofService")) == 0;
        sendGuest(barred ? QStringLiteral("0002") : QStringLiteral("0001"), piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const QString share = value(QStringLiteral("GuestShareflag"));
        if (share.isEmpty() || share == QLatin1String("N")) {
            QString text = record(QStringLiteral("BUM"), roomField());
            // The eight characters fill the same places sendGuest uses: "1" at 22 for the
            // language, "1" at 23, and "VACANT" from 24 on where the name stands. A room that is
            // still shared is not reported vacant.
            put(text, QStringLiteral("11VACANT"), 22, 8);
            put(text, QStringLiteral("0002"), 62, 4);
            OnSend(text, piResult);
        }
    } else if (action == QLatin1String("RoomEquipment")) {
        // A record the switch did not take suppresses the ones after it.
        const QString cos = value(QStringLiteral("ClassofService"));
        // The result word is tested anew before each of the three records. Bits already set on
        // entry therefore hold back all of them, and a refused class record holds back lamp and
        // do-not-disturb.
        if (!(piResult & NotTaken) && HasRealValue(Variant(cos))) {
            QString text = record(QStringLiteral("BUM"), roomField());
            put(text,
                flagNumber(cos, QStringLiteral("ClassofService")) == 0 ? QStringLiteral("0002") : QStringLiteral("0001"),
                62, 4);
            OnSend(text, piResult);
        }
        const QString lamp = value(QStringLiteral("MessageLightstatus"));
        if (!(piResult & NotTaken) && HasRealValue(Variant(lamp))) {
            QString text = record(QStringLiteral("MES"), roomField());
            put(text, GetDateYyyymmdd(), 22, 8);
            put(text, GetTimeHhnnss(), 30, 6);
            // The lamp uses the last digit of the code, "0001" for on and "0003" for off, whereas
            // do-not-disturb below uses the second one. They go out as two separate records of the
            // same type.
            put(text,
                flagNumber(lamp, QStringLiteral("MessageLightstatus")) == 1 ? QStringLiteral("0001")
                                                                          : QStringLiteral("0003"),
                62, 4);
            OnSend(text, piResult);
        }
        const QString dnd = value(QStringLiteral("DoNotdisturb"));
        if (!(piResult & NotTaken) && HasRealValue(Variant(dnd))) {
            QString text = record(QStringLiteral("MES"), roomField());
            put(text, GetDateYyyymmdd(), 22, 8);
            put(text, GetTimeHhnnss(), 30, 6);
            // Only the value 1 switches do-not-disturb on; other numbers write the off code.
            put(text,
                flagNumber(dnd, QStringLiteral("DoNotdisturb")) == 1 ? QStringLiteral("0100") : QStringLiteral("0200"),
                62, 4);
            OnSend(text, piResult);
        }
    } else if (action == QLatin1String("WakeupSet")) {
        sendWakeupSet(piResult);
    } else if (action == QLatin1String("WakeupClear")) {
        // The order is cleared by room alone: the date and time fields stay blank.
        QString text = record(QStringLiteral("WEK"), roomField());
        put(text, m_wakeSource, 60, 1);
        put(text, QStringLiteral("0004"), 62, 4);
        OnSend(text, piResult);
    } else {
        // An answer to a posting needs no record and counts as handled; an unknown action is
        // reported as not taken.
        return action == QLatin1String("PostAnswer");
    }
    return true;
}

void ParseTNSClass::sendGuest(const QString &functionCode, qint32 &piResult)
{
    // The formatted name is preferred, then the plain one, and a single blank stands in when both
    // are missing.
    QString name = value(QStringLiteral("GuestFormattedname"));
    if (!HasValue(Variant(name)))
        name = value(QStringLiteral("GuestName"));
    if (!HasValue(Variant(name)))
        name = QStringLiteral(" ");
    QString text = record(QStringLiteral("BUM"), roomField());
    put(text, langCode(value(QStringLiteral("GuestLanguage"))).left(1), 22, 1);
    put(text, QStringLiteral("1"), 23, 1);
    // The name is brought to 30 characters, but the field is 20 wide, so put keeps the first 20,
    // at positions 24 to 43.
    put(text, AlignLeft(name, QStringLiteral(" "), 30, true), 24, 20);
    put(text, functionCode, 62, 4);
    OnSend(text, piResult);
}

// Sends the wake-up order if it has both a date and a time; otherwise it raises a refusal itself
// and leaves piResult alone, so the action still counts as done.
void ParseTNSClass::sendWakeupSet(qint32 &piResult)
{
    const QString date = value(QStringLiteral("Date"));
    const QString time = value(QStringLiteral("Time"));
    if (HasValue(Variant(date)) && HasValue(Variant(time))) {
        QString text = record(QStringLiteral("WEK"), roomField());
        // The date "240315" becomes "20240315". Missing digits at the end are filled with zeros,
        // so the time "0630" becomes "063000".
        put(text, QStringLiteral("20") + AlignLeft(date, QStringLiteral("0"), 6, true), 22, 8);
        put(text, AlignLeft(time, QStringLiteral("0"), 6, true), 30, 6);
        put(text, m_wakeSource, 60, 1);
        put(text, QStringLiteral("0001"), 62, 4);
        OnSend(text, piResult);
        return;
    }
    // Without a date or time the switch cannot take the order: it is
    // answered as refused at once.
    ActionRecord answer = inAction(QStringLiteral("WakeupResult"));
    // The refusal must name the order it answers; if one of these members cannot be set, the
    // action fails instead of raising an answer that fits no order.
    if (!answer.setMember(QStringLiteral("RoomNum"), value(QStringLiteral("RoomNum")))
        || !answer.setMember(QStringLiteral("Date"), date) || !answer.setMember(QStringLiteral("Time"), time))
        throw RaisedError(Parse_Global, QString(), QStringLiteral("Error copying actiontype WakeupSet"));
    answer.setMember(QStringLiteral("AnswerStat"), QStringLiteral("UR"));
    answer.setMember(QStringLiteral("ClearText"), QStringLiteral("Invalid date or time"));
    raiseAction(answer, QStringLiteral("WakeupSet"));
}

void ParseTNSClass::closeLinkStart(qint32 &piResult)
{
    // The switch takes the start record before the link is alive; it is
    // repeated until it does, unless the object stops, restarts or its
    // framing setting gives up at the first refusal.
    for (;;) {
        // The record is built anew on each round, so a repeated one carries the current date and
        // time and not those of the first attempt.
        OnSend(linkRecord(QStringLiteral("EIN")), piResult);
        // With this setting a refusal is not looked at: the bits are removed, and the link is
        // reported alive after the first attempt.
        if (m_reInitOnLnkErr == QLatin1String("N"))
            piResult = ClearFlag(piResult, NotTaken);
        if (!(piResult & NotTaken)) {
            // The link is reported alive only here, after the start record went through, so the
            // layers behind this driver do not begin before the switch is ready.
            CreateLinkXml(m_xmlIn, QStringLiteral("LinkAlive"));
            OnReceived(&m_xmlIn);
            return;
        }
        // The host is fetched again on each round, because the events handled during the wait can
        // change it or the link.
        const DriverHost *h = host();
        // On this way out the refusal bits stay in piResult, which is how the caller learns that
        // the start did not succeed. A link that has fallen back to LinkCommOn or lower ends the
        // repeating too.
        if ((MonStartStopReq() & StopOrRestart) != 0 || !h || h->ProtReInitOnExpEnq() == 2 || isReleased()
            || h->LinkState() <= LinkCommOn)
            return;
        // The old refusal is removed so that the next round is judged by its own send.
        piResult = ClearFlag(piResult, NotTaken);
        // The wait keeps handling events, which is what allows a stop request or a link change to
        // come in and end the loop.
        EventLoop::current().pump(StartRepeatMs);
    }
}

// The end record is sent once. Its result is local and not looked at, so a refusal neither repeats
// it nor holds up the end of the link.
void ParseTNSClass::linkEnded()
{
    qint32 result = 0;
    OnSend(linkRecord(QStringLiteral("AUS")), result);
}

// ----------------------------------------------------------- from the switch

void ParseTNSClass::receiveRecord(const QString &record)
{
    // Index 8 is position 9, where outgoing records have their type too; only two of its
    // characters are compared.
    const QString type = record.mid(8, 2);
    const QString room = GetField(record, 17, 5, true);
    // The date stands at position 22 with a four-digit year, so reading starts at 24: "20240315"
    // gives "240315". Room, date and time have the same places in the types below and are
    // therefore read once.
    const QString date = ExtractYymmdd(record, 24, 26, 28, true, QString());
    const QString time = ExtractHhnnss(record, 30, 32, 34);
    if (type == QLatin1String("RS")) {
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        action.setMember(QStringLiteral("RoomNum"), room);
        action.setMember(QStringLiteral("RoomStatus"), TrimLeadZeros(GetField(record, 64, 2)));
        raiseAction(action);
    } else if (type == QLatin1String("GD")) {
        bool numeric = false;
        // Index 65 is position 66. A duration that is no number is posted as one second.
        const qint32 seconds = record.mid(65, 4).toInt(&numeric);
        ActionRecord action = inAction(QStringLiteral("PostSimple"));
        action.setMember(QStringLiteral("RoomNum"), room);
        action.setMember(QStringLiteral("PostType"), QStringLiteral("T"));
        action.setMember(QStringLiteral("Date"), date);
        action.setMember(QStringLiteral("Time"), time);
        action.setMember(QStringLiteral("Duration"), SecToTime(numeric ? seconds : 1, false));
        action.setMember(QStringLiteral("DialedDigits"), GetField(record, 36, 16));
        // A meter field with nothing left after its leading zeros are removed is posted as "0".
        action.setMember(QStringLiteral("MeterPulse"),
                         DefaultIfEmpty(TrimLeadZeros(GetField(record, 62, 4)), QStringLiteral("0")));
        raiseAction(action);
    } else if (type == QLatin1String("MI")) {
        ActionRecord action = inAction(QStringLiteral("PostSimple"));
        action.setMember(QStringLiteral("RoomNum"), room);
        action.setMember(QStringLiteral("PostType"), QStringLiteral("M"));
        action.setMember(QStringLiteral("Date"), date);
        action.setMember(QStringLiteral("Time"), time);
        // The article stands at position 68, behind its number at position 62, and both lose their
        // leading zeros.
        action.setMember(QStringLiteral("MinibarArticle"), TrimLeadZeros(GetField(record, 68, 2)));
        action.setMember(QStringLiteral("MinibarArtNum"), TrimLeadZeros(GetField(record, 62, 4)));
        raiseAction(action);
    } else if (type == QLatin1String("WE")) {
        // Index 59 is position 60, the field into which this driver writes its own wake source.
        // Index 63 is the third digit of the code field that starts at 62.
        const QString source = record.mid(59, 1);
        const QString result = record.mid(63, 1);
        // A record goes on if its source is "1" or its result is at least "1". Source "2" with
        // result "0" is dropped, source "2" with result "2" is not. An empty result does not
        // count.
        if (source != QLatin1String("1") && !(!result.isEmpty() && result >= QLatin1String("1")))
            return;
        // This is position 65, the last digit of the code: "1" and "4" have the meaning they have
        // in the outgoing codes "0001" and "0004", and "0" reports how a wake-up ended.
        const QString what = record.mid(64, 1);
        const QString rec = QStringLiteral("Rec(WE)");
        if (what == QLatin1String("1")) {
            QString wakeDate = date;
            // The date of the record is replaced by the next day on which the time comes round.
            // Both times are six digits, so comparing them as text follows the clock: at 22:00 a
            // wake-up for 06:30 falls on tomorrow and one for 23:00 on today.
            if (m_calculateWakeDate) {
                wakeDate = time < GetTimeHhnnss()
                               ? EventLoop::current().now().date().addDays(1).toString(QStringLiteral("yyMMdd"))
                               : GetDateYymmdd();
            }
            ActionRecord action = inAction(QStringLiteral("WakeupSet"));
            action.setMember(QStringLiteral("RoomNum"), room);
            action.setMember(QStringLiteral("Date"), wakeDate);
            action.setMember(QStringLiteral("Time"), time);
            raiseAction(action, rec);
        } else if (what == QLatin1String("4")) {
            ActionRecord action = inAction(QStringLiteral("WakeupClear"));
            action.setMember(QStringLiteral("RoomNum"), room);
            raiseAction(action, rec);
        } else if (what == QLatin1String("0")) {
            ActionRecord action = inAction(QStringLiteral("WakeupResult"));
            action.setMember(QStringLiteral("RoomNum"), room);
            action.setMember(QStringLiteral("Date"), date);
            action.setMember(QStringLiteral("Time"), time);
            // "1" reports OK and "2" NR; every other result, a missing one included, reports UR.
            action.setMember(QStringLiteral("AnswerStat"), result == QLatin1String("1")   ? QStringLiteral("OK")
                                                           : result == QLatin1String("2") ? QStringLiteral("NR")
                                                                                          : QStringLiteral("UR"));
            raiseAction(action, rec);
        }
    }
}

} // namespace qor
