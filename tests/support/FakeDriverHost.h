// The link controller as a driver under test sees it: a window for run-time
// controls whose link state the test sets, and which records what the
// driver asks of it (the ceiling set, records put into the send road,
// configuration nodes refreshed or opened in the editor).
#pragma once

#include "core/ControlHost.h"
#include "layers/DriverHost.h"

#include <QStringList>
#include <optional>
#include <vector>

namespace qortest {

class FakeDriverHost : public qor::ControlHost, public qor::DriverHost
{
    Q_OBJECT
    Q_INTERFACES(qor::DriverHost)
public:
    struct Queued
    {
        QString record;
        qint32 priority;
    };

    qint16 LinkState() const override { return linkState; }
    qint32 LinkAllow() const override { return linkAllow.value_or(0); }
    void SetLinkAllow(qint32 piState) override { linkAllow = piState; }
    // The ceiling to CommOff, as the controller does.
    void HoldLinkDown() override { SetLinkAllow(-8); }
    qint32 ProtReInitOnExpEnq() const override { return reInitOnExpEnq; }
    qor::ControlHost &Controls() override { return *this; }
    void Send(const QString &psXmlRec, qint32 piPriority) override { queued.push_back({psXmlRec, piPriority}); }
    void RefreshConfNode(const QString &psPath) override { refreshed.append(psPath); }
    // "path|error number|caption|wait" of every node opened.
    void OpenConfNode(const QString &psPath, qint32 piErrNum, const QString &psCaption, bool pbWait) override
    {
        opened.append(psPath + u'|' + QString::number(piErrNum) + u'|' + psCaption + u'|'
                      + (pbWait ? QStringLiteral("wait") : QStringLiteral("no wait")));
    }
    // "path|error number|wait" of every transport that did not open.
    void TransportDidNotOpen(const QString &psCommPath, qint32 piErrNum, bool pbWait) override
    {
        notOpened.append(psCommPath + u'|' + QString::number(piErrNum) + u'|'
                         + (pbWait ? QStringLiteral("wait") : QStringLiteral("no wait")));
    }
    bool PrintReceipt(const QString &psText, const QString &psWSNum, const QString &psTitle) override
    {
        if (!printing)
            return false;
        printed.append(psWSNum + u'|' + psTitle + u'|' + psText);
        return true;
    }

    qint16 linkState = -3;
    // Unset until the driver sets a ceiling.
    std::optional<qint32> linkAllow;
    qint32 reInitOnExpEnq = 0;
    std::vector<Queued> queued;
    QStringList refreshed;
    QStringList opened;
    QStringList notOpened;
    // "WSNum|title|text" of every receipt page printed.
    QStringList printed;
    // False: no receipt can be printed.
    bool printing = true;
};

} // namespace qortest
