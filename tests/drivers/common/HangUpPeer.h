// What the hang-up tests of the drivers share: a TCP device script that
// hangs up the moment the program has acknowledged its answer, once per
// connection, the stage that starts it, and the test whether a queue of the
// controller still holds a record that waits or is being worked on.
#pragma once

#include "drivers/common/TcpLinkTest.h"
#include "layers/QorQueueClass.h"

namespace qortest {

// Put after TcpDeviceScriptStart: hang_up_after_ack(count, answer) takes
// count connections one after the other; on each it acknowledges every
// framed record and hands its text to answer, sends the first text answer
// gives back as its framed reply after the moment a device takes to make
// it (so that it does not come in the same read as the ACK before it), and
// closes the connection as soon as the program's ACK for the reply came,
// printing "HUNG UP <n>".
inline const char *const TcpHangUpScript = R"PY(
def hang_up_after_ack(count, answer):
    global conn, buf
    for n in range(count):
        if n > 0:
            conn, _ = server.accept(); conn.settimeout(0.05); buf = b''
        state = {'sent': False, 'closed': False}
        def on_control(byte):
            if byte == ACK and state['sent']:
                conn.close(); print('HUNG UP %d' % n, flush=True); state['closed'] = True
        while not state['closed']:
            receive()
            data = next_record(on_control)
            while data is not None and not state['closed']:
                reply = None if state['sent'] else answer(n, data.decode('latin-1'))
                if reply is not None:
                    time.sleep(0.05)
                    conn.sendall(frame(reply)); state['sent'] = True
                data = next_record(on_control)
)PY";

// Whether a record of the queue still waits or is being worked on.
inline bool QueueBusy(const qor::QorQueueClass &queue)
{
    for (int i = 0; i < queue.count(); ++i)
        if (queue.at(i).State != 0)
            return true;
    return false;
}

// The TCP stage with a device that hangs up after each of its answers.
class TcpHangUpTest : public TcpLinkTest
{
public:
    using DeviceLinkStage::form;
    using DeviceLinkStage::host;
    using DeviceLinkStage::output;

protected:
    // Starts the device script (the answer function for hang_up_after_ack,
    // which it calls itself with sys.argv[2]) for count connections and
    // waits until it listens.
    void startHangUpDevice(const char *answerScript, int count)
    {
        const QString code = QLatin1String(PythonWaitPrelude) + QLatin1String(TcpDeviceScriptStart)
                             + QLatin1String(TcpHangUpScript) + QLatin1String(answerScript);
        device.start(python, {QStringLiteral("-c"), code, QString::number(port), QString::number(count)});
        ASSERT_TRUE(device.waitForStarted(10000));
        ASSERT_TRUE(readDevice(device, QStringLiteral("LISTENING"), WaitMs));
    }
};

} // namespace qortest
