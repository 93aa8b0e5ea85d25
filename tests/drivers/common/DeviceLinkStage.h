// What the end-to-end driver stages share: QOR1's real link controller with
// the layers the definitions create, on the Qt event loop, brought up from a
// configuration and taken down again, and what the scripted device prints.
// The stages around it (a pty pair, a loopback port) differ only in how the
// device is reached.
#pragma once

#include "drivers/common/DriverRig.h"
#include "drivers/common/PmsSideHost.h"
#include "transports/LocalServers.h"

#include "controller/ControllerLayers.h"
#include "controller/QOR5Form.h"
#include "core/EventLoop.h"
#include "core/ObjPropertyCol.h"
#include "monitor/LinkStateNames.h"

#include <QProcess>

#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace qortest {

class DeviceLinkStage : public ::testing::Test
{
protected:
    // Longest real wait for a link state or a record.
    static constexpr int WaitMs = 15000;

    // Writes the configuration, makes QOR1's controller and brings its link
    // to CommOn.
    void commOn(const QString &configXml)
    {
        conf.emplace(configXml);
        form = std::make_unique<qor::QOR5Form>(&host, &qor::DefinitionLayers::instance());
        col.set(QStringLiteral("ObjName"), QStringLiteral("QOR1"));
        col.set(QStringLiteral("PmsNum"), qor::Variant(1));
        col.set(QStringLiteral("QorNum"), qor::Variant(1));
        ASSERT_TRUE(form->Init(col, false));
        form->SetLinkAllow(qor::LinkCommOn);
        ASSERT_TRUE(SpinUntil([this] { return form->LinkState() >= qor::LinkCommOn; })) << form->LinkState();
    }
    // From CommOn up to Alive, as the main window brings a device link up:
    // Alive is allowed once the link has reached Start. The LinkStart record
    // reaches the driver before SetLinkAllow returns only while the send
    // queue is empty; a record queued before it (the answer to a heartbeat
    // the device sent at once) goes first, the LinkStart follows on the
    // queue's next tick, and an Alive allowed meanwhile is refused.
    void comeAlive()
    {
        form->SetLinkAllow(qor::LinkStart);
        ASSERT_TRUE(SpinUntil([this] { return form->LinkState() >= qor::LinkStart; }, WaitMs))
            << "link state " << form->LinkState();
        form->SetLinkAllow(qor::LinkAlive);
        ASSERT_TRUE(SpinUntil([this] { return form->LinkState() == qor::LinkAlive; }, WaitMs))
            << "link state " << form->LinkState();
    }
    // Collects what the device prints until it printed the end mark or
    // ended; false when neither came within ms.
    bool readDevice(QProcess &device, const QString &endMark, int ms)
    {
        const bool done = SpinUntil(
            [&] {
                output += QString::fromLatin1(device.readAllStandardOutput());
                return output.contains(endMark) || device.state() == QProcess::NotRunning;
            },
            ms);
        output += QString::fromLatin1(device.readAllStandardOutput());
        return done;
    }
    // Takes the link down and deletes the controller; nothing when it is gone.
    void endLink()
    {
        if (!form)
            return;
        form->SetLinkAllow(qor::LinkCommOff);
        // The released layers are deleted from the loop.
        form.reset();
        qor::EventLoop::current().pump(100);
    }

    QString output;
    std::optional<ConfFile> conf;
    PmsSideHost host;
    qor::ObjPropertyCol col;
    std::unique_ptr<qor::QOR5Form> form;
};

} // namespace qortest
