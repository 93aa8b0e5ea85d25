// The frame that every device driver runs: Init with the object's paths,
// language table and (when the driver uses them) DID pool types; the schema
// set of the driver's table turned into XDR and announced at link start;
// Send with the link records, DataThrough and the kept undelivered record;
// Received with its error reports; the guarded send relay and the records a
// driver puts into its controller's send road. What differs between drivers
// is their profile (identity, where the link records are made, which frame
// steps they take) and their handlers: a driver is this class, a profile, a
// table and the handlers of its own actions and records.
#pragma once

#include "actions/ActionRecord.h"
#include "drivers/common/DriverTable.h"
#include "drivers/common/FixedRecordTable.h"
#include "drivers/common/OwnSendRoad.h"
#include "layers/ParseDriverBase.h"

#include <QStringList>
#include <optional>

namespace qor {

class CharSetArg;

struct DriverProfile
{
    QString className;       // "ParseCSBClass"
    QString version;         // of the Init line and VerNum
    QString interfaceFamily; // InterfaceFamily of the LinkDescription
    // FktLogo of the LinkDescription; empty: the object's.
    QString linkFktLogo;
    // The link records are made in XmlIn (else XmlOut).
    bool linkRecordsInXmlIn = false;
    // DataThrough carries a finished device record to the device.
    bool dataThrough = true;
    // Init reads the DID pool types of the type node.
    bool didPoolTypes = false;
    // The LinkStart that a LinkAlive asks for is made in XmlIn (else where
    // the other link records are made).
    bool startRequestInXmlIn = false;
    // Once a record of a Send was not delivered while the framing starts
    // again on an expired ENQ, the further records of that Send are dropped.
    bool guardedSend = true;
    // An action without a handler still runs the keep step.
    bool keepUnhandled = false;
    // An undelivered action is kept and resent at the next link start,
    // before the link is reported alive; without it LinkAlive follows the
    // schemas at once.
    bool keepUndelivered = true;
    // Only notices and orders of the PMS (the kinds a device-side object
    // keeps) are kept when undelivered, never answers.
    bool keepNoticesOnly = false;
    // RequestType of the LinkDescription; 0 adds none.
    qint32 linkRequestType = 0;
    // A Send that fails with an error sets bit 0x40 of the result word.
    bool failedSendBit = true;
    // The InLineSchema warning begins "SetSchemaCache <class>" (else
    // "<class> SetSchemaCache").
    bool classAfterSetSchemaCache = false;

    // The profile a driver family starts from: its class, version and
    // InterfaceFamily, every other member at its default.
    static DriverProfile of(const QString &className, const QString &version, const QString &family)
    {
        DriverProfile profile;
        profile.className = className;
        profile.version = version;
        profile.interfaceFamily = family;
        return profile;
    }
};

// One direct-dial entry of a room: the "|"-separated lists EquipmentNumber,
// EquipmentPoolId and EquipmentStatus (or their "Old" forms) taken together
// by position.
struct EquipmentEntry
{
    QString number; // trimmed
    QString pool;
    qint32 status = -1; // -1: no number
};

class DeviceDriverClass : public ParseDriverBase
{
    Q_OBJECT
public:
    ~DeviceDriverClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    void SetSchemaCache(XmlDocClass *poOutXml, XmlDocClass *poInXml) override;
    void Send(const QString &psXmlOut, qint32 &piResult) override;
    void Received(const QString &psBuffer) override;
    // The first element of an array, else the value, as text: no field of
    // these records is masked.
    QString GetMonMask(const Variant &psBuffer) override;
    // A simulated device record: the record-entry form opens with the
    // driver's sample record for the action of incoming schema piRecNum
    // (from 1), and what the user sends goes to Received as if the device
    // had sent it. Cancel, or an emptied text, sends nothing.
    void ReadSimRec(qint16 &piRecNum) override;
    // A simulated action towards the device: the form opens with the action
    // of outgoing schema piRecNum filled with simulation values, and what
    // the user sends goes to Send as if the PMS side had sent it.
    void WriteSimRec(qint16 &piRecNum) override;

