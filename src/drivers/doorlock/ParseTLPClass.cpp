// The TLP door-lock driver.
#include "drivers/doorlock/ParseTLPClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/common/LinkRecordParking.h"
#include "drivers/doorlock/DoorLockProfile.h"
#include "drivers/doorlock/KeyReplies.h"
#include "embedded/TlpDriverTable.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <algorithm>

namespace qor {

namespace {

const DriverTable &tlpTable()
{
    static const DriverTable table(QStringLiteral("TLP"), data::TlpDriverTable, data::TlpDriverTableSize);
    return table;
}

DriverProfile tlpProfile()
{
    DriverProfile profile = DoorLockProfile(QStringLiteral("ParseTLPClass"), QStringLiteral("3.7"));
    profile.startRequestInXmlIn = true;
    return profile;
}

const QString UnexpectedEncoder = QStringLiteral("Warning: Received command for unexpected encoder");
const QString Track3Error = QStringLiteral("Invalid RequestType or Track1 missing - Request will be aborted");
const QString CrLf = QStringLiteral("\r\n");
// The most key data changes and deletes that wait for their answers.
constexpr qsizetype MaxReferences = 256;

QString Field(const QString &tag, const QString &value)
{
    return tag + value + u';';
}

// The rooms of a room number and its "|"-separated suite rooms.
QString Rooms(const QString &room, const QString &suite)
{
    QString rooms = room.isEmpty() ? QStringLiteral("0") : room;
    if (HasText(Variant(suite)))
        rooms += u',' + QString(suite).replace(u'|', u',');
    return rooms.trimmed();
}

} // namespace

ParseTLPClass::ParseTLPClass(QObject *parent)
    : EncoderLockDriver(tlpProfile(), tlpTable(), parent)
    , m_references(MaxReferences, [this](const OutstandingRequests::Request &request, OutstandingRequests::End) {
        monitor(MonMessLvl2, QStringLiteral("Warning: no answer for reference %1").arg(request.key));
    })
{
    m_pool.setTimeOutSeconds(m_sendTimeOut);
}

ParseTLPClass::~ParseTLPClass() = default;

qint32 ParseTLPClass::intOption(const QString &key) const
{
    const QString value = option(key).trimmed();
    bool numeric = false;
    const qint32 n = value.toInt(&numeric);
    if (!numeric)
        throw RaisedError(Config_InvValue, QString(),
                          QStringLiteral("Invalid value of %1%2:\"%3\"").arg(m_fktLogo, key, value));
    return n;
}

void ParseTLPClass::initOptions()
{
    readPoolOptions();
    m_useTrack1 = plainOption(QStringLiteral("Use_Track1")) == QLatin1String("Y");
    m_useTrack2 = plainOption(QStringLiteral("Use_Track2")) == QLatin1String("Y");
    m_duplicateKeys = intOption(QStringLiteral("_DuplicateKeys_Option"));
    m_track2Origin = intOption(QStringLiteral("_Track2_Origin"));
    m_incomingTrack2 = intOption(QStringLiteral("_Incoming_Track2_Format"));
    m_track3Mode = intOption(QStringLiteral("_Track3_RequestMode"));
    if (m_track2Origin == 1)
        m_useTrack2 = false;
    if (m_track3Mode == 1) {
        m_useTrack1 = true;
        m_useTrack2 = false;
        m_track2Origin = 0;
    }
}

bool ParseTLPClass::schemaCondition(const QString &name) const
{
    // Before Init (the definitions asking for the schemas) the declared
    // defaults hold; after it, what Init made of them.
    if (m_driverPath.isEmpty())
        return name == QLatin1String("Track1") || name == QLatin1String("Track2");
    if (name == QLatin1String("Track1"))
        return m_useTrack1;
    if (name == QLatin1String("Track2"))
        return m_useTrack2;
    if (name == QLatin1String("KeyCount"))
        return m_duplicateKeys == 1;
    if (name == QLatin1String("Track2Answer"))
        return m_track2Origin == 1 || m_track2Origin == 2;
    return true;
}

bool ParseTLPClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("KeyRequest")) {
        if (keyTypeServed())
            takeRequest(false, piResult);
    } else if (action == QLatin1String("KeyRead")) {
        takeRequest(true, piResult);
    } else if (action == QLatin1String("KeydataChange")) {
        sendByReference(action, piResult);
    } else if (action == QLatin1String("KeyDelete")) {
        if (option(QStringLiteral("_Send_Key_Delete")) == QLatin1String("Y"))
            sendByReference(action, piResult);
        else
            reply(action, QStringLiteral("KeyAnswer"), QStringLiteral("OK"));
    } else if (action == QLatin1String("CancelRequest")) {
        const QString requested = attr(QStringLiteral("ActionNameReq"));
        if (requested.isEmpty() || requested == QLatin1String("KeyRequest") || requested == QLatin1String("KeyRead")) {
            QString coder = attr(QStringLiteral("KeyCoder"));
            if (requested != QLatin1String("KeyRead") && !HasText(Variant(coder)))
                coder = QStringLiteral("0");
            cancelEncoder(coder);
        }
    } else if (action == QLatin1String("LinkPmsConf")) {
        takePmsConf();
        m_sendTimeOut = m_pool.timeOutSeconds();
    } else {
        return false;
    }
    return true;
}

