// The driver of the Alcatel switches 4100 to 4400 (types A41, A42, A43, AOP
// and A44). It works by room (each guest reached at the room's extension)
// or by guest (each guest brings direct-dial numbers that the driver ties
// to the room). Towards the switch it writes station records for check-in,
// data change, room equipment and wake-up calls, voice-mail opening, room
// ties, releases and the night audit; from it, it raises call charges and
// minibar postings, wake-up events, room and voice-mail status and the
// switch's answer to a guest check-in.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseA44Class : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseA44Class(QObject *parent = nullptr);
    ~ParseA44Class() override;

    // mmmss as hhmmss; "000000" for a text that does not read.
    static QString ConvertA44Duration(const QString &psTime);
    // The charge text in minor units with that many decimal places.
    static QString ChargeToMinorUnits(const QString &text, qint32 places);
    // The digits up to the first "."; "0" when there are none.
    static QString UnitsFromText(const QString &text);
    // The answer record with its PIN masked.
    QString GetMonMask(const Variant &psBuffer) override;

protected:
    void initOptions() override;
    bool schemaCondition(const QString &name) const override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void keepUndelivered(const QString &psXmlOut, qint32 piResult) override;

private:
    struct Station
    {
        QChar share = u'0';
        QString name = QString(20, u'0');
        QChar language = u'0';
        QChar vip = u'0';
        QString cos;
        QChar lamp = u' ';
        QString time = QString(5, u' ');
        QChar dnd = u' ';
    };
    QString number(const QString &text) const;
    QString stationRecord(QChar type, const QString &num, const Station &s) const;
    Station guestStation(bool change) const;
    QString cosText(const QString &value) const;
    QString voiceMailOpen(const QString &num) const;
    QString roomTie(const QString &room, const QString &num) const;
    QString release(const QString &num) const;
    bool checkDidType(const QString &type);
    static bool hasVoiceMailBit(const QString &type);
    // The entries of the lists whose pool gives a valid type; a list without
    // a value shows the missing-attribute line and gives nullopt.
    std::optional<QList<EquipmentEntry>> entries(const QString &prefix, bool needStatus);
    void missingLists();

    void sendGuestIn(qint32 &piResult);
    void sendGuestdataChange(qint32 &piResult);
    void sendGuestOut(qint32 &piResult);
    void sendRoomEquipment(qint32 &piResult);
    void sendWakeup(bool set, qint32 &piResult);

    void receiveCharge(const QString &record, const QString &num);
    void receiveP(const QString &record, const QString &num);
    ActionRecord numbered(const QString &action, const QString &num) const;

    QString m_useUnits = QStringLiteral("0");
    qint32 m_minibarFormat = 0;
    double m_chargeMultiplier = 1;
    qint32 m_sendCosInCheckin = 0;
    QString m_cosBar = QStringLiteral("00"), m_cosUnbar = QStringLiteral("04"), m_cosLocal = QStringLiteral("04"),
            m_cosNational = QStringLiteral("04");
    QString m_dndEnable = QStringLiteral("2");
    bool m_guestMode = false;
    bool m_sendNightAudit = false;
    QString m_sendVoicemailOpen = QStringLiteral("0");
    qint32 m_width = 5;
    bool m_replyWakeupResult = false;
    bool m_wakeupClearDateTime = true;
    QString m_processIncoming = QStringLiteral("0");
    qint32 m_decimalPlaces = 2;
    qint32 m_requestType = 0x10;
    bool m_ended = false;
};

} // namespace qor
