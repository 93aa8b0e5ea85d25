// The AOM driver end to end over loopback TCP: the real link controller
// with the layers the definitions create (AOM driver, AOM framing, TCP
// client transport on Qt sockets), against an Alcatel switch scripted in
// Python that frames its records with the two-character XOR check before
// ETX. The link comes up on the switch's answer to the alive poll; a
// check-in reaches the switch as its "A" record, and the switch's call
// charge comes back as a posting.
#include "drivers/common/TcpLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

const char *const SwitchScript = R"PY(
def aom_frame(text):
    body = text.encode('latin-1')
    c = 0
    for b in body:
        c ^= b
    return bytes([STX]) + body + ('%02X' % c).encode() + bytes([ETX])
def next_aom():
    global buf
    s = buf.find(bytes([STX]))
    e = buf.find(bytes([ETX]), s + 1) if s >= 0 else -1
    if s < 0 or e < 0:
        return None
    rec = buf[s + 1:e].decode('latin-1'); buf = buf[e + 1:]
    if rec.startswith('$'):
        return rec
    data, got = rec[:-2], rec[-2:]
    c = 0
    for b in data.encode('latin-1'):
        c ^= b
    if '%02X' % c != got:
        print('BADCHECK ' + rec, flush=True); sys.exit(4)
    conn.sendall(bytes([ACK]))
    return data
charge = 'J     101   11        3101051521 00132   12.75    08912345678         '
sent = False
deadline = time.time() + 30
while time.time() < deadline:
    receive()
    if sent and bytes([ACK]) in buf:
        print('ACKED', flush=True); stay(3); sys.exit(0)
    rec = next_aom()
    while rec is not None:
        print('REC ' + rec, flush=True)
        if rec.startswith('@FFFF'):
            conn.sendall(aom_frame('@0000'))
        elif rec.startswith('A') and not sent:
            time.sleep(0.2)
            buf = buf.replace(bytes([ACK]), b'')
            conn.sendall(aom_frame(charge)); sent = True
        rec = next_aom()
sys.exit(1)
)PY";

using AomTcpLink = TcpLinkTest;

TEST_F(AomTcpLink, TheLinkComesUpOnThePollAndACheckInAndACallChargeGoThrough)
{
    ASSERT_NO_FATAL_FAILURE(startDevice(SwitchScript));
    ASSERT_NO_FATAL_FAILURE(commOn(
        QStringLiteral(
            "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Switch\">"
            "<PARSE FktLogo=\"AOM\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\" "
            "ReInit_On_LnkErr=\"Y\"><AOM UseUnits=\"0\" AOM_SwapDelay=\"0\" AOM_DecimalPlaces=\"2\" "
            "AOM_COS_Bar=\"00\" AOM_COS_Unbar=\"03\" AOM_COS_Local=\"01\" AOM_COS_National=\"02\" "
            "AOM_DND_Enable_Value=\"2\" AOM_ReplyWakeupResult=\"0\" AOM_ProcessIncomingCalls=\"0\"/>"
            "<Language Lang_Default=\"1\"/></PARSE>"
            "<PROT Layer2=\"LLC_AOM\" CheckSum=\"CKS_AXOR\" ReInit_On_ExpEnq=\"N\"><LLC_AOM "
            "AOM_IgnoreChecksum=\"N\" LLC_ACKTimeOut=\"3000\"/></PROT>"
            "<COMM Layer1=\"TCP/C\" Port=\"%1\" Param=\"127.0.0.1\"/><MON/></QOR1><PMS1/></QOR5>")));
    // The link is started only once the switch answered the poll, which may
    // come after the link start has returned: as the main window does, the
    // link is let on to Alive once it has reached Start.
    form->SetLinkAllow(LinkStart);
    ASSERT_TRUE(SpinUntil([this] { return form->LinkState() >= LinkStart; }, WaitMs)) << form->LinkState();
    form->SetLinkAllow(LinkAlive);
    ASSERT_TRUE(SpinUntil([this] { return form->LinkState() == LinkAlive; }, WaitMs)) << form->LinkState();

    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestName=\"Guest\" "
                              "GuestShareflag=\"N\"/>"),
               QOR5Form::PrioLink);
    ASSERT_TRUE(waitForDevice(QStringLiteral("ACKED"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("REC @FFFF\n"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("REC A     101 Guest     "))) << output.toStdString();
    const QString posting = toPms(QStringLiteral("PostSimple"));
    for (const char *field : {"RoomNum=\"101\"", "MeterPulse=\"12\"", "Duration=\"000132\"", "PostType=\"T\""})
        EXPECT_TRUE(posting.contains(QLatin1String(field))) << field << " in " << posting.toStdString();
}

} // namespace