QString ParseTLPClass::requestEncoder() const
{
    const QString coder = attr(QStringLiteral("KeyCoder"));
    return m_xmlOut.GetElementName() != QLatin1String("KeyRead") && !HasText(Variant(coder)) ? QStringLiteral("0")
                                                                                           : coder;
}

void ParseTLPClass::takeRequest(bool read, qint32 &piResult)
{
    // A request refused after it took its encoder keeps the encoder busy
    // until an answer, a cancel or the time-out frees it.
    if (takeEncoder(requestEncoder(), read ? QStringLiteral("KeyRead") : QStringLiteral("KeyAnswer")))
        sendRequest(read, piResult);
}

void ParseTLPClass::sendTaken(qint32 &piResult)
{
    m_xmlOut.SelectRootElement();
    sendRequest(m_xmlOut.GetElementName() == QLatin1String("KeyRead"), piResult);
}

void ParseTLPClass::sendRequest(bool read, qint32 &piResult)
{
    QString record;
    if (read) {
        record = keyReadRecord();
    } else {
        bool valid = true;
        record = keyRequestRecord(valid);
        if (!valid) {
            monitor(MonMessLvl2, Track3Error);
            reply(QStringLiteral("KeyRequest"), QStringLiteral("KeyAnswer"), QStringLiteral("UR"), Track3Error);
            return;
        }
    }
    // The line shows the record with its track data masked.
    if (!LinkRecordParking::holdsBack(host(), piResult))
        OnSend(record, piResult, MaskedTracks(record));
}

QString ParseTLPClass::Escaped(const QString &text)
{
    return QString(text).replace(u'\\', QStringLiteral("\\\\")).replace(u';', QStringLiteral("\\;"));
}

