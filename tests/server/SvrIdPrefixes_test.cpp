// Cutting ids to what a device keeps and putting their prefix back, with
// the prefix moving along in IDRV on both backends.
#include "CommDbsRig.h"

#include "actions/ActionAttributes.h"
#include "actions/ActionRecord.h"
#include "layers/ParseMainClass.h"
#include "RecordingDriverEvents.h"
#include "server/SvrIdPrefixes.h"

using namespace qor;
using namespace qor::test;

namespace {

using DriverEvents = RecordingDriverEvents;

// A prefix of 28 characters: the device keeps 2 digits.
QString Prefix(int value)
{
    // Prefix and device part together make 30 characters: 28 + 2 here, and 25 + 5 in the last case
    // of the too-long ids. Prefix(2) is 27 zeros and a 2.
    return QString::number(value).rightJustified(28, u'0');
}

// The request type decides whether PostInformation is restored, so both can be set; left out, they
// are empty.
ActionValue Record(const char *guestNum, const char *postInfo = "", const char *request = "")
{
    ActionRecord rec = ActionRecord::create(QStringLiteral("Qor_Gbl_Action")).value();
    rec.setMember(QStringLiteral("ActionName"), Variant(QStringLiteral("PostSimple")));
    rec.setMember(QStringLiteral("GuestNum"), Variant(QString::fromLatin1(guestNum)));
    rec.setMember(QStringLiteral("PostInformation"), Variant(QString::fromLatin1(postInfo)));
    rec.setMember(QStringLiteral("RequestType"), Variant(QString::fromLatin1(request)));
    return ActionValue(rec);
}

QString Attr(const ActionValue &record, const char *name)
{
    return GetActionAttr(record, Variant(QString::fromLatin1(name))).toString();
}

// The ids are cut and restored by static calls that share only the prefix strings passed to them.
// The driver is there to pass on RestoreIds' errors, which events collects.
class SvrIdPrefixesTest : public CommDbsTest
{
protected:
    void SetUp() override
    {
        CommDbsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(up());
        driver.SetParseEvt(&events);
    }

    // Read from the table, to show that a moved prefix was saved and not only changed in the
    // caller's string.
    QString storedPrefix()
    {
        EXPECT_TRUE(comm.Query(QStringLiteral("SELECT IDRV_YRES_PRFX FROM IDRV WHERE IDRV_ICFG_ID = 1")));
        return comm.ReadField(Variant(QStringLiteral("IDRV_YRES_PRFX"))).toString();
    }

    ParseMainClass driver;
    DriverEvents events;
};

TEST_P(SvrIdPrefixesTest, IdsOutsideTheWindowMoveThePrefixAndComeBackWhole)
{
    QString yres = Prefix(1);
    QString ymes;
    // 123 is prefix 1 and device part 23, which lies within the window, so the prefix stays.
    ActionValue inside = Record("123");
    SvrIdPrefixes::ShortenIds(inside, comm, 1, yres, ymes);
    EXPECT_EQ(Attr(inside, "GuestNum"), QStringLiteral("23"));
    EXPECT_EQ(yres, Prefix(1));

    // 151 also begins with 1, but its device part 51 is outside the window: the prefix moves up to
    // 2, both in yres and in IDRV.
    ActionValue outside = Record("151");
    SvrIdPrefixes::ShortenIds(outside, comm, 1, yres, ymes);
    EXPECT_EQ(Attr(outside, "GuestNum"), QStringLiteral("51"));
    EXPECT_EQ(yres, Prefix(2));
    EXPECT_EQ(storedPrefix(), Prefix(2));

    // With the prefix now at 2, a device part is given the nearest full id: 51 and 99 belong to
    // the hundred below and become 151 and 199, while 01 and 7 become 201 and 207.
    const struct
    {
        const char *device;
        const char *full;
    } back[] = {{"51", "151"}, {"01", "201"}, {"99", "199"}, {"7", "207"}};
    for (const auto &b : back) {
        ActionValue in = Record(b.device);
        SvrIdPrefixes::RestoreIds(in, yres, ymes, driver);
        EXPECT_EQ(Attr(in, "GuestNum"), QString::fromLatin1(b.full)) << b.device;
    }
    EXPECT_TRUE(events.errors.empty());

    // An id shorter than the device part outside the window: all zeros.
    QString prefix = Prefix(5);
    EXPECT_TRUE(SvrIdPrefixes::UpdateIdPrefix(comm, 1, QStringLiteral("7"), prefix, QStringLiteral("GuestNum")));
    EXPECT_EQ(prefix, Prefix(0));
}

TEST_P(SvrIdPrefixesTest, PostInformationComesBackOnlyForPostingRequests)
{
    // 33 contains the bit of 32 and is still left alone, so testing for that bit only would not be
    // enough. Where it is restored, 51 under prefix 2 becomes 151.
    for (const auto &[request, restored] : {std::pair{"32", true}, {"96", true}, {"288", true}, {"33", false}, {"", false}}) {
        ActionValue in = Record("", "51", request);
        SvrIdPrefixes::RestoreIds(in, Prefix(2), QString(), driver);
        EXPECT_EQ(Attr(in, "PostInformation"), restored ? QStringLiteral("151") : QStringLiteral("51")) << request;
    }
}

TEST_P(SvrIdPrefixesTest, EmptyOrZeroPrefixesAndTooLongIds)
{
    QString empty;
    QString ymes;
    ActionValue out = Record("123456");
    // With no prefix the device length is unknown, so the id goes out whole.
    SvrIdPrefixes::ShortenIds(out, comm, 1, empty, ymes);
    EXPECT_EQ(Attr(out, "GuestNum"), QStringLiteral("123456"));

    // Zeros still cut outgoing ids and give incoming ones back unchanged.
    QString zeros = Prefix(0);
    ActionValue cut = Record("42");
    SvrIdPrefixes::ShortenIds(cut, comm, 1, zeros, ymes);
    EXPECT_EQ(Attr(cut, "GuestNum"), QStringLiteral("42"));
    QString id = QStringLiteral("42");
    EXPECT_EQ(SvrIdPrefixes::RestoreId(Prefix(0), id, driver), QStringLiteral("42"));

    // An id longer than the device part is reported and cut.
    id = QStringLiteral("1234");
    // The id is changed in place as well: 1234 is cut to its last two digits, 34, and prefix 2 in
    // front gives 234.
    EXPECT_EQ(SvrIdPrefixes::RestoreId(Prefix(2), id, driver), QStringLiteral("234"));
    EXPECT_EQ(id, QStringLiteral("34"));
    // Exactly one error also shows that the calls before this one reported none.
    ASSERT_EQ(events.errors.size(), 1u);
    EXPECT_EQ(events.errors[0].source, QStringLiteral("RestoreId"));
    EXPECT_EQ(events.errors[0].descr, QStringLiteral("Invalid IDRV_XXXX_PRFX definition (IdVendorLength in XML=\"4\" "
                                                     "IdVendorLength in IDRV_XXXX_PRFX=\"2\")"));
    // Ids beyond 32 bits come back whole.
    id = QStringLiteral("12345");
    // 9876512345 is above 4294967295, so arithmetic in 32 bits would lose its upper part.
    EXPECT_EQ(SvrIdPrefixes::RestoreId(QStringLiteral("98765").rightJustified(25, u'0'), id, driver),
              QStringLiteral("9876512345"));
}

INSTANTIATE_TEST_SUITE_P(Backends, SvrIdPrefixesTest, BothBackends(), BackendNamer());

} // namespace
