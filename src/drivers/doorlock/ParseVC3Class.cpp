// The VC3 door-lock driver.
#include "drivers/doorlock/ParseVC3Class.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "drivers/doorlock/DoorLockProfile.h"
#include "embedded/Vc3DriverTable.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

namespace qor {

namespace {

const DriverTable &vc3Table()
{
    static const DriverTable table(QStringLiteral("VC3"), data::Vc3DriverTable, data::Vc3DriverTableSize);
    return table;
}

DriverProfile vc3Profile()
{
    DriverProfile profile = DoorLockProfile(QStringLiteral("ParseVC3Class"), QStringLiteral("2.7"));
    // A failed Send is reported, its result word left as it is.
    profile.failedSendBit = false;
    return profile;
}

const QChar Separator(0x1E);

QString Field(QChar tag, const QString &value)
{
    return QString(Separator) + tag + value;
}

qint16 NumberOf(const QString &text, const QString &key)
{
    bool numeric = false;
    const int value = text.trimmed().toInt(&numeric);
    if (!numeric || value < -32768 || value > 32767)
        throw RaisedError(Config_InvValue, QString(), QStringLiteral("Invalid value of %1:\"%2\"").arg(key, text));
    return qint16(value);
}

} // namespace

ParseVC3Class::ParseVC3Class(QObject *parent) : EncoderLockDriver(vc3Profile(), vc3Table(), parent)
{
    // The device's array begins with an unnamed slot.
    showAddedEncoders(false, QString());
    for (QString &value : m_cruise)
        value = QStringLiteral(" ");
}

ParseVC3Class::~ParseVC3Class() = default;

void ParseVC3Class::initOptions()
{
    readPoolOptions();
    m_coTime = plainOption(QStringLiteral("CO_Time_Default"));
    m_useTrack1 = plainOption(QStringLiteral("Use_Track1")) == QLatin1String("Y");
    m_useTrack2 = plainOption(QStringLiteral("Use_Track2")) == QLatin1String("Y");
    // A 16-bit number by the regional settings, rounded; text that is no
    // number keeps the standard format, a number beyond 16 bits is the
    // overflow error and fails Init.
    const Variant format(option(QStringLiteral("_RecordFormat")).trimmed());
    m_recordFormat = HasNumber(format, true) ? RoundToIntegerOrOverflow<qint16>(format) : qint16(1);
    m_pmsIdField = NumberOf(option(QStringLiteral("_PMS_ID_FieldOption")), QStringLiteral("PMS_ID_FieldOption"));
    m_printField = NumberOf(option(QStringLiteral("_PrintFieldOption")), QStringLiteral("PrintFieldOption"));
    if (m_recordFormat == 0)
        m_printField = 0;
    m_sendKeyDelete = option(QStringLiteral("_Send_Key_Delete"));
    const char *cruise[] = {"_CruiseNum", "_ShipName", "_SailFrom", "_SailTo"};
    for (int i = 0; i < 4; ++i)
        m_cruise[i] = option(QString::fromLatin1(cruise[i]));
    m_userGroup = option(QStringLiteral("_UserGroup_Default"));
    m_roomType = option(QStringLiteral("_RoomType_Default"));
}

bool ParseVC3Class::schemaCondition(const QString &name) const
{
    // Before Init (the definitions asking for the schemas) the declared
    // defaults hold.
    if (name == QLatin1String("Track1"))
        return m_useTrack1;
    if (name == QLatin1String("Track2"))
        return m_useTrack2;
    if (name == QLatin1String("Print"))
        return m_printField == 1;
    if (name == QLatin1String("PmsId"))
        return m_pmsIdField == 1;
    return true;
}

QString ParseVC3Class::encoderOf(const QString &keyCoder)
{
    return AlignRight(keyCoder, QStringLiteral("0"), 2, true);
}

bool ParseVC3Class::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("KeyRequest"))
        keyRequest(piResult);
    else if (action == QLatin1String("KeyDelete"))
        keyDelete(piResult);
    else if (action == QLatin1String("KeyRead"))
        keyRead(piResult);
    else if (action == QLatin1String("CancelRequest"))
        cancelEncoder(encoderOf(attr(QStringLiteral("KeyCoder"))));
    else if (action == QLatin1String("LinkPmsConf"))
        takePmsConf();
    return true;
}

void ParseVC3Class::keyRequest(qint32 &piResult)
{
    if (!keyTypeServed())
        return;
    const QString encoder = encoderOf(attr(QStringLiteral("KeyCoder")));
    if (takeEncoder(encoder, QStringLiteral("KeyAnswer"), refuseBusy(encoder)))
        writeKeyRequest(piResult);
}

bool ParseVC3Class::refuseBusy(const QString &encoder) const
{
    // The blocked-encoder option is read only when the encoder's entry is
    // busy (in single-thread mode the one entry all encoders share, and
    // then a missing item fails the request); "L" lets the request wait
    // its turn in the entry's bounded queue.
    return !(m_pool.slotBusy(encoder) && option(QStringLiteral("_Blocked_Encoder_Option")) == QLatin1String("L"));
}