QString ParseTLPClass::keyRequestRecord(bool &valid)
{
    const auto value = [this](const char *name) { return attr(QString::fromLatin1(name)); };
    const auto has = [this](const char *name) { return HasValue(m_xmlOut.GetAttrNameVal(QString::fromLatin1(name))); };
    const auto hasText
        = [this](const char *name) { return HasText(m_xmlOut.GetAttrNameVal(QString::fromLatin1(name))); };
    const QString keyType = value("KeyType");
    const bool open = keyType == QLatin1String("O");
    QString coder = value("KeyCoder");
    if (!HasText(Variant(coder)))
        coder = QStringLiteral("0");
    bool numeric = false;
    const qint64 requestBits = value("RequestType").trimmed().toLongLong(&numeric);
    const bool trackThree = numeric && (requestBits & 4);
    const qint32 ppOption = intOption(QStringLiteral("_PP_Field"));

    const QString ea = trackThree                                    ? QStringLiteral("0")
                       : intOption(QStringLiteral("_EA_Field")) == 1 ? QStringLiteral("RESORTPASS")
                                                                     : coder;
    QString record = QStringLiteral("CCA;") + Field(QStringLiteral("EA"), ea) + QStringLiteral("AM1;");
    bool one = false;
    if (!open && has("DefRef1") && hasText("GuestArrival") && value("DefRef1").trimmed().toInt(&one) == 1 && one) {
        const QString time = has("DefRef2") ? value("DefRef2") : plainOption(QStringLiteral("CI_Time_Default"));
        record
            += Field(QStringLiteral("CI"), GetCentury() + AlignLeft(value("GuestArrival"), QStringLiteral("0"), 6, true)
                                               + AlignLeft(time, QStringLiteral("0"), 4, true));
    }
    const QString date = has("GuestDeparture")
                             ? GetCentury() + AlignLeft(value("GuestDeparture"), QStringLiteral("0"), 6, true)
                             : GetDateYyyymmdd();
    const QString time = has("DepartureTime") ? value("DepartureTime") : plainOption(QStringLiteral("CO_Time_Default"));
    record += Field(QStringLiteral("CO"), date + AlignLeft(time, QStringLiteral("0"), 4, true));
    const QString common
        = commonRooms(hasText("KeyOptions") ? value("KeyOptions") : option(QStringLiteral("_KeyOptions_Default")));
    if (!common.isEmpty())
        record += Field(QStringLiteral("CR"), common);
    record += Field(QStringLiteral("GR"), Rooms(value("RoomNum"), value("SuiteInfo")));
    if (has("UserID"))
        record += Field(QStringLiteral("IO"), Escaped(value("UserID")).trimmed());
    const QString share = has("GuestShareflag") ? value("GuestShareflag") : QStringLiteral("N");
    if (keyType == QLatin1String("D") || share != QLatin1String("N"))
        record += QStringLiteral("JR1;");
    QString count = QStringLiteral("1");
    if (m_duplicateKeys == 1 && HasNumber(m_xmlOut.GetAttrNameVal(QStringLiteral("KeyCount")), false))
        count = value("KeyCount").trimmed();
    record += Field(QStringLiteral("NC"), count);
    if (has("ClearText") || (open && ea == QLatin1String("RESORTPASS") && ppOption == 1)) {
        QString text;
        if (ppOption == 1) {
            text = Escaped(AlignLeft(value("ClearText"), QStringLiteral(" "), 100, false)) + u'1'
                   + AlignLeft(has("DefRef4") ? value("DefRef4") : QStringLiteral("N"), QStringLiteral(" "), 1)
                   + QString(19, u' ') + AlignRight(coder.trimmed(), QStringLiteral(" "), 2);
        } else {
            text = Escaped(value("ClearText"));
        }
        record += Field(ppOption == 2 ? QStringLiteral("PF") : QStringLiteral("PP"), text);
    }
    if (open)
        record += QStringLiteral("OT1;");
    if (m_track3Mode == 1 && trackThree) {
        if (!hasText("Track1")) {
            valid = false;
            return QString();
        }
        record += Field(QStringLiteral("SR"),
                        AlignLeft(GetListItem(value("Track1"), 0, QStringLiteral("|")), QStringLiteral("F"), 16, true));
    } else {
        if (!open && m_useTrack1 && hasText("Track1"))
            record += Field(QStringLiteral("T1"), value("Track1").trimmed());
        const bool track2 = !open && m_useTrack2 && hasText("Track2");
        if (m_track2Origin == 1)
            record += QStringLiteral("SR?;");
        else if (m_track2Origin == 2)
            record += track2 && trackThree ? Field(QStringLiteral("SR"), value("Track2").trimmed())
                                           : QStringLiteral("SR?;");
        else if (track2)
            record += Field(QStringLiteral("T2"), value("Track2").trimmed());
    }
    record += Field(QStringLiteral("TA"), coder.trimmed());
    if (hasText("GuestFirstname"))
        record += Field(QStringLiteral("UF"), value("GuestFirstname").trimmed());
    if (!open && hasText("GuestNum"))
        record += Field(QStringLiteral("UI"), value("GuestNum").trimmed());
    if (hasText("GuestName"))
        record += Field(QStringLiteral("US"), value("GuestName").trimmed());
    return record;
}

QString ParseTLPClass::keyReadRecord()
{
    const QString coder = attr(QStringLiteral("KeyCoder"));
    const QString ea = intOption(QStringLiteral("_EA_Field")) == 1 ? QStringLiteral("RESORTPASS") : coder;
    return QStringLiteral("CCB;") + Field(QStringLiteral("EA"), ea) + QStringLiteral("AM1;")
           + Field(QStringLiteral("TA"), coder.trimmed());
}

QString ParseTLPClass::nextServerSequence()
{
    ++m_sequence;
    if (m_sequence > 99999 || m_sequence < 10000)
        m_sequence = 10000;
    return AlignRight(QString::number(m_sequence), QStringLiteral("0"), 5);
}

