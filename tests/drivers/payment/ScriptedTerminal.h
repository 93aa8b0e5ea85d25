// A payment-terminal control played by a script: it records what the SRP
// transport called and answers with what the test set.
#pragma once

#include "drivers/payment/TerminalControl.h"

#include <QString>
#include <QStringList>

namespace qortest {

// The control as a script: what the transport called, and what the
// terminal answers.
struct TerminalScript
{
    // Holds one entry per recorded call, in call order, with the arguments in parentheses: a width
    // of 20 gives "setPrintWidth(20)". The getters leave no entry.
    QStringList calls;
    qint32 isOpen = 0;
    // Set to 1 by startAdmin() and by a startTransaction() that returns 0. Nothing in the control
    // sets it back, not even cancelRequest() or spClose(), so the test has to do that itself.
    qint32 bankMode = 0;
    qint32 result = 32;
    // Returned by startTransaction() alone; startAdmin() returns 0 whatever is set here.
    qint32 startCode = 0;
    QString display = QStringLiteral("APPROVED");
    QString issuer = QStringLiteral("3");
    QString localModeData;
    QString printNormal;
    QString printSignature;
};

// The getters read the script at the moment of the call, so a value the test changes between two
// calls shows up in the next one.
class ScriptedTerminal : public qor::TerminalControl
{
public:
    explicit ScriptedTerminal(TerminalScript &script) : s(script) {}
    QString ver() const override { return QStringLiteral("2.0"); }
    qint32 IsOpen() const override { return s.isOpen; }
    qint32 isInBankMode() const override { return s.bankMode; }
    qint32 Result() const override { return s.result; }
    QString Display() const override { return s.display; }
    QString issuer() const override { return s.issuer; }
    QString localModeData() const override { return s.localModeData; }
    QString printNormal() const override { return s.printNormal; }
    QString printSignature() const override { return s.printSignature; }
    void setOptConfig(qint32 value) override { s.calls << QStringLiteral("setOptConfig(%1)").arg(value); }
    void setPrintWidth(qint32 width) override { s.calls << QStringLiteral("setPrintWidth(%1)").arg(width); }
    qint32 spOpen(const QString &app, const QString &address, qint32 port, qint32 level) override
    {
        s.calls << QStringLiteral("spOpen(%1,%2,%3,%4)").arg(app, address).arg(port).arg(level);
        s.isOpen = 1;
        return 0;
    }
    qint32 spClose() override
    {
        s.calls << QStringLiteral("spClose()");
        s.isOpen = 0;
        return 0;
    }
    qint32 startTestCom() override
    {
        s.calls << QStringLiteral("startTestCom()");
        return 0;
    }
    qint32 startTransaction(qint32 type, qint32 amount, qint32 mode, qint32 currency, const QString &ws) override
    {
        s.calls
            << QStringLiteral("startTransaction(%1,%2,%3,%4,%5)").arg(type).arg(amount).arg(mode).arg(currency).arg(ws);
        // A non-zero start code leaves the bank mode as it was, though the attempt is already in
        // the calls.
        if (s.startCode == 0)
            s.bankMode = 1;
        return s.startCode;
    }
    qint32 startAdmin(qint32 code) override
    {
        // Written in lower-case hex without padding, so code 26 is recorded as "startAdmin(0x1a)".
        s.calls << QStringLiteral("startAdmin(0x%1)").arg(code, 0, 16);
        s.bankMode = 1;
        return 0;
    }
    qint32 cancelRequest() override
    {
        s.calls << QStringLiteral("cancelRequest()");
        return 0;
    }
    void setTransData(const QString &data) override { s.calls << QStringLiteral("setTransData(%1)").arg(data); }

private:
    // Held by reference, not owned: the script must outlive the control, and its calls can still
    // be read once the control is gone.
    TerminalScript &s;
};

} // namespace qortest
