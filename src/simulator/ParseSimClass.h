// The simulated partner of a link (interface types SIM and SIM_EFT). Like
// every driver it hands each action document it is given down to the
// framing layer; then it plays the partner itself and raises the partner's
// link records and replies upward as if they had been received. On the
// device side ("QOR" objects) it plays a device: it answers LinkStart with a
// link description, the schemas of its set and LinkAlive, answers requests
// with replies built from their schemas and the simulation's sample values,
// and can ask the user to swipe a card. On the PMS side ("PMS" objects) it
// plays the PMS: it confirms the link records, answers a link description
// with LinkPmsConf and answers requests sent to the PMS. On either side a
// timer can inject a sample record of every schema in turn.
//
// The link controller is reached as the collection's DriverHost: its link
// state and its run-time controls (the simulation timer "tim<ObjName>Sim",
// shared by the automatic simulation and the card swipe).
// The record-entry and swipe windows are reached through SimUserInput.
#pragma once

#include "layers/ParseMainClass.h"
#include "xml/XmlDocClass.h"

#include <QPointer>
#include <QSet>
#include <QStringList>

#include <optional>

namespace qor {

class DriverHost;
class TimerControl;

class ParseSimClass : public ParseMainClass
{
    Q_OBJECT
public:
    explicit ParseSimClass(QObject *parent = nullptr);
    ~ParseSimClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    XmlDocClass *XmlOut() override;
    XmlDocClass *XmlIn() override;
    XmlDocClass *XmlLinkDescription() override;
    // Fills the caches by the object's direction: poOutXml gets the schemas
    // of the records the object sends towards its partner ("_O" on the
    // device side, "_I" on the PMS side), poInXml those it raises.
    void SetSchemaCache(XmlDocClass *poOutXml, XmlDocClass *poInXml) override;
    void WriteSimRec(qint16 &piRecNum) override;
    void ReadSimRec(qint16 &piRecNum) override;
    void Send(const QString &psXmlOut, qint32 &piResult) override;
    void Received(const QString &psBuffer) override;
    QString GetMonMask(const Variant &psBuffer) override;

    // The card type code of a card number ("CH", "VA", ...), empty for an
    // unknown number or an expired card (expiry read as MMYY).
    static QString GetCardType(const QString &cardNum, const QString &expyDate);

private slots:
    void moSimTimer_Timer();

private:
    bool isPmsSide() const { return m_side == QLatin1String("PMS"); }
    void ensureDocuments();
    qint32 linkState() const;
    QString timerName() const;
    TimerControl *simTimer();
    void dropSimTimer();
    bool editPopUp() const;
    QString monitorText(const XmlDocClass &doc) const;
    static QString monitorText(const QString &docText);

    void DeliverXmlIn();
    void answerLinkStart();
    void startAutoSim();
    void answerLinkDescription();
    void AutoSimStep();

    // The value of a document's root attribute; an empty text when it is
    // missing or has no value.
    static Variant GetXmlAttr(const QString &name, XmlDocClass &doc);
    QString requestActionType(const QString &root);
    void answerRequest(const QString &root);
    void answerAsDevice(const QString &root);
    void answerAsPms(const QString &root);
    // Builds the reply of that schema in moXmlIn with the fields of the
    // request taken over; false (with the monitor line) when the schema is
    // not defined. requestFlags: the request's RequestType when it has been
    // read already.
    bool buildReply(const QString &schemaName, const QSet<QString> &fields,
                    const std::optional<Variant> &requestFlags = std::nullopt);
    bool ensureInSchema(const QString &schemaName);
    Variant GetReqAttr(const QString &name);
    QString SwipeCard();

    XmlDocClass m_xmlOut;
    XmlDocClass m_xmlIn;
    XmlDocClass m_xmlLinkDescription;
    ObjPropertyCol *m_col = nullptr;
    QString m_objName;
    QString m_side;
    QString m_fktLogo;
    QString m_parsePath;
    QString m_driverPath;
    Variant m_interfaceFamily;
    QString m_simFktLogo;
    qint32 m_requestFlags = 0;
    float m_swipeTimeOut = 10000;
    QString m_track3Header = QStringLiteral(":");
    QString m_track3Terminator = QStringLiteral("?");
    qint32 m_authCounter = 1234;
    qint32 m_transCounter = 5678;
    QPointer<TimerControl> m_simTimer;
    bool m_autoSimOn = false;
    bool m_swipeInProgress = false;
    qint32 m_swipeProgress = 0;
    QString m_swipeEnd;
    qint32 m_autoInterval = 0;
    qint16 m_schemaIndex = 0;
    // The action type of the last request's schema and root names.
    QString m_lastRequestSchema;
    QString m_lastRequestRoot;
    QString m_lastRequestType;
    // The schema of the last device reply and the reply it is of.
    QString m_lastReply;
    QString m_lastReplySchema;
    // EditPopUp as last read, with the configuration's revision and the
    // node it was read from.
    mutable bool m_editPopUpRead = false;
    mutable bool m_editPopUp = false;
    mutable quint64 m_editPopUpRevision = 0;
    mutable QString m_editPopUpPath;
    mutable std::optional<RaisedError> m_editPopUpError;
    // The link controller as last found in the collection (its revision),
    // and the object it is, so that its end is noticed.
    mutable bool m_hostRead = false;
    mutable quint64 m_hostRevision = 0;
    mutable QPointer<QObject> m_hostObject;
    mutable DriverHost *m_host = nullptr;
};

} // namespace qor
