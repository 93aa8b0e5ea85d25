// The PMS-side record layer of the VXA posting link: this program takes the
// part of a point-of-sale system towards a PMS that speaks the VXA posting
// protocol. Posting inquiries and postings of the device side become VXA
// request records, the PMS's answers become PostList and PostAnswer actions
// for the workstation that asked; link records and a periodic ping keep the
// link up. The framing (VXCTCP or VXCV24) and the transport are the object's
// own; this layer sees the text between the framing characters.
#pragma once

#include "actions/ActionRecord.h"
#include "core/TimerControl.h"
#include "pmslink/ParseLinkClass.h"

#include <QHash>
#include <QPointer>

namespace qor {

class TimerControl;

class ParseSvrVXAClass : public ParseLinkClass
{
    Q_OBJECT
public:
    // A request waits this long for the PMS's answer; then its workstation
    // may ask again.
    static constexpr qint64 RequestTimeOutMs = 120000;
    // Width of an amount field; amounts that need more digits are refused.
    static constexpr int AmountWidth = 10;

    explicit ParseSvrVXAClass(QObject *parent = nullptr);
    ~ParseSvrVXAClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    void Send(const QString &psXmlOut, qint32 &piResult) override;
    void Received(const QString &psBuffer) override;
    // A PMS-side layer sends the "_I" schemas (poOutXml) and produces the
    // "_O" ones (poInXml).
    void SetSchemaCache(XmlDocClass *poOutXml, XmlDocClass *poInXml) override;

    // The record text of an action document, empty when nothing is to be
    // sent; false after a reported failure or a refused request.
    bool XmlToVXA(XmlDocClass &doc, QString &record);
    // Fills record from one VXA record; failures are raised.
    void VXAToActionType(const QString &buffer, ActionRecord &record);
    // True when the request's payment method and outlet pass.
    bool CheckPayMethList(const ActionRecord &record, const QString &list) const;
    // The amount (smallest currency unit) in the charge format; false when
    // it does not fit an amount field.
    bool FormatPostAmount(qint64 amount, QString &text) const;

    qint16 amountDivisor() const { return m_amountDivisor; }
    QString postListItemSeparator() const { return m_itemSeparator; }
    bool roomNumBeforeName() const { return m_roomNumBeforeName; }
    QString guestNotFoundMess() const { return m_guestNotFoundMess; }
    int pendingRequests() const { return int(m_requests.size()); }
    TimerControl *pollTimer() const { return m_pollTimer; }
    int pollTickCount() const { return m_pollTickCount; }

private:
    struct PendingRequest
    {
        ActionRecord request;
        qint64 deadlineMs = 0;
    };

    qint32 linkState() const { return m_security.linkState(); }
    void sendLinkDescription();
    void sendSchema(qint32 &piResult);
    void answerUnsupported(const QString &root);
    bool buildRequest(XmlDocClass &doc, const QString &root, QString &record);
    bool checkPayMeth(const ActionRecord &record);
    void refuse(const ActionRecord &request, qint32 status, const QString &clearText = QString(),
                const QString &answerStat = QString());
    QString header(const ActionRecord &record) const;
    QString inquiryRecord(const ActionRecord &record) const;
    bool postingRecord(const ActionRecord &record, QString &text);
    bool amountField(const ActionRecord &record, const QString &first, int fromIndex, int toIndex,
                     const QString &except, QString &field);
    // The workstation as the wire names it: its last two characters.
    static QString wireWorkstation(const QString &wsNum);
    void expireRequests();
    // The pending request of the answer's workstation (the two characters of
    // the header) and action; the entry is removed.
    std::optional<ActionRecord> takeRequest(const QString &wsHeader, const QString &action);
    void readEntry(const QString &entry, ActionRecord &item, bool whole) const;
    void raiseIn(const ActionRecord &record);
    void pollTick();

    QPointer<TimerControl> m_pollTimer;
    int m_pollTickCount = 0;
    QHash<QString, PendingRequest> m_requests;
    qint16 m_pathId = 1;
    qint16 m_salesItemizerNum = 16;
    qint16 m_postInfoLength = 16;
    QString m_chargeFormat;
    QString m_chargeSeparator;
    qint16 m_amountDivisor = 1;
    QString m_guestNotFoundMess;
    QString m_roomPaymethod;
    QString m_ccPaymethod;
    QString m_itemSeparator;
    bool m_roomNumBeforeName = false;
};

} // namespace qor