void ParseVC3Class::keyRead(qint32 &piResult)
{
    const QString encoder = encoderOf(attr(QStringLiteral("KeyCoder")));
    if (takeEncoder(encoder, QStringLiteral("KeyRead"), refuseBusy(encoder)))
        sendRecord(encoder + QStringLiteral("00E"), piResult);
}

void ParseVC3Class::sendTaken(qint32 &piResult)
{
    m_xmlOut.SelectRootElement();
    if (m_xmlOut.GetElementName() == QLatin1String("KeyRead"))
        sendRecord(encoderOf(attr(QStringLiteral("KeyCoder"))) + QStringLiteral("00E"), piResult);
    else
        writeKeyRequest(piResult);
}

QString ParseVC3Class::translated(const QString &folder, const QString &key, const QString &code,
                                  const QString &fallback) const
{
    try {
        const QString node = m_driverPath + folder;
        const QString item = m_fktLogo + key + code.trimmed();
        if (ConfExist(node, item))
            return ReadConf(node, item);
    } catch (const RaisedError &) {
    }
    return fallback;
}

void ParseVC3Class::writeKeyRequest(qint32 &piResult)
{
    const ActionRecord request = outAction(QStringLiteral("KeyRequest"));
    const auto value = [&request](const char *name) { return GetRecAttr(request, QString::fromLatin1(name)); };
    const auto text = [&value](const char *name) { return value(name).toString(); };
    const QString encoder = encoderOf(text("KeyCoder"));
    const bool duplicate = text("KeyType") == QLatin1String("D");
    QChar command = duplicate ? u'H' : u'I';

    const QString name = HasValue(value("GuestFormattedname")) ? text("GuestFormattedname") : text("GuestName");
    const QString firstName = HasValue(value("GuestFirstname")) ? text("GuestFirstname") : QStringLiteral(" ");
    const QString guestNum = HasValue(value("GuestNum")) ? text("GuestNum") : QStringLiteral(" ");

    const QString ciSetting = plainOption(QStringLiteral("CI_Time_Default"));
    QString ciTime = GetTimeHhnnss();
    if (ciSetting == QLatin1String("0")) {
        ciTime = QStringLiteral("0000");
    } else if (ciSetting == QLatin1String("1")) {
    } else if (ciSetting == QLatin1String("2")) {
        ciTime = QStringLiteral("0000");
        command = u'G';
    } else if (ciSetting == QLatin1String("3")) {
        command = u'G';
    } else if (ciSetting.size() == 4 && CheckTimeStr(ciSetting, TimeHhmm, true, false, QString())) {
        ciTime = ciSetting;
        command = u'G';
    } else {
        monitor(MonErrMsg, QStringLiteral("Invalid CI_Time_Default parameter (") + ciSetting
                               + QStringLiteral(") - used current time instead"));
    }
    ciTime = AlignLeft(ciTime, QStringLiteral("0"), 4, true);

    const QString keyOptions = text("KeyOptions");
    const QString roomType
        = HasValue(value("KeyOptions")) && !keyOptions.isEmpty()
              ? translated(QStringLiteral("/RoomTypes"), QStringLiteral("_RoomType_"), keyOptions.left(1), m_roomType)
              : m_roomType;
    const QString userGroup = keyOptions.size() >= 2
                                  ? translated(QStringLiteral("/UserGroups"), QStringLiteral("_UserGroup_"),
                                               keyOptions.mid(1, 1), m_userGroup)
                                  : m_userGroup;

    QString record = encoder + QStringLiteral("00") + command;
    record += Field(u'R', text("RoomNum").trimmed());
    record += Field(u'T', roomType.trimmed());
    record += Field(u'N', name);
    record += Field(u'F', m_recordFormat == 2 ? firstName.trimmed() : guestNum.trimmed());
    if (m_recordFormat == 0) {
        QString cruise;
        for (const QString &part : m_cruise)
            cruise += AlignLeft(part, QStringLiteral(" "), 32, true);
        record += Field(u'I', cruise);
    }
    if (m_pmsIdField == 1 && HasValue(value("UserID")))
        record += Field(u'P', text("UserID").left(15));
    QList<std::pair<QString, QString>> keyData;
    if (m_useTrack1 && HasText(value("Track1"))) {
        record += Field(u'1', text("Track1"));
        keyData.append({QStringLiteral("Track1"), text("Track1")});
    }
    if (m_useTrack2 && HasText(value("Track2"))) {
        record += Field(u'2', text("Track2"));
        keyData.append({QStringLiteral("Track2"), text("Track2")});
    }
    record += Field(u'U', userGroup.trimmed());
    if (!duplicate) {
        const QString century = GetDateYyyymmdd().left(2);
        const QString today = GetDateYyyymmdd();
        const QString departure = HasValue(value("GuestDeparture")) ? century + text("GuestDeparture") : today;
        const QString departureTime = HasValue(value("DepartureTime")) ? text("DepartureTime") : m_coTime;
        record += Field(u'O', departure + AlignLeft(departureTime, QStringLiteral("0"), 4, true));
        const QString arrival = HasValue(value("GuestArrival")) ? century + text("GuestArrival") : today;
        record += Field(u'D', arrival + ciTime);
        if (m_printField == 1 && HasValue(value("DefRef1")))
            record += Field(u'I', text("DefRef1").left(128));
    }
    sendKeyRecord(record, keyData, piResult);
}