    const DriverProfile &profile() const { return m_profile; }
    const DriverTable &table() const { return m_table; }
    // The device record that the form offers for the incoming action; empty
    // when the driver has none for it. A row "<action>?<condition>" serves
    // only the variants of the driver whose schema condition holds and
    // stands before the action's row for every variant; "*?<condition>"
    // serves such a variant's actions that have no row of their own.
    virtual QString SampleRecord(const QString &action) const;
    // Whether the driver offers sample records at all.
    virtual bool HasSampleRecords() const { return m_table.hasSamples(); }
    // Whether the table's "simwrite" row of that rule ("silent", "text")
    // holds for this driver.
    bool simWriteRule(const QString &rule) const { return simRule(QStringLiteral("simwrite"), rule); }
    // The same for its "simread" rows ("text").
    bool simReadRule(const QString &rule) const { return simRule(QStringLiteral("simread"), rule); }

protected:
    DeviceDriverClass(DriverProfile profile, const DriverTable &table, QObject *parent);

    const DriverProfile m_profile;

    // The driver's own items, read at Init after the frame's.
    virtual void initOptions() {}
    // Items read again at every Send, before the action is dispatched.
    virtual void readSendOptions() {}
    // Sends the action in m_xmlOut; false when the driver has no handler.
    virtual bool sendAction(const QString &action, qint32 &piResult) = 0;
    // One record from the device, not empty.
    virtual void receiveRecord(const QString &record) = 0;
    // InterfaceFamily of the LinkDescription; the profile's unless the
    // driver's type chooses another.
    virtual QString interfaceFamily() const { return m_profile.interfaceFamily; }
    // RequestType of the LinkDescription (0 adds none); the profile's unless
    // the driver's type asks for more.
    virtual qint32 linkRequestType() const { return m_profile.linkRequestType; }
    // Whether the condition of that name of the schema table holds now.
    virtual bool schemaCondition(const QString &name) const
    {
        Q_UNUSED(name);
        return true;
    }
    // A record of a fixed layout: the action of the layout whose key the
    // record carries, its fields set, completed by completeFixed and raised.
    // False when no layout has the record's key; a record shorter than its
    // layout is dropped with a monitor line.
    bool receiveFixed(const FixedRecordTable &table, const QString &record, qint32 width);
    virtual void completeFixed(const FixedRecordTable::InLayout &layout, ActionRecord &action)
    {
        Q_UNUSED(layout);
        Q_UNUSED(action);
    }

