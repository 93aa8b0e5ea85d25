// Forwarding of one action to another interface of the same PMS database
// the way a PMS workstation would: through the workstation library, which
// connects to the target interface's server by its number, offers the
// action, sends it and disconnects. The library sits behind BusiForwarder so
// that the server runs with any implementation of it (the tests' double).
#pragma once

#include "actions/ActionValue.h"

#include <QString>

#include <functional>
#include <memory>

namespace qor {

class SvrHandlerContext;
struct NotifyIcfgRow;

// What the server needs of the workstation library.
class BusiForwarder
{
public:
    virtual ~BusiForwarder() = default;

    // Clears the library's error.
    virtual void ClearError() = 0;
    virtual bool Connect(qint32 icfgId) = 0;
    // The channel's comm state (0 in step).
    virtual qint16 GetCommState() = 0;
    virtual QString GetVersion() = 0;
    virtual bool GetLinkState(const QString &name) = 0;
    virtual bool ActionSet(const QString &actionName) = 0;
    virtual bool ActionSend(const QString &actionName, const ActionValue &record) = 0;
    virtual void Closed() = 0;

    // The library's last error; 0 when there is none.
    virtual qint32 ErrorNumber() const = 0;
    virtual QString ErrorSource() const = 0;
    virtual QString ErrorDescription() const = 0;
    virtual QString ErrorAction() const = 0;
};

class SvrForwarding
{
public:
    // Makes the library of a server on its first forwarding; nullptr when
    // there is none to be had (the notification then says so).
    using ForwarderFactory = std::function<std::unique_ptr<BusiForwarder>(SvrHandlerContext &)>;
    // The program installs the real library here once at start.
    static void SetForwarderFactory(ForwarderFactory factory);

    explicit SvrForwarding(SvrHandlerContext &context) : m_ctx(context) {}

    // The library the notifications go through; none: nothing is forwarded.
    void setForwarder(std::unique_ptr<BusiForwarder> forwarder)
    {
        m_forwarder = std::move(forwarder);
        m_madeOnce = true;
    }
    BusiForwarder *forwarder() const { return m_forwarder.get(); }

    // Forwards the record to the target; text begins the monitor line of
    // the outcome (it ends with " Result:"). True when the library took
    // the action for sending.
    bool SendToBusi(const NotifyIcfgRow &target, const ActionValue &record, const QString &text);

    // The waits for the channel and its link, each at most this long.
    static constexpr int WaitMs = 2000;

private:
    void libraryError(BusiForwarder &busi) const;

    SvrHandlerContext &m_ctx;
    std::unique_ptr<BusiForwarder> m_forwarder;
    // The factory is asked once per server, whatever it answered.
    bool m_madeOnce = false;
};

} // namespace qor
