// The stage of the end-to-end tests of the serial drivers: a pseudo-terminal
// pair made by socat, one end opened by the object's serial transport, the
// other by a device scripted in Python with pyserial, and the real link
// controller of QOR1 with the layers the definitions create, on the Qt
// event loop. The test gives the object's configuration and the device's
// script, brings the link up and then watches what the device prints and
// what goes to the PMS side. Skipped when socat or pyserial is missing.
// The device scripts run behind the wait prelude of TestWaits.h: their
// deadlines and pauses stretch with the wait factor.
#pragma once

#include "drivers/common/DeviceLinkStage.h"
#include "transports/LocalServers.h"

#include "app/LinkClasses.h"
#include "controller/ControllerLayers.h"
#include "controller/QOR5Form.h"
#include "core/EventLoop.h"
#include "core/ObjPropertyCol.h"
#include "definitions/DriverFactory.h"
#include "definitions/FktLogoBuilders.h"
#include "monitor/LinkStateNames.h"
#include "transports/CommPortControl.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qortest {

// What every device script starts with (startLink puts it in front): its
// end of the pair (argv[1]) opened as port, the control characters,
// frame(text), the record as STX, data, ETX and the XOR of data and ETX, and
// next_record(on_control), which reads the line, answers ENQ with ACK, hands
// any other byte outside a frame to on_control, and acknowledges, prints
// ("REC " and its data) and gives the data of the next whole framed record;
// None while none is whole; wait_byte(byte), send_bid(text), which bids with
// ENQ and sends the framed record once acknowledged, ending with EOT, and
// wait_record(prefix), which ends the script when no record that begins so
// comes within its wait.
inline const char *const DeviceScriptStart = R"PY(
import sys, time, serial
STX, ETX, EOT, ENQ, ACK = 2, 3, 4, 5, 6
port = serial.Serial(sys.argv[1], 9600, timeout=0.05)
# The port is raw from here on: what the program sends now arrives as sent.
print('PORT-OPEN', flush=True)
def frame(text):
    body = text.encode('latin-1') + bytes([ETX])
    check = 0
    for b in body:
        check ^= b
    return bytes([STX]) + body + bytes([check])
buf = b''
def next_record(on_control=lambda byte: None):
    global buf
    buf += port.read(256)
    while buf:
        byte = buf[0]
        if byte == STX:
            end = buf.find(bytes([ETX]))
            if end < 0 or len(buf) < end + 2:
                return None
            data = buf[1:end]; buf = buf[end + 2:]
            port.write(bytes([ACK]))
            print('REC ' + data.decode('latin-1'), flush=True)
            return data
        buf = buf[1:]
        if byte == ENQ:
            port.write(bytes([ACK]))
        else:
            on_control(byte)
    return None
def wait_byte(byte, seconds=5):
    global buf
    end = time.time() + seconds
    while time.time() < end:
        i = buf.find(bytes([byte]))
        if i >= 0:
            buf = buf[i + 1:]
            return True
        buf += port.read(64)
    return False
def send_bid(text):
    port.write(bytes([ENQ]))
    if not wait_byte(ACK):
        print('NOENQACK', flush=True); sys.exit(2)
    port.write(frame(text))
    if not wait_byte(ACK):
        print('NOACK ' + text, flush=True); sys.exit(3)
    port.write(bytes([EOT]))
def wait_record(prefix, seconds=15):
    end = time.time() + seconds
    while time.time() < end:
        data = next_record()
        if data is not None and data.decode('latin-1').startswith(prefix):
            return data.decode('latin-1')
    print('MISSING ' + prefix, flush=True)
    sys.exit(1)
)PY";

// The switch: answers ENQ and every framed record (STX data ETX xor) with
// ACK and prints the record; once a record that begins with the trigger
// (argv[2]) has come it sends its reply record (argv[3]) in the same frame,
// and ends once that is acknowledged, printing ACKED.
inline const char *const AcknowledgingSwitch = R"PY(
trigger, reply = sys.argv[2].encode('latin-1'), sys.argv[3]
sent = False
def on_control(byte):
    if byte == ACK and sent:
        print('ACKED', flush=True); sys.exit(0)
deadline = time.time() + 30
while time.time() < deadline:
    data = next_record(on_control)
    if data is not None and data.startswith(trigger) and not sent:
        time.sleep(0.2)
        port.write(frame(reply)); sent = True
sys.exit(1)
)PY";

// The BMP framing with the XOR check over data and ETX and no ENQ bid, as
// the scripted devices' frame() speaks it.
inline const char *const BmpWithoutEnq
    = "<PROT Layer2=\"LLC_BMP\" CheckSum=\"CKS_XOR\" ReInit_On_ExpEnq=\"N\"><LLC_BMP BMP_SendENQ=\"0\" "
      "BMP_SendLeadingZero=\"0\" BMP_SendTrailingZero=\"0\" BMP_CheckSumPos=\"0\" BMP_UseETXforChecksum=\"Y\" "
      "BMP_UseSTXforChecksum=\"N\" BMP_STXSelector=\"0\" BMP_ETXSelector=\"0\" BMP_AddDLEtoCtrlChars=\"N\"/></PROT>";

