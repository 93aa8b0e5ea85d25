// The Trackcard cashless driver on the rig: its kid-account option and the
// schemas it declares by it, the account records of check-ins, guest-data
// changes and check-outs in every mode, the transactions it posts, and the
// records it only shows.
#include "drivers/common/DriverRig.h"

#include "drivers/minibar/MinibarDrivers.h"
#include "drivers/minibar/ParseNCSClass.h"
#include "layers/KeptLinkRecords.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

class NcsDriverTest : public DriverRig
{
protected:
    void startNcs(const char *mode = "0")
    {
        driver.reset();
        start(QStringLiteral("NCS"), RegisterMinibarDrivers,
              QStringLiteral("NCS_KidAccounts=\"%1\"").arg(QLatin1String(mode)));
        ClearLinkProtRec(QStringLiteral("QOR1"));
    }
    void TearDown() override { ClearLinkProtRec(QStringLiteral("QOR1")); }
    QString schemaText(const QString &name)
    {
        for (const QString &xml : sink.received)
            if (xml.contains(QStringLiteral("<Schema name=\"") + name + u'"'))
                return xml;
        return QString();
    }
};

TEST_F(NcsDriverTest, TheReservationsChoiceIsDeclaredOnlyWhenItChoosesTheAccount)
{
    for (const char *mode : {"0", "1", "2"}) {
        startNcs(mode);
        host.linkState = LinkStartReq;
        send(QStringLiteral("<LinkStart/>"));
        EXPECT_TRUE(sink.received[0].contains(QStringLiteral("VerNum=\"1.0\"")));
        EXPECT_TRUE(sink.received[0].contains(QStringLiteral("InterfaceFamily=\"MB\"")));
        EXPECT_EQ(schemaText(QStringLiteral("GuestInSchema_O")).contains(QStringLiteral("DefRef1")),
                  QLatin1String(mode) == "2");
        EXPECT_FALSE(schemaText(QStringLiteral("DataResyncSchema_I")).isEmpty());
        EXPECT_TRUE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
    }
    startNcs();
    setOption(QStringLiteral("_KidAccounts"), QStringLiteral("x"));
    EXPECT_FALSE(driver->Init(col));
}

TEST_F(NcsDriverTest, EachGuestActionOpensChangesOrClosesTheAccountsOfItsMode)
{
    const struct
    {
        const char *mode;
        const char *xml;
        QStringList records;
    } cases[] = {
        {"0", R"(<GuestIn RoomNum="101" GuestNum="12"/>)", {"I000000120100001010-00000"}},
        {"1",
         R"(<GuestIn RoomNum="101" GuestNum="12"/>)",
         {"I000000120100001010-00000", "I100000120100001011-00000"}},
        {"2", R"(<GuestIn RoomNum="101" GuestNum="12" DefRef1="1 kid"/>)", {"I100000120100001011-00000"}},
        {"2", R"(<GuestIn RoomNum="101" GuestNum="12" DefRef1=""/>)", {"I000000120100001010-00000"}},
        {"2", R"(<GuestIn RoomNum="101" GuestNum="12" DefRef1="2"/>)", {"I000000120100001010-00000"}},
        {"0", R"(<GuestIn RoomNum="123456789" GuestNum="987654321"/>)", {"I076543210134567890-00000"}},
        {"0", R"(<GuestdataChange RoomNum="101" GuestNum="12" ClassofService="0"/>)", {"S00000012010000101"}},
        {"0", R"(<GuestdataChange RoomNum="101" GuestNum="12"/>)", {"Z00000012010000101"}},
        {"1",
         R"(<GuestdataChange RoomNum="101" GuestNum="12" ClassofService="1"/>)",
         {"Z00000012010000101", "Z10000012010000101"}},
        {"0", R"(<GuestOut RoomNum="101" GuestNum="12"/>)", {"O00000012010000101"}},
        {"2", R"(<GuestOut RoomNum="101" GuestNum="12"/>)", {"O00000012010000101", "O10000012010000101"}},
        {"0", R"(<PostAnswer RoomNum="101" AnswerStat="NG"/>)", {}},
    };
    for (const auto &c : cases) {
        startNcs(c.mode);
        EXPECT_EQ(send(OutDoc(c.xml)), c.records) << c.mode << " " << c.xml;
        EXPECT_TRUE(sink.errors.empty()) << c.xml;
    }
}

TEST_F(NcsDriverTest, ATransactionIsPostedAndAnErrorRecordOnlyShown)
{
    startNcs();
    EXPECT_EQ(receive(QStringLiteral("T00000012010000101000017001257")),
              ActionTexts({R"(<PostSimple PostType="C" GuestNum="12" RoomNum="101" TotalAmount="17" SalesOutlet="00" Time="125700" Date="260105"/>)"}));
    EXPECT_EQ(receive(QStringLiteral("T00000012010000102000000051257")),
              ActionTexts({R"(<PostSimple PostType="C" GuestNum="12" RoomNum="102" TotalAmount="0" SalesOutlet="05" Time="125700" Date="260105"/>)"}));
    // A transaction without a room cannot be posted: it is reported.
    EXPECT_TRUE(receive(QStringLiteral("T00000012010000000000017051257")).isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Error converting ActionType"));
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseNCSClass/Received/")));
    EXPECT_TRUE(receive(QStringLiteral("E0000001201000010142")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Received error or warning - code: 42")));
    EXPECT_TRUE(receive(QStringLiteral("X123")).isEmpty());
    EXPECT_TRUE(sink.mon.empty());
}

TEST_F(NcsDriverTest, AnUndeliveredCheckInIsKeptAndTheSecondRecordOfAPairHeldBack)
{
    startNcs("1");
    host.reInitOnExpEnq = 1;
    sink.sendResultBits = 4;
    const QString checkIn = OutDoc(R"(<GuestIn RoomNum="101" GuestNum="12"/>)");
    EXPECT_EQ(send(checkIn), QStringList{QStringLiteral("I000000120100001010-00000")});
    QString kept;
    ASSERT_TRUE(GetLinkProtRec(QStringLiteral("QOR1"), kept));
    EXPECT_EQ(kept, checkIn);
}

} // namespace