void ParseVC3Class::keyDelete(qint32 &piResult)
{
    const ActionRecord request = outAction(QStringLiteral("KeyDelete"));
    const auto value = [&request](const char *name) { return GetRecAttr(request, QString::fromLatin1(name)); };
    const auto text = [&value](const char *name) { return value(name).toString(); };
    if (m_sendKeyDelete != QLatin1String("Y")) {
        raiseLocalAnswer(replyTo(QStringLiteral("KeyAnswer"), QStringLiteral("OK"), QString()));
        return;
    }
    QString record
        = QStringLiteral("0000B") + Field(u'R', text("RoomNum").trimmed()) + Field(u'T', m_roomType.trimmed());
    const QString share = HasValue(value("GuestShareflag")) ? text("GuestShareflag") : QStringLiteral("N");
    if (share != QLatin1String("N")) {
        const QString names = HasValue(value("GuestFormattedname")) ? text("GuestFormattedname") : text("GuestName");
        record += Field(u'N', GetListItem(names, 0, QStringLiteral("|")));
        const QString second = m_recordFormat == 2
                                   ? GetListItem(text("GuestFirstname"), 0, QStringLiteral("|")).trimmed()
                                   : text("GuestNum").trimmed();
        record += Field(u'F', second);
    }
    sendRecord(record, piResult);
}

bool ParseVC3Class::taggedField(const QString &data, QChar tag, QString &value)
{
    for (const QString &piece : data.split(Separator)) {
        if (!piece.trimmed().isEmpty() && piece.at(0) == tag) {
            value = piece.mid(1);
            return true;
        }
    }
    value.clear();
    return false;
}

void ParseVC3Class::receiveRecord(const QString &record)
{
    const QString encoder = record.mid(2, 2).trimmed();
    const QString status = record.mid(4, 1);
    const QString data = record.mid(5);
    // An answer for an encoder without a request still answers (a key
    // delete); one that comes after its request expired is only shown.
    const KeyEncoderPool::Answer found = takeAnswered(encoder, true);
    if (found == KeyEncoderPool::Answer::NotOutstanding) {
        monitor(MonMessLvl2,
                QStringLiteral("Warning: Received answer for encoder %1 without a pending request").arg(encoder));
        return;
    }
    const auto [answer, text] = statusText(QStringLiteral("status"), status);
    if (!text.isEmpty())
        monitor(MonRecSendRepeat, text);
    if (found == KeyEncoderPool::Answer::Unknown) {
        ActionRecord keyAnswer = inAction(QStringLiteral("KeyAnswer"));
        const QString coder = TrimLeadZeros(encoder);
        SetRecAttr(keyAnswer, QStringLiteral("KeyCoder"), coder.isEmpty() ? QStringLiteral("0") : coder);
        SetRecAttr(keyAnswer, QStringLiteral("AnswerStat"), answer);
        SetRecAttr(keyAnswer, QStringLiteral("ClearText"), text);
        raiseAction(keyAnswer);
        return;
    }
    m_xmlOut.SelectRootElement();
    if (m_xmlOut.GetElementName() != QLatin1String("KeyRead")) {
        answerRequest(QStringLiteral("KeyAnswer"), answer, text, true);
        return;
    }
    ActionRecord reply = replyTo(QStringLiteral("KeyRead"), answer, text);
    if (status == QLatin1String("0")) {
        QString value;
        taggedField(data, u'R', value);
        SetRecAttr(reply, QStringLiteral("RoomNum"), value);
        taggedField(data, u'F', value);
        SetRecAttr(reply, m_recordFormat == 2 ? QStringLiteral("GuestFirstname") : QStringLiteral("GuestNum"), value);
        taggedField(data, u'N', value);
        SetRecAttr(reply, QStringLiteral("GuestName"), value);
        taggedField(data, u'O', value);
        SetRecAttr(reply, QStringLiteral("GuestDeparture"), value.mid(2, 6));
    }
    raiseAction(reply);
}

QString ParseVC3Class::GetMonMask(const Variant &psBuffer)
{
    // The track fields of a record are shown masked.
    QString text = DeviceDriverClass::GetMonMask(psBuffer);
    const QString fields = text.mid(qMax(0, text.indexOf(Separator)));
    QList<std::pair<QString, QString>> keyData;
    for (const char tag : {'1', '2'}) {
        QString value;
        if (taggedField(fields, QChar::fromLatin1(tag), value))
            keyData.append({tag == '1' ? QStringLiteral("Track1") : QStringLiteral("Track2"), value});
    }
    return maskedRecord(text, keyData);
}

} // namespace qor