void ParseTLPClass::sendByReference(const QString &action, qint32 &piResult)
{
    const auto value = [this](const char *name) { return attr(QString::fromLatin1(name)); };
    const auto has = [this](const char *name) { return HasValue(m_xmlOut.GetAttrNameVal(QString::fromLatin1(name))); };
    QString coder = value("KeyCoder");
    if (!HasText(Variant(coder)))
        coder = QStringLiteral("0");
    const QString reference = nextServerSequence() + coder;
    const bool change = action == QLatin1String("KeydataChange");
    QString record = change ? QStringLiteral("CCF;EA0;AM1;") : QStringLiteral("CCG;EA0;AM1;");
    const QString rooms = Rooms(value("RoomNum"), value("SuiteInfo"));
    if (change) {
        const QString departure = GetListItem(value("GuestDeparture"), 0, QStringLiteral("|"));
        const QString date = HasText(Variant(departure))
                                 ? GetCentury() + AlignLeft(departure, QStringLiteral("0"), 6, true)
                                 : GetDateYyyymmdd();
        QString time = GetListItem(value("DepartureTime"), 0, QStringLiteral("|"));
        if (!HasText(Variant(time)))
            time = plainOption(QStringLiteral("CO_Time_Default"));
        record += Field(QStringLiteral("CO"), date + AlignLeft(time, QStringLiteral("0"), 4, true));
        if (HasText(m_xmlOut.GetAttrNameVal(QStringLiteral("RoomOldNum")))) {
            QString old = value("RoomOldNum");
            if (HasText(m_xmlOut.GetAttrNameVal(QStringLiteral("SuiteOldInfo"))))
                old += u',' + value("SuiteOldInfo").replace(u'|', u',');
            record += Field(QStringLiteral("GR"), old.trimmed()) + Field(QStringLiteral("NR"), rooms);
        } else {
            record += Field(QStringLiteral("GR"), rooms);
        }
    } else {
        record += Field(QStringLiteral("GR"), rooms);
    }
    if (has("UserID"))
        record += Field(QStringLiteral("IO"), Escaped(value("UserID")).trimmed());
    if (change && (has("GuestShareflag") ? value("GuestShareflag") : QStringLiteral("N")) != QLatin1String("N"))
        record += QStringLiteral("JR1;");
    record += Field(QStringLiteral("TA"), reference.trimmed());
    if (HasText(m_xmlOut.GetAttrNameVal(QStringLiteral("GuestNum"))))
        record += Field(QStringLiteral("UI"), value("GuestNum").trimmed());
    if (!m_references.add(reference, m_xmlOut.Xml(false), std::max(m_sendTimeOut + 10, 0) * 1000)) {
        const QString text = QStringLiteral("Too many key changes waiting for their answers");
        monitor(MonErrMsg, text);
        reply(action, QStringLiteral("KeyAnswer"), QStringLiteral("BY"), text);
        return;
    }
    sendRecord(record, piResult);
}

QString ParseTLPClass::commonRooms(const QString &keyOptions) const
{
    const QString node = m_driverPath + QStringLiteral("/CommonRooms");
    const auto item = [&](const QString &name) {
        const QString key = m_fktLogo + QStringLiteral("_CommonRoom_") + name;
        return ConfExist(node, key) ? ReadConf(node, key, true) : QString();
    };
    if (!HasText(Variant(keyOptions)))
        return item(QStringLiteral("Default"));
    QString rooms;
    for (int i = 1; i <= 15 && i <= keyOptions.size(); ++i) {
        if (keyOptions.at(i - 1) != u'1')
            continue;
        const QString value = item(QString::number(i));
        if (!HasText(Variant(value)))
            continue;
        if (!rooms.isEmpty() && !rooms.endsWith(u','))
            rooms += u',';
        rooms += value;
    }
    return rooms;
}

void ParseTLPClass::reply(const QString &action, const QString &replyAction, const QString &status, const QString &text)
{
    ActionRecord answer = KeyReplyOf(outAction(action), replyAction);
    SetRecAttr(answer, QStringLiteral("AnswerStat"), status);
    if (!text.isEmpty())
        SetRecAttr(answer, QStringLiteral("ClearText"), text);
    raiseAction(answer);
}

bool ParseTLPClass::GetTagValue(const QString &record, const QString &tag, QString &value)
{
    value.clear();
    const qsizetype at = record.indexOf(u';' + tag);
    if (at < 0)
        return false;
    const qsizetype from = at + 1 + tag.size();
    const qsizetype end = record.indexOf(u';', from);
    if (end <= from)
        return false;
    value = record.mid(from, end - from);
    return true;
}

qint32 ParseTLPClass::GetResultCode(const QString &record)
{
    QString value;
    if (!GetTagValue(record, QStringLiteral("RC"), value))
        return -1;
    bool numeric = false;
    const qint32 code = value.trimmed().toInt(&numeric);
    return numeric ? code : -2;
}

