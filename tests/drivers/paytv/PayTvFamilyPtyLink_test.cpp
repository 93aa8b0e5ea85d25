// The GSV, CBC and MOV drivers end to end over a pseudo-terminal pair: the
// real link controller with the layers the definitions create (driver, BMP
// framing, serial transport) against a head end scripted with pyserial.
// For each, the link start sends its start record, the head end's charge
// reaches the PMS side with its request head and the PMS's answer goes
// back in the driver's own form, and a check-in reaches the head end.
#include "drivers/common/PtyLinkTest.h"

using namespace qor;
using namespace qortest;

namespace {

struct FamilyCase
{
    const char *name;
    const char *fktLogo;
    const char *script;
    const char *postNum; // of the charge, as it reaches the PMS side
    const char *checkIn; // the action the PMS side sends
};

void PrintTo(const FamilyCase &c, std::ostream *os)
{
    *os << c.name;
}

const char *const GsvHeadEnd = R"PY(
wait_record('00009999STRT')
print('READY', flush=True)
time.sleep(0.3)
port.write(frame('S0019999POST101   26PayTV Chn. B    925'))
wait_record('S0019999VER ')
wait_record('00019999XCKI101   NNN')
print('DONE', flush=True)
time.sleep(0.5)
)PY";

const char *const CbcHeadEnd = R"PY(
wait_record('00009999STRT')
print('READY', flush=True)
time.sleep(0.3)
port.write(frame('S0019999POST     101       1' + '26Movie   000925'))
wait_record('S0019999VER      101       1')
wait_record('00019999CHKI     101        ')
print('DONE', flush=True)
time.sleep(0.5)
)PY";

const char *const MovHeadEnd = R"PY(
wait_record('STRT')
print('READY', flush=True)
time.sleep(0.3)
port.write(frame('POST000101003568826PayTV B 000925'))
wait_record('VER 000101000001POST')
wait_record('CHKI0001010035688')
print('DONE', flush=True)
time.sleep(0.5)
)PY";

class PayTvFamilyPtyLink : public PtyLinkTest, public ::testing::WithParamInterface<FamilyCase>
{};

TEST_P(PayTvFamilyPtyLink, AChargeIsAnsweredAndACheckInReachesTheHeadEnd)
{
    const FamilyCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(
        startLink(SerialDeviceConfig(QLatin1String(c.fktLogo), QString(), QLatin1String(BmpWithoutEnq)), c.script));
    ASSERT_TRUE(deviceOutput(QStringLiteral("READY")).contains(QStringLiteral("READY"))) << output.toStdString();
    const QString posting = toPms(QStringLiteral("PostSimple"));
    for (const QString &part : {QStringLiteral("RoomNum=\"101\""), QStringLiteral("TotalAmount=\"925\""),
                                QStringLiteral("PostNum=\"%1\"").arg(QLatin1String(c.postNum))})
        EXPECT_TRUE(posting.contains(part)) << part.toStdString() << " in " << posting.toStdString();
    form->Send(QStringLiteral("<PostAnswer xmlns=\"x-schema:PostAnswerSchema_O\" RoomNum=\"101\" AnswerStat=\"OK\" "
                              "PostNum=\"%1\"/>")
                   .arg(QLatin1String(c.postNum)),
               QOR5Form::PrioLink);
    form->Send(QLatin1String(c.checkIn), QOR5Form::PrioLink);
    const QString out = deviceOutput(QStringLiteral("DONE"));
    EXPECT_TRUE(out.contains(QStringLiteral("DONE"))) << out.toStdString();
    endLink();
}

INSTANTIATE_TEST_SUITE_P(
    HeadEnds, PayTvFamilyPtyLink,
    ::testing::Values(
        FamilyCase{"Gsv", "GSV", GsvHeadEnd, "S0019999POST101   ",
                   "<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestNum=\"1\" Tvright=\"1\"/>"},
        FamilyCase{"Cbc", "CBC", CbcHeadEnd, "S0019999POST     101       1",
                   "<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestNum=\"1\"/>"},
        FamilyCase{"Mov", "MOV", MovHeadEnd, "POST0001010035688",
                   "<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestNum=\"35688\"/>"}),
    [](const ::testing::TestParamInfo<FamilyCase> &info) { return std::string(info.param.name); });

} // namespace
