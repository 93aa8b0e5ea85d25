// The TLX door-lock driver on the rig: a KeyRequest to its encoder record
// under each option, refusals, and a link start without a kept record.
#include "drivers/doorlock/DoorLockRig.h"

#include "drivers/doorlock/DoorLockDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

class TlxTest : public DoorLockRig
{
protected:
    // There is no SetUp here: each test has to call this before its first send, with the options
    // it needs.
    void startWith(const QString &typeAttrs = QString()) { start(QStringLiteral("TLX"), RegisterDoorLockDrivers, typeAttrs); }
    static QString request(const QString &attrs)
    {
        return QStringLiteral("<KeyRequest RoomNum=\"101\" KeyCoder=\"2\" ") + attrs + QStringLiteral("/>");
    }
};

// options are set on the driver's type entry before the request is sent, and attrs follow the
// fixed room 101 and encoder 2.
struct KeyCase
{
    const char *options;
    const char *attrs;
    const char *record; // nullptr: nothing is sent
};

// The first three digits are the record's length with the closing "#": 031, or 049 with the track.
// In the second case follow encoder 02, room 00101, 003 nights, hour 11, 02 keys and 03 for
// KeyOptions "11". The options are read as bits, the first character lowest, and written in hex,
// so "10000001" gives 81. A departure in the past counts as one night, a KeyCount of x as one key,
// and 123 keeps its last two digits.
TEST_F(TlxTest, AKeyRequestBecomesOneEncoderRecord)
{
    // The clock of the rig stands on 2026-01-05: 260108 is three nights ahead.
    const KeyCase cases[] = {
        {"", R"(KeyType="N" GuestDeparture="260108" DepartureTime="1130" KeyCount="2" KeyOptions="11" Track2="ABC")",
         "0490200300101003110203000000001" "6ABC             #"},
        {R"(Use_Track2="1")", R"(KeyType="N" GuestDeparture="260108" DepartureTime="1130" KeyCount="2" KeyOptions="11")",
         "031020010010100311020300000000#"},
        {R"(Use_Track2="1" TLX_DuplicateKeys_Option="0")", R"(KeyType="N" KeyCount="5")",
         "031020010010100112010000000000#"},
        {R"(Use_Track2="1")", R"(KeyType="N" KeyCount="x" GuestDeparture="251231")", "031020010010100112010000000000#"},
        {R"(Use_Track2="1")", R"(KeyType="N" KeyCount="123")", "031020010010100112230000000000#"},
        {R"(Use_Track2="1" TLX_KeyOptions_Default="10000001")", R"(KeyType="N")", "031020010010100112018100000000#"},
        {R"(Use_Track2="1")", R"(KeyType="N" KeyOptions="0000" DepartureTime="9")", "031020010010100190010000000000#"},
        {R"(Use_Track2="1" TLX_DuplicateKeys_Option="2")", R"(KeyType="X")", "031020010010100112010000000000#"},
        {R"(Use_Track2="1")", R"(KeyType="X")", nullptr},
    };
    for (const KeyCase &c : cases) {
        startWith(QString::fromUtf8(c.options));
        const QStringList expected = c.record ? QStringList{QString::fromUtf8(c.record)} : QStringList();
        const QStringList sent = send(request(QString::fromUtf8(c.attrs)));
        EXPECT_EQ(sent, expected) << c.options << " " << c.attrs;
        // Key type X is sent only with TLX_DuplicateKeys_Option 2. Otherwise the request is
        // cancelled with a monitor line, which does not count as an error.
        if (!c.record) {
            EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("Unsupported Key Type, command cancelled")));
        }
        EXPECT_TRUE(sink.errors.empty()) << c.attrs;
    }
    startWith(QStringLiteral(R"(Use_Track2="1")"));
    // The room field has five digits, so 123456 is sent as 23456. Without a KeyCoder the encoder
    // is 00.
    EXPECT_EQ(send(QStringLiteral(R"(<KeyRequest RoomNum="123456" KeyType="N"/>)")),
              QStringList{QStringLiteral("031000012345600112010000000000#")});
    // A value outside the choices (the declaration would have replaced it)
    // sends transmission type 3 without a track 2.
    WriteConf(typePath(), QStringLiteral("Use_Track2"), false, QStringLiteral("4"));
    // There was no restart after the option changed, so the driver reads Use_Track2 at each
    // request.
    EXPECT_EQ(send(request(QStringLiteral(R"(KeyType="D")"))),
              QStringList{QStringLiteral("031020630010100112010000000000#")});
}

TEST_F(TlxTest, AMissingOptionFailsTheRequestAndAModeThatIsNoNumberFailsInit)
{
    startWith();
    // Deleted after the start, because the option is looked up only when a request is sent. The
    // failure therefore comes from Send and not from Init.
    DeleteConf(typePath(), QStringLiteral("Use_Track2"));
    qint32 result = 0;
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyType="N")")), &result).isEmpty());
    EXPECT_EQ(result & 0x40, 0x40);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseTLXClass/Send/")));

    WriteConf(typePath(), QStringLiteral("TLX_DuplicateKeys_Option"), false, QStringLiteral("many"));
    // Clears the error of the failed request, so that the count below covers Init alone.
    sink.clear();
    // Init is run a second time on the same driver, as it is the step that reads the
    // duplicate-keys option and rejects text that is no number.
    EXPECT_FALSE(driver->Init(col));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].msgBox, 50);
}

TEST_F(TlxTest, ALinkStartReportsAliveWithoutRequestTypeOrKeptRecord)
{
    startWith();
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    // One description, one schema and LinkAlive, so index 2 below is the last message.
    ASSERT_EQ(sink.received.size(), 3) << "description, the one schema, LinkAlive";
    EXPECT_FALSE(sink.received[0].contains(QStringLiteral("RequestType")));
    EXPECT_TRUE(sink.received[2].startsWith(QStringLiteral("<LinkAlive")));
    // Nothing from the encoder is looked at.
    EXPECT_TRUE(receive(QStringLiteral("anything")).isEmpty());
    // The record leaves no trace on the monitor either.
    EXPECT_TRUE(sink.mon.empty());
}

} // namespace