// The configuration of a device object QOR1 of the type on the serial port:
// the driver node's own children (parseChildren), the framing node (prot)
// and the PMS object PMS1.
inline QString SerialDeviceConfig(const QString &fktLogo, const QString &parseChildren, const QString &prot)
{
    return QStringLiteral("<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Device\">"
                          "<PARSE FktLogo=\"%1\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" "
                          "Simulation=\"N\" ParseCharSet=\"1252\">%2</PARSE>%3"
                          "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
                          "<PMS1/></QOR5>")
        .arg(fktLogo, parseChildren, prot);
}

class PtyLinkTest : public DeviceLinkStage
{
protected:
    void SetUp() override
    {
        const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
        python = PythonWithModule(QStringLiteral("serial"));
        if (socat.isEmpty() || python.isEmpty())
            GTEST_SKIP() << "socat or python3-serial is not installed";
        ours = dir.filePath(QStringLiteral("qor"));
        theirs = dir.filePath(QStringLiteral("device"));
        pair.start(socat,
                   {QStringLiteral("pty,raw,echo=0,link=") + ours, QStringLiteral("pty,raw,echo=0,link=") + theirs});
        ASSERT_TRUE(SpinUntil([this] { return QFileInfo::exists(ours) && QFileInfo::exists(theirs); }, WaitMs));
        const QString device = QFileInfo(ours).canonicalFilePath();
        qor::CommPortControl::setDeviceResolver([device](qint16) { return device; });
    }
    void TearDown() override
    {
        endLink();
        qor::CommPortControl::setDeviceResolver({});
        for (QProcess *p : {&script, &pair}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    // Writes the configuration, starts the device script (after
    // DeviceScriptStart) on its end of the pair, its arguments after the
    // port, and brings QOR1's link up to Alive.
    void startLink(const QString &configXml, const char *deviceScript, const QStringList &scriptArgs = {})
    {
        qor::InitFktLogoList();
        qor::DriverFactory::instance().clear();
        qor::RegisterLinkClasses();
        const QString code
            = QLatin1String(PythonWaitPrelude) + QLatin1String(DeviceScriptStart) + QLatin1String(deviceScript);
        script.start(python, QStringList{QStringLiteral("-c"), code, theirs} + scriptArgs);
        ASSERT_TRUE(script.waitForStarted(10000));
        // Bytes sent before the device has its port in raw mode would be
        // echoed or held by the terminal line, not read.
        ASSERT_TRUE(deviceOutput(QStringLiteral("PORT-OPEN")).contains(QStringLiteral("PORT-OPEN"))) << output.toStdString();
        ASSERT_NO_FATAL_FAILURE(commOn(configXml));
        ASSERT_NO_FATAL_FAILURE(comeAlive());
    }
    // The same for a driver that reports the link alive only after an
    // exchange with the device: the link is allowed to Start first and to
    // Alive once it got there. The script prints READY before the link
    // starts.
    void startLinkInSteps(const QString &configXml, const char *deviceScript, const QStringList &scriptArgs = {})
    {
        qor::InitFktLogoList();
        qor::DriverFactory::instance().clear();
        qor::RegisterLinkClasses();
        const QString code
            = QLatin1String(PythonWaitPrelude) + QLatin1String(DeviceScriptStart) + QLatin1String(deviceScript);
        script.start(python, QStringList{QStringLiteral("-c"), code, theirs} + scriptArgs);
        ASSERT_TRUE(script.waitForStarted(10000));
        ASSERT_TRUE(deviceOutput(QStringLiteral("READY")).contains(QStringLiteral("READY"))) << output.toStdString();
        ASSERT_NO_FATAL_FAILURE(commOn(configXml));
        form->SetLinkAllow(qor::LinkStart);
        ASSERT_TRUE(SpinUntil([this] { return form->LinkState() == qor::LinkStart; }, WaitMs))
            << "link state " << form->LinkState();
        form->SetLinkAllow(qor::LinkAlive);
        ASSERT_TRUE(SpinUntil([this] { return form->LinkState() == qor::LinkAlive; }, WaitMs))
            << "link state " << form->LinkState();
    }
    // What the device printed until it printed the end mark or ended.
    QString deviceOutput(const QString &endMark)
    {
        readDevice(script, endMark, 20000);
        return output;
    }
    // The first action of that name that went to the PMS side, in the
    // tables' form; empty when none came within the wait.
    QString toPms(const QString &action)
    {
        QString found;
        SpinUntil(
            [&] {
                for (const QString &xml : host.toPms)
                    if (xml.startsWith(QLatin1Char('<') + action + QLatin1Char(' '))) {
                        found = ActionText(xml);
                        return true;
                    }
                return false;
            },
            WaitMs);
        return found;
    }
    QTemporaryDir dir;
    QString python, ours, theirs;
    QProcess pair, script;
};

} // namespace qortest
