// The stage of the end-to-end tests of the drivers on a TCP client link: a
// device scripted in Python listening on a free loopback port, and the real
// link controller of QOR1 with the layers the definitions create (the TCP
// client transport on Qt sockets) on the Qt event loop. The test starts the
// device, gives the object's configuration (its port as %1), brings the link
// up and then watches what the device prints and what goes to the PMS side.
// Skipped when python3 is missing. The device scripts run behind the wait
// prelude of TestWaits.h: their deadlines and pauses stretch with the wait
// factor.
#pragma once

#include "drivers/common/DeviceLinkStage.h"
#include "transports/LocalServers.h"

#include "app/LinkClasses.h"
#include "controller/ControllerHost.h"
#include "controller/ControllerLayers.h"
#include "controller/QOR5Form.h"
#include "core/EventLoop.h"
#include "core/ObjPropertyCol.h"
#include "definitions/DriverFactory.h"
#include "definitions/FktLogoBuilders.h"
#include "monitor/LinkStateNames.h"
#include "transports/TcpSocketPort.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace qortest {

// What every device script starts with (startDevice puts it in front): a
// server on the loopback port argv[1] that prints LISTENING and takes one
// connection as conn, the control characters, frame(text), the record as
// STX, data, ETX and the XOR of data and ETX, receive(), which adds what
// came within 50 ms to buf and ends the script (failed) once the peer has
// closed, and next_record(on_control), which acknowledges and gives the data
// of the next whole framed record in buf, handing any byte outside a frame
// to on_control; None while none is whole. serve(answer) acknowledges every
// framed record and hands its data to answer; the first text answer gives
// back is sent as the reply record, and the script ends once that is
// acknowledged, printing ACKED (failed after 30 s without).
inline const char *const TcpDeviceScriptStart = R"PY(
import socket, sys, time
STX, ETX, ACK = 2, 3, 6
server = socket.socket(); server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(('127.0.0.1', int(sys.argv[1]))); server.listen(1)
print('LISTENING', flush=True)
server.settimeout(30)
conn, _ = server.accept(); conn.settimeout(0.05)
def frame(text):
    body = text.encode('latin-1') + bytes([ETX])
    check = 0
    for b in body:
        check ^= b
    return bytes([STX]) + body + bytes([check])
buf = b''
def receive():
    global buf
    try:
        data = conn.recv(512)
        if not data:
            sys.exit(1)
        buf += data
    except socket.timeout:
        pass
def next_record(on_control=lambda byte: None):
    global buf
    while buf:
        byte = buf[0]
        if byte == STX:
            end = buf.find(bytes([ETX]))
            if end < 0 or len(buf) < end + 2:
                return None
            data = buf[1:end]; buf = buf[end + 2:]
            conn.sendall(bytes([ACK]))
            return data
        buf = buf[1:]
        on_control(byte)
    return None
def stay(seconds):
    # A device stays on the line after its last record: the program may
    # still be working on it.
    end = time.time() + seconds
    while time.time() < end:
        try:
            if not conn.recv(512):
                break
        except socket.timeout:
            pass
def serve(answer):
    sent = False
    def on_control(byte):
        if byte == ACK and sent:
            print('ACKED', flush=True); stay(3); sys.exit(0)
    deadline = time.time() + 30
    while time.time() < deadline:
        receive()
        data = next_record(on_control)
        while data is not None:
            reply = answer(data)
            if reply is not None and not sent:
                time.sleep(0.2)
                conn.sendall(frame(reply)); sent = True
            data = next_record(on_control)
    sys.exit(1)
)PY";

class TcpLinkTest : public DeviceLinkStage
{
protected:
    // Longest real wait for the device's answers.
    static constexpr int DeviceWaitMs = 20000;

    void SetUp() override
    {
        python = PythonWithModule(QStringLiteral("socket"));
        if (python.isEmpty())
            GTEST_SKIP() << "no python3";
        qor::RegisterQtTcpSocketClass();
        qor::InitFktLogoList();
        qor::DriverFactory::instance().clear();
        qor::RegisterLinkClasses();
        port = FreeLoopbackPort();
    }
    void TearDown() override
    {
        endLink();
        if (device.state() != QProcess::NotRunning) {
            device.kill();
            device.waitForFinished(5000);
        }
    }

    // Starts the device script (after TcpDeviceScriptStart) on the port and
    // waits until it listens.
    void startDevice(const char *deviceScript)
    {
        const QString code
            = QLatin1String(PythonWaitPrelude) + QLatin1String(TcpDeviceScriptStart) + QLatin1String(deviceScript);
        device.start(python, {QStringLiteral("-c"), code, QString::number(port)});
        ASSERT_TRUE(device.waitForStarted(10000));
        ASSERT_TRUE(SpinUntil([this] {
            output += QString::fromLatin1(device.readAllStandardOutput());
            return output.contains(QStringLiteral("LISTENING"));
        }));
    }
    // Writes the configuration (the port put in for %1), makes QOR1's
    // controller and brings its link to CommOn.
    void commOn(const QString &configXml) { DeviceLinkStage::commOn(configXml.arg(port)); }
    // Starts the device, then brings the link up to Alive.
    void startLink(const QString &configXml, const char *deviceScript)
    {
        ASSERT_NO_FATAL_FAILURE(startDevice(deviceScript));
        ASSERT_NO_FATAL_FAILURE(commOn(configXml));
        ASSERT_NO_FATAL_FAILURE(comeAlive());
    }
    // Collects what the device prints until it printed the end mark or
    // ended; false when neither came within the wait.
    bool waitForDevice(const QString &endMark) { return readDevice(device, endMark, DeviceWaitMs); }
    // Once an action of that name has gone to the PMS side, the last one so
    // far in the tables' form; empty when none came within the wait.
    QString toPms(const QString &action, int ms = 10000)
    {
        const QString start = QLatin1Char('<') + action;
        QString found;
        SpinUntil(
            [&] {
                for (const QString &xml : host.toPms)
                    if (xml.startsWith(start))
                        found = ActionText(xml);
                return !found.isEmpty();
            },
            ms);
        return found;
    }
    QString python;
    quint16 port = 0;
    QProcess device;
};

} // namespace qortest
