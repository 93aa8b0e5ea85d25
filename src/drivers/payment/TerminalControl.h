// The payment-terminal control that the SRP transport drives: a vendor's
// component that talks to the card terminal itself. Only the members the
// transport uses are here, with their codes (0 success) and the results of a
// command (Result 32 done, 33 rejected, 34 a further authorisation needed).
// No control is installed on this platform; a vendor's component, or the
// tests' scripted one, is entered with SetTerminalControlFactory.
#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace qor {

class TerminalControl
{
public:
    virtual ~TerminalControl() = default;

    virtual QString ver() const = 0;
    virtual qint32 IsOpen() const = 0;
    // 1 while a started command still runs on the terminal.
    virtual qint32 isInBankMode() const = 0;
    virtual qint32 Result() const = 0;
    virtual QString Display() const = 0;
    virtual QString issuer() const = 0;
    // Fields separated by ";": the card, the authorisation, the expiry ...
    virtual QString localModeData() const = 0;
    virtual QString printNormal() const = 0;
    virtual QString printSignature() const = 0;

    virtual void setOptConfig(qint32 value) = 0;
    virtual void setPrintWidth(qint32 width) = 0;
    virtual qint32 spOpen(const QString &appVersion, const QString &address, qint32 port, qint32 logLevel) = 0;
    virtual qint32 spClose() = 0;
    virtual qint32 startTestCom() = 0;
    virtual qint32 startTransaction(qint32 type, qint32 amount, qint32 mode, qint32 currency, const QString &wsNum) = 0;
    virtual qint32 startAdmin(qint32 code) = 0;
    virtual qint32 cancelRequest() = 0;
    virtual void setTransData(const QString &data) = 0;
};

using TerminalControlFactory = std::function<std::unique_ptr<TerminalControl>()>;

// Enters the factory of the control (an empty one: none); returns the
// previous.
TerminalControlFactory SetTerminalControlFactory(TerminalControlFactory factory);
// A new control; nullptr when none is installed.
std::unique_ptr<TerminalControl> CreateTerminalControl();

} // namespace qor