    // The item FktLogo & key of the type node; a missing one is an error.
    QString option(const QString &key) const;
    // An item of the type node named without the type code.
    QString plainOption(const QString &name) const;
    // An attribute of the action in m_xmlOut, as text; in the driver node's
    // code page when the driver's table reads the action's texts so.
    QString attr(const QString &name) const;
    // Hands a device record to the framing, unless an earlier record of this
    // Send was not delivered and the guard drops the rest. A monitor text
    // shows in the record's place on the monitor (key data masked).
    void sendRecord(const QString &record, qint32 &piResult, const QString &monText = QString());
    // A new incoming action record of the action; raises for an unknown one.
    static ActionRecord inAction(const QString &action);
    // The action in m_xmlOut as its outgoing action record, its texts in the
    // driver node's code page when the driver's table reads the action's
    // texts so ("codepage" row "out") or withCodePage asks for it; raises "Error converting ActionType"
    // when it does not convert.
    ActionRecord outAction(const QString &action, bool withCodePage = false);
    // The character set in which the action's texts are read from m_xmlOut:
    // the driver node's where the table's "out" row names the action.
    CharSetArg outCharSet(const QString &action) const;
    // The same with the texts as the PMS sent them, for a driver that tells
    // the device whether a text changed in its code page.
    ActionRecord unconvertedOutAction(const QString &action);
    // Converts the record into m_xmlIn and raises it towards the PMS side;
    // a failed conversion raises "Error converting ActionType" with what.
    // Its texts are converted from the driver node's code page when the
    // driver's table raises the action so ("codepage" row "in"), or when
    // withCodePage asks for it for a record that the action name alone does
    // not tell apart.
    void raiseAction(const ActionRecord &record, const QString &what = QString(), bool withCodePage = false);
    // Raises an answer the driver makes itself (no device record behind it)
    // with its texts as they stand, whatever the table's "in" row says for
    // the action; the device's own records of that action follow the row.
    void raiseLocalAnswer(const ActionRecord &record, const QString &what = QString());
    // Puts a record that the driver sends on its own into the controller's
    // send road, as DataThrough; showLine shows it on the monitor first.
    // False when the record could not be written.
    bool queueRecord(const QString &record, qint32 priority, bool showLine = true);
    // The name a guest record shows: the formatted name when it has a value,
    // else the name, else one blank.
    static QString guestShownName(const QString &formatted, const QString &name);
    // A value of the PMS without its leading "*" as a whole number, halves to
    // the even neighbour; text that is no number raises a numbered error
    // naming the attribute, a number beyond 32 bits the overflow error.
    static qint32 realNumber(const QString &value, const QString &attribute);
    // A flag of the PMS without its leading "*" as the number it reads as
    // by the regional settings, to be compared as it stands: 0.5 is neither
    // 0 nor 1, and 1e10 is a number like any other. Text that is no number
    // raises a numbered error naming the attribute.
    static double flagNumber(const QString &value, const QString &attribute);
    // The same number for a driver whose switch compares the flag with a
    // number directly: text that is no number is the type-mismatch error.
    static double flagNumberOrMismatch(const QString &value, const QString &attribute);
    // The same number, nothing for text that is no number, for a driver
    // whose switch takes such a flag as "any other value".
    static std::optional<double> flagNumberIfAny(const QString &value);
    // realNumber with the type-mismatch error for text that is no number.
    static qint32 realNumberOrMismatch(const QString &value, const QString &attribute);
    // A numeric text (a time-out of the PMS's LinkPmsConf), read by the
    // regional settings, as a 32-bit whole number, halves to the even
    // neighbour ("12.5" gives 12); nothing for
    // text that is no number, the overflow error for a number beyond 32 bits.
    static std::optional<qint32> numericWhole(const QString &text);
    // The value without a leading "*" as a whole number; text that is none
    // raises a numbered error naming the attribute, so that no record with a
    // guessed state goes out.
    static qint64 WholeValue(const QString &name, const QString &text);
    // Whether the value without a leading "*" is the number, read by the
    // regional settings and compared as it stands; text that is no number
    // equals none.
    static bool ValueIs(const QString &text, qint32 number);
    // A value that is there and not marked "*" (to be ignored).
    static bool IsRealValue(const QString &text);
    // A member of an action record as text; empty without the record or the
    // member.
    static QString MemberText(const std::optional<ActionRecord> &action, const QString &name);
    // queueRecord for a record the driver counts on its own road: refused
    // with a numbered error (reported under member) while the road holds
    // as many as it may.
    bool queueOwnRecord(OwnSendRoad &road, const QString &record, qint32 priority, bool showLine,
                        const QString &member);
    // After one of the road's records went down: kept for the next link
    // start when the link could not carry it (a full keep list is shown).
    void keepIfNotSent(OwnSendRoad &road, const QString &record, qint32 piResult);
    // The translated language and VIP codes of the object.
    QString langCode(const QString &code) const;
    QString vipCode(const QString &code) const;
    // The direct-dial entries of the three lists; the pool list gives their
    // count, and a pool list without text none. With strict, a number or
    // status list shorter than the pool list, or a status that is no number,
    // raises a numbered error.
    static QList<EquipmentEntry> equipmentEntries(const QString &numbers, const QString &pools, const QString &statuses,
                                                  bool strict = false);
    // The item as a whole number; text that is none gives fallback, or raises
    // a numbered error when there is no fallback.
    qint32 numberOption(const QString &key, std::optional<qint32> fallback) const;
    // The item as the width of a record field: numberOption's number, 0 to
    // MaxFieldWidth (fields are placed with 16-bit positions); any other
    // fails Init with the invalid-value error naming the item, rather than
    // padding every record to it or failing each record.
    qint32 widthOption(const QString &key) const;
    static constexpr qint32 MaxFieldWidth = 32767;
    // The DID pool type of the pool number; "0" for an unknown one.
    QString poolType(const QString &poolNum) const;
    // A monitor line.
    void monitor(qint32 type, const QString &text) { OnMonDisplay(type, text); }
    // A record's "yymmdd" date or "hhnnss" time when it is six digits or
    // more; otherwise the system's, with a warning line.
    QString checkedDate(const QString &date);
    QString checkedTime(const QString &time);
    // Keeps the action when the result word says it was not delivered and
    // the object keeps none yet.
    virtual void keepUndelivered(const QString &psXmlOut, qint32 piResult);
    // The last step of a link start, after the schemas (and a kept record):
    // LinkAlive is raised. A driver that first opens its device's session
    // sends that here instead and reports the link alive when it is open.
    virtual void closeLinkStart(qint32 &piResult);
    // The link start has been reported (and LinkAlive raised).
    virtual void linkStarted() {}
    // A driver may name a record that it sends at link start, after the
    // schemas, instead of resending a kept action: the link is reported
    // alive once that record went through (LinkRecordParking::startLoop).
    // While it names one, no undelivered action is kept.
    virtual QString linkStartProbe() const { return QString(); }
    // Sends the probe of one round of the link start; a driver whose device
    // takes more than one start record sends the others after it.
    virtual void sendLinkStartProbe(const QString &probe, qint32 &piResult) { OnSend(probe, piResult); }
    // The PMS side ended the link (whatever the link state).
    virtual void linkEnded() {}
    // The same, for a driver that tells its device so with a record.
    virtual void linkEndRecord(qint32 &piResult) { Q_UNUSED(piResult); }
    // A LinkAlive of the PMS side while the link is at Start or better; a
    // driver may answer it with a record of its own.
    virtual void linkAliveUp(qint32 &piResult) { Q_UNUSED(piResult); }
    // The head of the monitor line that warns of InLineSchema other than "N".
    virtual QString inlineSchemaWarningHead() const
    {
        return m_profile.classAfterSetSchemaCache ? QStringLiteral("SetSchemaCache ") + m_className
                                                  : m_className + QStringLiteral(" SetSchemaCache");
    }
    // Raises LinkAlive while the link is below Start: a device session that
    // opens after the link start brings the link up.
    void raiseLinkAliveWhileStarting();
    // An action whose login to the device failed (bit 0x20 of the result
    // word) while the link was started: kept for the next link start, unless
    // one is kept already or ReInit_On_LnkErr is "N", and the link ended.
    void keepActionOfFailedLogin(const QString &reInitOnLnkErr, const QString &psXmlOut, qint32 piResult);
    // Drops the kept action and raises LinkAlive.
    void raiseLinkAliveDroppingKept();
    // The monitor line and the record of a GetMonMask value: an array's
    // first and last element, else the value for both.
    static std::pair<QString, QString> monitorLineAndRecord(const Variant &psBuffer);

private:
    void sendLinkStart(qint32 &piResult);
    void raiseConverted(const ActionRecord &record, const QString &what, bool converts);
    void finishLinkStart(qint32 &piResult);
    bool simRule(const QString &kind, const QString &rule) const;

    const DriverTable &m_table;
    QStringList m_langTable;
    QStringList m_poolTypes; // from index 1
    bool m_dropRest = false;
};

} // namespace qor
