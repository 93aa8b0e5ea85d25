// The transport of the SRP card-payment interface ("OCX_SRP"): instead of a
// line it drives the payment-terminal control. It opens the control, proves
// the connection with a test communication (Sync once that succeeded),
// starts one terminal command at a time for the driver's card requests and
// administration commands, polls the control until the command has ended
// and raises the outcome as a reply document. Request and reply documents
// validate against the driver's own schema caches, which it shares.
#pragma once

#include "actions/ActionRecord.h"
#include "layers/CommMainClass.h"
#include "xml/XmlDocClass.h"

#include <memory>

namespace qor {

class TerminalControl;
class Timer;

class CommOCX_SRPClass : public CommMainClass
{
    Q_OBJECT
public:
    explicit CommOCX_SRPClass(QObject *parent = nullptr);
    ~CommOCX_SRPClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    bool CommAllow(qint16 piState) override;
    bool Send(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;
    qint16 State() const override;

    // Result texts of the control's codes: "OK (0)".
    static QString ResultText(qint32 code);
    // "<0x34>" for 52.
    static QString CodeText(qint64 value);
    // A field of the control's transaction data (fields from 1, ";").
    static QString FieldOfLocalModeData(const QString &data, qint32 field, qint32 part);

private:
    void openConnection();
    void setCommState(qint16 state) const;
    void pollTick();
    void processResult();
    void cardRequest(const QString &action, qint32 &piResult);
    void adminRequest(qint32 &piResult, bool &raiseSend);
    void answerAtOnce(const ActionRecord &request, const QString &action, const QString &status, const QString &text);
    void raiseReply(const ActionRecord &reply);
    bool createControl();
    QString readyText() const;
    qint64 nowMs() const;

    std::unique_ptr<TerminalControl> m_control;
    std::unique_ptr<Timer> m_poll;
    QString m_objName;
    QString m_fktLogo;
    QString m_parsePath;
    mutable qint16 m_commState = CommOff;
    qint16 m_commAllow = CommOff;
    qint32 m_logLevel = 5;
    qint32 m_comPort = 0;
    qint32 m_printWidth = 20;
    qint32 m_optConfig = 4;
    QString m_param = QStringLiteral("127.0.0.1");
    QString m_appVersion = QStringLiteral("Y6.x.x");
    qint64 m_cmdTimeoutS = 20;
    qint32 m_lastConnStatus = -1;
    QString m_printSeparator;
    XmlDocClass m_xmlOut;
    XmlDocClass m_xmlIn;
    bool m_pending = false;
    QString m_pendingRequest;
    qint64 m_pendingSinceMs = 0;
    bool m_replyExpected = false;
    ActionRecord m_pendingRecord;
};

} // namespace qor
