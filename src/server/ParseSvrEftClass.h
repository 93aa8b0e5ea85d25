// The card-payment gateway: the PMS-side record layer of an object whose
// peers are point-of-sale workstations. They connect to its own multi-client
// TCP server; their card requests, deciphered with each workstation's key,
// go to the payment drivers through the routing, and the drivers' replies
// come back through Send and are delivered, enciphered again, to the
// workstation that asked. The object's own framing and transport carry
// nothing.
#pragma once

#include "actions/ActionRecord.h"
#include "core/CryptMethods.h"
#include "layers/CommMainSvrClass.h"
#include "layers/QorQueueClass.h"
#include "pmslink/ParseLinkClass.h"

#include <QList>
#include <memory>

namespace qor {

class ParseSvrEftClass : public ParseLinkClass, private CommMainSvrEvents, private QorQueueEvents
{
    Q_OBJECT
public:
    // RSA keys between this program and its own workstation library; the
    // option RsaKeyBits may ask for 1024 for point-of-sale systems that
    // cannot take more.
    static constexpr qint16 RsaKeyBits = 2048;
    // A routing reference that no reply found in this time is dropped.
    static constexpr qint64 ReferenceLifeMs = 600000;

    // One workstation connection (row 0 is the program itself).
    struct PmsComm
    {
        qint32 Idx = 0;
        QString WsName;
        QString Version;
        CryptParamRec CryptParam;
        qint32 CryptForm = 0;
    };
    // The request a reply is routed back by.
    struct RoutingEntry
    {
        qint64 writtenMs = 0;
        qint32 PmsCommIdx = 0;
        ActionRecord Request;
    };

    explicit ParseSvrEftClass(QObject *parent = nullptr);
    ~ParseSvrEftClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    void Send(const QString &psXmlOut, qint32 &piResult) override;
    void Received(const QString &psBuffer) override;
    // A PMS-side layer sends the "_I" schemas (poOutXml) and produces the
    // "_O" ones (poInXml).
    void SetSchemaCache(XmlDocClass *poOutXml, XmlDocClass *poInXml) override;
    // A workstation's request, offered in the workstation set and read as a
    // record of the program itself (row 0).
    void ReadSimRec(qint16 &piRecNum) override;

    // The workstation sets built from the object's own schema sets.
    XmlDocClass *PmsOut() { return &m_pmsOut; }
    XmlDocClass *PmsIn() { return &m_pmsIn; }
    const QList<PmsComm> &PmsCommTab() const { return m_rows; }
    const QList<RoutingEntry> &LastQorOut() const { return m_refs; }
    CommMainSvrClass *PmsServer() const { return m_server.get(); }
    const CryptKeyPair &KeyPair() const { return m_keyPair; }
    qint16 rsaKeyBits() const { return m_rsaKeyBits; }

    // Builds the workstation sets and, with card data, the Cryptogram.
    void SetSchemas();

private:
    // Events of the workstation server.
    void OnError(qint32 piNumber, const QString &psSource, const QString &psDescr, const QString &psAction,
                 qint32 piMsgBox) override;
    void OnMonDisplay(qint32 piMessType, const Variant &psBuffer) override;
    void ChangeCommState(qint16 piState, const Variant &piMsqIdx) override;
    void OnReceived(const QString &psBuffer, const Variant &piOutMsqIdx) override;
    void OnSend(const QString &, const Variant &, bool) override {}
    // Events of the record queue.
    void ReqTimeOut(const Variant &, double, const Variant &, qint32) override {}
    void IsActive() override;
    // The records waiting (and, with withInWork, the one in work).
    int queuedRecords(bool withInWork) const;

    bool cardDataInUse();
    qint32 linkState() const { return m_security.linkState(); }
    void report(qint32 number, const QString &member, const QString &descr, const QString &action = QString(),
                qint32 msgBox = -1);
    void checkSchemaToLogic();
    void addSchemaAttr(XmlDocClass &doc, const QString &schemaName, const QString &attrName);
    void completeSchemas(XmlDocClass &doc, bool outSet);

    void sendLinkDescription(ActionRecord &record);
    void sendLinkStartEnd(ActionRecord &record);
    void sendLinkAlive(ActionRecord &record);
    void sendLinkSetup(int row);
    void sendCardReply(ActionRecord &reply);
    void sendCancelReply(ActionRecord &reply);

    void pmsCommRead(ActionRecord &record, int row);
    void takeWorkstationKey(ActionRecord &record, int row);
    void cardRequest(ActionRecord &record, int row);
    void passToQor(ActionRecord &record, int row);

    void setLastQorOut(ActionRecord &record, int row);
    // The index of the entry of the reply's request, or -1; the entry is
    // taken out of the table.
    std::optional<RoutingEntry> takeLastQorOut(const QString &actionName, const QString &keyCoder,
                                               const QString &sequenceNum, const QString &wsNum);
    void expireReferences();
    int findPmsCommByWs(const QString &wsNum) const;
    int rowOfIdx(qint32 idx) const;
    void sendToPmsComm(const ActionRecord &record, int row, const QString &wsNum, bool sync);
    void sendText(int row, const QString &text, bool sync);

    XmlDocClass m_pmsOut;
    XmlDocClass m_pmsIn;
    std::unique_ptr<CommMainSvrClass> m_server;
    std::unique_ptr<QorQueueClass> m_queue;
    QList<PmsComm> m_rows;
    QList<RoutingEntry> m_refs;
    QString m_fktLogo;
    QString m_portText;
    CryptKeyPair m_keyPair;
    qint16 m_rsaKeyBits = RsaKeyBits;
    bool m_queueBusy = false;
};

} // namespace qor
