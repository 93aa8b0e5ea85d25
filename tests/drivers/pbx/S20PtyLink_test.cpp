// The S20 driver end to end: the real link controller with the layers the
// definitions create (S20 driver, S20 framing, serial transport) over a
// pseudo-terminal pair, against a switch scripted in Python with pyserial
// that answers each record "OK" only after a pause and fails if the next
// record comes before its answer. A check-in and a check-out reach the
// switch one record at a time, and the switch's call record comes back as
// a posting.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

const char *const SwitchScript = R"PY(
print('READY', flush=True)
charge = 'C101 0049892123080      3715523006           3\r'
buf = b''
pending_until = 0
deadline = time.time() + 30
while time.time() < deadline:
    buf += port.read(256)
    while b'\r' in buf:
        line, buf = buf.split(b'\r', 1)
        text = line.decode('latin-1')
        if text == 'R':
            continue
        if time.time() < pending_until:
            print('EARLY ' + text, flush=True); sys.exit(4)
        print('REC ' + text, flush=True)
        # The answer comes late: nothing may follow before it.
        time.sleep(0.3)
        port.write(b'OK\r')
        pending_until = 0
        if text.startswith('N 101  Alpha'):
            port.write(charge.encode('latin-1'))
        if text.startswith('CF'):
            print('DONE', flush=True); sys.exit(0)
sys.exit(1)
)PY";

using S20PtyLinkTest = PtyLinkTest;

TEST_F(S20PtyLinkTest, RecordsGoOneAtATimeAfterTheSwitchsAnswerAndACallIsPosted)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        QStringLiteral(
            "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Switch\">"
            "<PARSE FktLogo=\"S20\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\">"
            "<S20 S20_UseAFS=\"Y\" S20_DurationOffset=\"0\" S20_RequestMode=\"Y\" S20_Polling_TimeOut=\"200\"/>"
            "</PARSE>"
            "<PROT Layer2=\"LLC_S20\" CheckSum=\"CKS_NONE\" ReInit_On_ExpEnq=\"N\"/>"
            "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
            "<PMS1/></QOR5>"),
        SwitchScript));
    // Records written before the switch opened its end would be lost.
    ASSERT_TRUE(deviceOutput(QStringLiteral("READY")).contains(QStringLiteral("READY")));

    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestName=\"Alpha\"/>"),
               QOR5Form::PrioLink);
    form->Send(QStringLiteral("<GuestOut xmlns=\"x-schema:GuestOutSchema_O\" RoomNum=\"101\"/>"), QOR5Form::PrioLink);
    const QString output = deviceOutput(QStringLiteral("DONE"));
    QStringList records;
    for (const QString &line : output.split(u'\n'))
        if (line.startsWith(QLatin1String("REC ")))
            records.append(line.mid(4).trimmed());
    EXPECT_EQ(records, (QStringList{QStringLiteral("SF101"), QStringLiteral("N 101  Alpha"),
                                    QStringLiteral("SH101"), QStringLiteral("N 101"), QStringLiteral("CF101")}))
        << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("EARLY"))) << output.toStdString();

    const QString posting = toPms(QStringLiteral("PostSimple"));
    for (const char *field : {"RoomNum=\"101\"", "DialedDigits=\"0049892123080\"", "MeterPulse=\"37\"",
                              "Time=\"155200\"", "PostType=\"T\""})
        EXPECT_TRUE(posting.contains(QLatin1String(field))) << field << " in " << posting.toStdString();
    endLink();
}

} // namespace