QString ParseTLPClass::convertIncomingTrack2(const QString &track2) const
{
    if (m_incomingTrack2 == 1 && track2.size() == 16 && track2.endsWith(QLatin1String("FF")))
        return track2.left(14);
    return track2;
}

std::pair<QString, QString> ParseTLPClass::resultOf(const QString &record, qint32 monType)
{
    const qint32 code = GetResultCode(record);
    if (code == 0 || code == 13)
        return {QStringLiteral("OK"), QString()};
    QString text;
    if (code < 1) {
        text = QStringLiteral("Error in response message.");
    } else if (!GetTagValue(record, QStringLiteral("ET"), text)) {
        text = QStringLiteral("No error message received from Timelox.");
    }
    monitor(monType, text);
    return {QStringLiteral("RY"), text};
}

void ParseTLPClass::setTracks(ActionRecord &answer, const QString &record) const
{
    QString value;
    if ((m_track2Origin == 1 || m_track2Origin == 2) && GetTagValue(record, QStringLiteral("SR"), value))
        SetRecAttr(answer, QStringLiteral("Track2"), convertIncomingTrack2(value));
    if (GetTagValue(record, QStringLiteral("T3"), value))
        SetRecAttr(answer, QStringLiteral("Track3"), value);
}

void ParseTLPClass::receiveRecord(const QString &record)
{
    const QString command = record.mid(1, 2);
    if (command == QLatin1String("CA"))
        answerKey(record, false);
    else if (command == QLatin1String("CB"))
        answerKey(record, true);
    else if (command == QLatin1String("CF") || command == QLatin1String("CG"))
        answerReference(record);
    else if (command == QLatin1String("CC"))
        roomStatus(record);
    else if (command == QLatin1String("CD") || command == QLatin1String("CE"))
        monitor(MonMessLvl3, QStringLiteral("Warning: Command not supported"));
    else
        monitor(MonMessLvl3, QStringLiteral("Warning: Received unexpected command"));
}

void ParseTLPClass::answerKey(const QString &record, bool read)
{
    QString reference;
    if (!GetTagValue(record, QStringLiteral("TA"), reference))
        monitor(MonMessLvl2, QStringLiteral("Warning: received record without TA field (encoder number)"));
    const auto [status, text] = resultOf(record, read ? MonMessLvl2 : MonErrMsg);
    KeyEncoderPool::Request request;
    if (m_pool.answer(reference, request) != KeyEncoderPool::Answer::Found) {
        // Unknown, or expired and answered by the controller already.
        monitor(MonMessLvl2, UnexpectedEncoder);
        return;
    }
    const QString action = loadXmlOut(request.document);
    if (!read || action != QLatin1String("KeyRead")) {
        ActionRecord answer = KeyReplyOf(outAction(action), QStringLiteral("KeyAnswer"));
        SetRecAttr(answer, QStringLiteral("AnswerStat"), status);
        SetRecAttr(answer, QStringLiteral("ClearText"), text);
        setTracks(answer, record);
        raiseAction(answer);
        return;
    }
    ActionRecord answer = KeyReplyOf(outAction(action), QStringLiteral("KeyRead"));
    SetRecAttr(answer, QStringLiteral("AnswerStat"), status);
    if (status != QLatin1String("OK")) {
        SetRecAttr(answer, QStringLiteral("ClearText"), text);
        raiseAction(answer);
        return;
    }
    QString shown;
    QString value;
    if (GetTagValue(record, QStringLiteral("ET"), value))
        shown += value + CrLf;
    if (GetTagValue(record, QStringLiteral("CI"), value)) {
        shown += QStringLiteral("Checkin:  ") + value.left(8) + u' ';
        if (value.size() > 8)
            shown += value.mid(8, 2) + QStringLiteral(" :") + value.mid(10, 2) + CrLf;
    }
    if (GetTagValue(record, QStringLiteral("CO"), value)) {
        shown += QStringLiteral("Checkout:  ") + value.left(8) + u' ';
        if (value.size() > 8)
            shown += value.mid(8, 2) + u' ';
        if (value.size() > 10)
            shown += u':' + value.mid(10, 2) + CrLf;
        if (HasText(Variant(value)))
            SetRecAttr(answer, QStringLiteral("GuestDeparture"), value.mid(2, 6));
        if (value.size() > 8)
            SetRecAttr(answer, QStringLiteral("DepartureTime"), AlignLeft(value.mid(8, 4), QStringLiteral("0"), 6));
    }
    if (GetTagValue(record, QStringLiteral("GR"), value)) {
        shown += QStringLiteral("Room #:  ") + value + CrLf;
        if (HasText(Variant(value))) {
            const qsizetype comma = value.indexOf(u',');
            if (comma >= 0) {
                SetRecAttr(answer, QStringLiteral("RoomNum"), value.left(comma).trimmed());
                SetRecAttr(answer, QStringLiteral("SuiteInfo"), value.mid(comma + 1).replace(u',', u'|').trimmed());
            } else {
                SetRecAttr(answer, QStringLiteral("RoomNum"), value.trimmed());
            }
        }
    }
    if (GetTagValue(record, QStringLiteral("CR"), value))
        shown += QStringLiteral("Common Rooms:  ") + value + CrLf;
    if (GetTagValue(record, QStringLiteral("IO"), value)) {
        shown += QStringLiteral("Issuer:  ") + value + CrLf;
        if (HasText(Variant(value)))
            SetRecAttr(answer, QStringLiteral("UserID"), value.trimmed());
    }
    if (GetTagValue(record, QStringLiteral("UI"), value)) {
        shown += QStringLiteral("Resv #:  ") + value + CrLf;
        if (HasText(Variant(value)))
            SetRecAttr(answer, QStringLiteral("GuestNum"), value.trimmed());
    }
    SetRecAttr(answer, QStringLiteral("ClearText"), shown);
    raiseAction(answer);
}

