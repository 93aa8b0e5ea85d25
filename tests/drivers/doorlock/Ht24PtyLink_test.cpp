// The HT24 driver end to end over a pseudo-terminal pair: the real link
// controller with the layers the definitions create (HT24 driver, BMP
// framing, serial transport) against an encoder scripted with pyserial. A
// key request is announced with its EX record, the encoder answers with
// its own EX, the key record goes through the object's send road, and the
// encoder's answer comes back as the KeyAnswer for the PMS side.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

// The encoder 2: answers the EX record with its own, then the key record
// (CN1 for encoder 2, room 101) with "CN1", and ends once that is
// acknowledged.
const char *const Ht24Encoder = R"PY(
SEP = '\xb3'
done = False
def on_control(byte):
    if byte == ACK and done:
        print('ACKED', flush=True); sys.exit(0)
deadline = time.time() + 30
while time.time() < deadline:
    data = next_record(on_control)
    if data is None:
        continue
    record = data.decode('latin-1')
    if record == SEP + 'EX' + SEP + '2' + SEP:
        time.sleep(0.2)
        port.write(frame(record))
    elif record.startswith(SEP + 'CN1' + SEP + '2' + SEP + 'E' + SEP + '101' + SEP) and not done:
        print('KEY %d fields' % (record.count(SEP) - 1), flush=True)
        time.sleep(0.2)
        port.write(frame(SEP + 'CN1' + SEP + '2' + SEP)); done = True
sys.exit(1)
)PY";

using Ht24PtyLink = PtyLinkTest;

TEST_F(Ht24PtyLink, AKeyGoesInTwoStepsAndItsAnswerComesBack)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        QStringLiteral(
            "<QOR5><GENERAL/><QOR1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"Key encoders\">"
            "<PARSE FktLogo=\"HT24\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" Simulation=\"N\">"
            "<HT24 HT24_WaitForOperatorTimeout=\"0\"/></PARSE>"
            "<PROT Layer2=\"LLC_BMP\" CheckSum=\"CKS_XOR\" ReInit_On_ExpEnq=\"N\"><LLC_BMP BMP_SendENQ=\"0\" "
            "BMP_SendLeadingZero=\"0\" BMP_SendTrailingZero=\"0\" BMP_CheckSumPos=\"0\" BMP_UseETXforChecksum=\"Y\" "
            "BMP_UseSTXforChecksum=\"N\" BMP_STXSelector=\"0\" BMP_ETXSelector=\"0\" "
            "BMP_AddDLEtoCtrlChars=\"N\"/></PROT>"
            "<COMM Layer1=\"COM\" Port=\"1\" Param=\"9600,N,8,1\" CheckState=\"N\"/><MON/></QOR1>"
            "<PMS1/></QOR5>"),
        Ht24Encoder));
    form->Send(QStringLiteral("<KeyRequest xmlns=\"x-schema:KeyRequestSchema_O\" RoomNum=\"101\" KeyCoder=\"2\" "
                              "KeyType=\"N\" WSNum=\"4\"/>"),
               QOR5Form::PrioLink);
    const QString output = deviceOutput(QStringLiteral("ACKED"));
    EXPECT_TRUE(output.contains(QStringLiteral("KEY 14 fields"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("ACKED"))) << output.toStdString();
    const QString keyAnswer = toPms(QStringLiteral("KeyAnswer"));
    for (const char *part : {R"(AnswerStat="OK")", R"(RoomNum="101")", R"(KeyCoder="2")", R"(WSNum="4")"})
        EXPECT_TRUE(keyAnswer.contains(QLatin1String(part))) << part << " in " << keyAnswer.toStdString();
    endLink();
}

} // namespace
