// The Servitron minibar driver on the rig: the link start of a one-way
// link, every form of its consumption record, and what it does with the
// PMS's answers and with records it does not know.
#include "drivers/common/DriverRig.h"

#include "drivers/minibar/MinibarDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// A consumption record of 84 characters.
QString Consumption(const QString &type, const QString &sign, const QString &form, const QString &shortRoom,
                    const QString &longRoom, const QString &amount, const QString &route = QStringLiteral("2"))
{
    // The parts add up to 84 only if the caller passes one character each for type, sign, form and
    // route, six for the short room, eight for the long room and six for the amount. Nothing is
    // padded here. The dashes fill columns that no expected posting shows.
    return type + sign + form + shortRoom + longRoom + u'x' + QStringLiteral("007") + QStringLiteral("1058")
           + QString(18, u'-') + amount + QStringLiteral("CHK00042") + QString(5, u'-') + route
           + QStringLiteral("--") + QStringLiteral("Mineral water 0.5l ");
}

class SvtTest : public DriverRig
{
protected:
    void SetUp() override { start(QStringLiteral("SVT"), RegisterMinibarDrivers); }
};

TEST_F(SvtTest, ALinkStartDeclaresThePostingAndItsAnswerAndBringsTheLinkUp)
{
    host.linkState = LinkStartReq;
    EXPECT_TRUE(send(QStringLiteral("<LinkStart/>")).isEmpty());
    // Stops the test if an entry is missing, because the checks below index up to 3. The order is
    // fixed: link description, the two schemas, then the LinkAlive.
    ASSERT_EQ(sink.received.size(), 4);
    for (const char *part : {"InterfaceFamily=\"MB\"", "VerNum=\"1.0\"", "FktLogo=\"SVT\""})
        EXPECT_TRUE(sink.received[0].contains(QLatin1String(part))) << part;
    EXPECT_TRUE(sink.received[1].contains(QStringLiteral("PostAnswerSchema_O")));
    EXPECT_TRUE(sink.received[2].contains(QStringLiteral("PostSimpleSchema_I")));
    EXPECT_TRUE(sink.received[3].startsWith(QStringLiteral("<LinkAlive")));
}

TEST_F(SvtTest, EachConsumptionBecomesAPosting)
{
    // Form "A" takes the long room, "R" and blank the short one. Sign "C" puts a minus before the
    // amount even when it is zero, giving "-0", or missing, giving "-". The record cut to 24
    // characters ends after "105", so its time becomes 10500, and the fields behind it are left
    // out.
    const struct
    {
        QString record;
        const char *posting;
    } cases[] = {
        {Consumption("B", "C", "R", "000131", "00000999", "000150"),
         R"(<PostSimple RoomNum="131" TotalAmount="-150" SalesOutlet="B" PostType="C" Time="105800" Date="260105" UserID="007" CheckNum="CHK00042" PostRoute="2" ClearText="Mineral water 0.5l"/>)"},
        {Consumption("S", "D", "A", "000131", "00012345", "000000", " "),
         R"(<PostSimple RoomNum="12345" TotalAmount="0" SalesOutlet="S" PostType="C" Time="105800" Date="260105" UserID="007" CheckNum="CHK00042" PostRoute=" " ClearText="Mineral water 0.5l"/>)"},
        {Consumption("B", "C", " ", "000131", "00012345", "000000"),
         R"(<PostSimple RoomNum="131" TotalAmount="-0" SalesOutlet="B" PostType="C" Time="105800" Date="260105" UserID="007" CheckNum="CHK00042" PostRoute="2" ClearText="Mineral water 0.5l"/>)"},
        // Cut short: the time is what the record holds of it, with the
        // seconds "00", not the time of reception.
        {QStringLiteral("BCR000131"),
         R"(<PostSimple RoomNum="131" TotalAmount="-" SalesOutlet="B" PostType="C" Time="00" Date="260105"/>)"},
        {Consumption("B", "C", "R", "000131", "00000999", "000150").left(24),
         R"(<PostSimple RoomNum="131" TotalAmount="-" SalesOutlet="B" PostType="C" Time="10500" Date="260105" UserID="007"/>)"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(receive(c.record), ActionTexts({c.posting})) << c.record.toStdString();
        EXPECT_TRUE(sink.errors.empty()) << c.record.toStdString();
        // A shortened time such as 10500 must pass through without a complaint in the monitor.
        for (const MonLine &line : sink.mon)
            EXPECT_FALSE(line.value.toString().startsWith(QLatin1String("Error in time"))) << c.record.toStdString();
    }
}

TEST_F(SvtTest, UnknownRecordsAndThePmsAnswersSendNothing)
{
    // Differs from a valid record by the lower-case "b", so the type letter is matched exactly.
    EXPECT_TRUE(receive(Consumption("b", "D", "R", "000131", "00000000", "000100")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Record not supported.")));
    // An unknown record is noted in the monitor but does not count as an error.
    EXPECT_TRUE(sink.errors.empty());
    // Acceptance and refusal are treated alike: the link is one-way, so no record goes out, and
    // neither answer leaves a trace in the monitor.
    for (const char *xml : {R"(<PostAnswer xmlns="x-schema:PostAnswerSchema_O" RoomNum="131" AnswerStat="OK"/>)",
                            R"(<PostAnswer xmlns="x-schema:PostAnswerSchema_O" RoomNum="131" AnswerStat="NG"/>)"}) {
        EXPECT_TRUE(send(QString::fromUtf8(xml)).isEmpty());
        EXPECT_TRUE(sink.mon.empty());
        EXPECT_TRUE(sink.errors.empty());
    }
}

} // namespace
