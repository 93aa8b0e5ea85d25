// The Robobar minibar driver end to end over a pseudo-terminal pair: the
// real link controller with the layers the definitions create (ROB driver,
// BMP framing, serial transport) against a minibar scripted with pyserial.
// The minibar's restart record is answered with the start record through
// the send road, its consumption reaches the PMS side as a posting, and a
// check-in reaches the minibar as its record.
#include "drivers/common/PtyLinkTest.h"

#include "core/UserSettings.h"

using namespace qor;
using namespace qortest;

namespace {

const char *const Minibar = R"PY(
print('READY', flush=True)
time.sleep(0.3)
port.write(frame('*'))
start = wait_record('S02')
print('START %d' % len(start), flush=True)
port.write(frame('V890550101120000420' + 'Coke Zero'.ljust(20) + '0502131230'))
wait_record('C0101I')
print('DONE', flush=True)
time.sleep(0.5)
)PY";

// The minibar's sequence number goes to a settings folder of the test's own.
class RobPtyLink : public PtyLinkTest
{
protected:
    void SetUp() override
    {
        SetSettingsFolder(dir.filePath(QStringLiteral("settings")));
        PtyLinkTest::SetUp();
    }
    void TearDown() override
    {
        PtyLinkTest::TearDown();
        SetSettingsFolder(QString());
    }
};

TEST_F(RobPtyLink, TheRestartIsAnsweredAConsumptionPostedAndACheckInSent)
{
    ASSERT_NO_FATAL_FAILURE(startLink(
        SerialDeviceConfig(QStringLiteral("ROB"), QStringLiteral("<ROB ROB_Swap_On_Restart=\"N\"/>"), QLatin1String(BmpWithoutEnq)),
        Minibar));
    ASSERT_TRUE(deviceOutput(QStringLiteral("START")).contains(QStringLiteral("START 18"))) << output.toStdString();

    const QString posting = toPms(QStringLiteral("PostSimple"));
    for (const char *part : {R"(RoomNum="101")", R"(TotalAmount="420")", R"(CheckNum="89055")", R"(Date="050213")"})
        EXPECT_TRUE(posting.contains(QLatin1String(part))) << part << " in " << posting.toStdString();
    form->Send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\"/>"), QOR5Form::PrioLink);
    const QString out = deviceOutput(QStringLiteral("DONE"));
    EXPECT_TRUE(out.contains(QStringLiteral("DONE"))) << out.toStdString();
    endLink();
}

} // namespace