void ParseTLPClass::answerReference(const QString &record)
{
    QString reference;
    if (!GetTagValue(record, QStringLiteral("TA"), reference))
        monitor(MonMessLvl2, QStringLiteral("Warning: received record without TA field (encoder number)"));
    const auto [status, text] = resultOf(record, MonErrMsg);
    const std::optional<OutstandingRequests::Request> request = m_references.take(reference);
    if (!request) {
        monitor(MonMessLvl2, UnexpectedEncoder);
        return;
    }
    const QString action = loadXmlOut(request->record);
    ActionRecord answer = KeyReplyOf(outAction(action), QStringLiteral("KeyAnswer"));
    if (!HasText(GetRecAttr(answer, QStringLiteral("KeyCoder"))))
        SetRecAttr(answer, QStringLiteral("KeyCoder"), QStringLiteral("0"));
    SetRecAttr(answer, QStringLiteral("AnswerStat"), status);
    SetRecAttr(answer, QStringLiteral("ClearText"), text);
    setTracks(answer, record);
    raiseAction(answer);
}

QString ParseTLPClass::MaskedTracks(const QString &record)
{
    QString shown = record;
    for (const char *tag : {";T1", ";T2", ";T3", ";SR"}) {
        for (qsizetype at = shown.indexOf(QLatin1String(tag)); at >= 0;
             at = shown.indexOf(QLatin1String(tag), at + 1)) {
            const qsizetype from = at + 3;
            qsizetype end = shown.indexOf(u';', from);
            if (end < 0)
                end = shown.size();
            // "SR?" asks for the serial number and carries none.
            if (shown.mid(from, end - from) != QLatin1String("?"))
                for (qsizetype i = from; i < end; ++i)
                    shown[i] = u'*';
        }
    }
    return shown;
}

QString ParseTLPClass::GetMonMask(const Variant &psBuffer)
{
    return MaskedTracks(monitorLineAndRecord(psBuffer).first);
}

void ParseTLPClass::roomStatus(const QString &record)
{
    const qint32 code = GetResultCode(record);
    if (code < 96 || code > 105) {
        monitor(MonMessLvl3, QStringLiteral("Warning: RC value not supported"));
        return;
    }
    QString room;
    GetTagValue(record, QStringLiteral("GR"), room);
    if (!HasText(Variant(room))) {
        monitor(MonMessLvl2,
                QStringLiteral("Warning: Received room status record with empty or missing room number field"));
        return;
    }
    ActionRecord equipment = inAction(QStringLiteral("RoomEquipment"));
    SetRecAttr(equipment, QStringLiteral("RoomNum"), room);
    SetRecAttr(equipment, QStringLiteral("RoomStatus"), QString::number(code - 95));
    QString user;
    if (GetTagValue(record, QStringLiteral("UI"), user))
        SetRecAttr(equipment, QStringLiteral("UserID"), user);
    raiseAction(equipment);
}

} // namespace qor
