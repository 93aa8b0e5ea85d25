// The IFX guest-fax driver on the rig: the room records with their wait for
// "AK" and one repetition, the kept record with the link end and the link
// start it holds, the charges to postings with their duplicate check, and
// the refusal of a resynchronisation request, on the virtual clock.
#include "drivers/common/DriverRig.h"

#include "core/EventLoop.h"
#include "core/Timer.h"
#include "drivers/messaging/MessagingDrivers.h"
#include "drivers/messaging/ParseIFXClass.h"
#include "layers/KeptLinkRecords.h"
#include "layers/SendResult.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include "core/QorErrorModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

const QString STX = QString(QChar(0x02));
// Five digits count the characters after them: 00002 for AK, and 00026 for the fax charge below,
// made of FC, room 00105, R, minutes 0000001, amount 0000600 and number 0006. The leading STX
// stands outside the count.
const QString Ak = STX + QStringLiteral("00002AK");
// The fax charge of room 105, call type R, 1 minute, amount 600, number 6.
const QString FaxCharge = STX + QStringLiteral("00026FC00105R000000100006000006");

QString MeterCharge(const char *sequence)
{
    // The text is filled with blanks to 20 places so that the amount and the number after it keep
    // their positions; the sequence has to be four characters long.
    return STX + QStringLiteral("00045MC00201L00030") + QStringLiteral("Call to 0049301234").leftJustified(20)
           + QStringLiteral("0001250") + QString::fromLatin1(sequence);
}

// The fax system stays silent unless at() or sendAnswered() arranges an AK beforehand, because
// send() comes back only after the reply or the last time-out of a waiting record.
class IfxTest : public DriverRig
{
protected:
    void SetUp() override
    {
        start(QStringLiteral("IFX"), RegisterMessagingDrivers);
        // A driver of another type gives null here, and the failed ASSERT then keeps the test body
        // from running.
        ifx = dynamic_cast<ParseIFXClass *>(driver.get());
        ASSERT_TRUE(ifx);
    }
    void at(int ms, std::function<void()> fn)
    {
        auto timer = EventLoop::current().createTimer();
        Timer *raw = timer.get();
        raw->setTickHandler([raw, fn] {
            // Disabled first, so that fn runs one time even if it keeps the loop busy for longer
            // than the interval.
            raw->setEnabled(false);
            fn();
        });
        raw->setInterval(ms);
        raw->setEnabled(true);
        timers.push_back(std::move(timer));
    }
    // Sends the action with the fax system's "AK" coming 300 ms later.
    QStringList sendAnswered(const QString &xml, qint32 *result = nullptr)
    {
        at(300, [this] { driver->Received(Ak); });
        const QStringList sent = send(xml, result);
        // An action that sends nothing returns before the AK is due at 300 ms. Running the loop
        // 400 ms further lets that AK arrive now, where no record waits for it, instead of
        // answering the record of the next call.
        loop.advance(400);
        return sent;
    }
    void setReInit(const char *value)
    {
        WriteConf(QStringLiteral("./QOR5/QOR1/PARSE"), QStringLiteral("ReInit_On_LnkErr"), false,
                  QString::fromLatin1(value));
        // Without this the driver would go on with the setting it took up before.
        reinit();
    }

    ParseIFXClass *ifx = nullptr;
    // Owns the timers of at(), whose handlers use a raw pointer to them.
    std::vector<std::unique_ptr<Timer>> timers;
};

TEST_F(IfxTest, RoomChangesBecomeCheckInAndCheckOutRecords)
{
    struct Case
    {
        const char *action;
        const char *record; // nullptr: nothing is sent
    };
    // The room is cut to its last five places, 1234567 to 34567, or filled with zeros on the left.
    // A shared room sends no check-out unless SwapFlag is "Y". ClassofService 0 goes out as a
    // check-in and 2 as a check-out, while a starred or empty value sends nothing. A PostAnswer
    // with "OK" becomes the AK for a charge, and DataThrough passes its Cryptogram on unchanged.
    const Case cases[] = {
        {R"(<GuestIn RoomNum="105"/>)", "00007CI00105"},
        {R"(<GuestIn RoomNum="1234567"/>)", "00007CI34567"},
        {R"(<GuestOut RoomNum="105" GuestShareflag="Y"/>)", nullptr},
        {R"(<GuestOut RoomNum="105" GuestShareflag="Y" SwapFlag="Y"/>)", "00007CO00105"},
        {R"(<GuestOut RoomNum="105"/>)", "00007CO00105"},
        {R"(<RoomEquipment RoomNum="105" ClassofService="0"/>)", "00007CI00105"},
        {R"(<RoomEquipment RoomNum="105" ClassofService="2"/>)", "00007CO00105"},
        {R"(<RoomEquipment RoomNum="105" ClassofService="*0"/>)", nullptr},
        {R"(<RoomEquipment RoomNum="105" ClassofService=""/>)", nullptr},
        {R"(<PostAnswer RoomNum="105" AnswerStat="OK"/>)", "00002AK"},
        {R"(<PostAnswer RoomNum="105" AnswerStat="NG"/>)", nullptr},
        {R"(<DataThrough Cryptogram="00009XX1234"/>)", "00009XX1234"},
    };
    for (const Case &c : cases) {
        qint32 result = 0;
        const QStringList expected = c.record ? QStringList{QString::fromLatin1(c.record)} : QStringList();
        EXPECT_EQ(sendAnswered(OutDoc(c.action), &result), expected) << c.action;
        EXPECT_FALSE(HasParseRecFlag(result)) << c.action;
        // The next case relies on this too: its record must not meet one that is still waiting.
        EXPECT_EQ(ifx->sendState(), ParseIFXClass::Idle) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
}

TEST_F(IfxTest, AnUnansweredRecordGoesTwiceThenIsKeptAndEndsTheLink)
{
    host.linkState = LinkAlive;
    qint32 result = 0;
    const qint64 begin = loop.monotonicMs();
    const QString doc = OutDoc(R"(<GuestIn RoomNum="105"/>)");
    const QStringList sent = send(doc, &result);
    EXPECT_EQ(sent, QStringList({"00007CI00105", "00007CI00105"}));
    // Two sendings with a full wait of 20 s after each, so 40 s pass before the call gives up.
    EXPECT_GE(loop.monotonicMs() - begin, 2 * 20000);
    EXPECT_TRUE(HasParseRecFlag(result));
    EXPECT_TRUE(HasLinkParseRec(QStringLiteral("QOR1")));
    EXPECT_EQ(RootNames(sink.received), QStringList({"LinkEnd"}));
    EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Timeout - State: Waiting -> Closing")));
    EXPECT_EQ(ifx->sendState(), ParseIFXClass::Idle);

    // Given up with "N": nothing is kept and the link stays up.
    ClearLinkParseRec(QStringLiteral("QOR1"));
    // The record of the first half is removed before this, since it would otherwise hide whether
    // "N" keeps anything.
    setReInit("N");
    host.linkState = LinkAlive;
    result = 0;
    EXPECT_EQ(send(doc, &result).size(), 2);
    EXPECT_TRUE(HasParseRecFlag(result));
    EXPECT_FALSE(HasLinkParseRec(QStringLiteral("QOR1")));
    EXPECT_TRUE(sink.received.empty());
}

TEST_F(IfxTest, AnAkOnTheRepetitionEndsTheCycle)
{
    // 25 s lies between the repetition at 20 s and the end of the second wait at 40 s, so the AK
    // meets the second sending.
    at(25000, [this] { driver->Received(Ak); });
    qint32 result = 0;
    EXPECT_EQ(send(OutDoc(R"(<GuestOut RoomNum="7"/>)"), &result).size(), 2);
    EXPECT_FALSE(HasParseRecFlag(result));
    EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Recvd 'AK' record - State: Waiting -> Closed")));
}

TEST_F(IfxTest, TheLinkStartSendsTheKeptRecordFirstAndWaitsForIt)
{
    SaveLinkParseRec(QStringLiteral("QOR1"), OutDoc(R"(<GuestIn RoomNum="105"/>)"));
    ASSERT_TRUE(HasLinkParseRec(QStringLiteral("QOR1")));
    host.linkState = LinkStartReq;
    // Unanswered twice (40 s), then answered on the next round.
    at(45000, [this] { driver->Received(Ak); });
    // The sendings fall at 0, 20 and 40 s; the AK at 45 s answers the third, which opens the
    // second offer. No setting is written here, so offering again after a failure is what the
    // driver does by default.
    const QStringList sent = send(QStringLiteral("<LinkStart/>"));
    EXPECT_EQ(sent, QStringList({"00007CI00105", "00007CI00105", "00007CI00105"}));
    ASSERT_FALSE(sink.received.isEmpty());
    EXPECT_EQ(RootNames(sink.received).last(), QStringLiteral("LinkAlive"));
    EXPECT_EQ(RootNames(sink.received).filter(QStringLiteral("LinkEnd")).size(), 0)
        << "a failed repetition while starting ends nothing";
    EXPECT_FALSE(HasLinkParseRec(QStringLiteral("QOR1")));
    EXPECT_EQ(sink.received.size(), 1 + 5 + 2 + 1) << "description, schemas, LinkAlive";
}

TEST_F(IfxTest, WithAnotherSettingTheKeptRecordIsOfferedOnceOrDropped)
{
    // "X" offers the record one time, which without an AK means two sendings, and then drops it;
    // "N" drops it unsent. The link comes alive either way, whereas the default holds the start
    // back until the AK arrives.
    for (const char *setting : {"X", "N"}) {
        setReInit(setting);
        SaveLinkParseRec(QStringLiteral("QOR1"), OutDoc(R"(<GuestIn RoomNum="105"/>)"));
        host.linkState = LinkStartReq;
        const QStringList sent = send(QStringLiteral("<LinkStart/>"));
        EXPECT_EQ(sent.size(), QString::fromLatin1(setting) == QLatin1String("X") ? 2 : 0) << setting;
        EXPECT_EQ(RootNames(sink.received).last(), QStringLiteral("LinkAlive")) << setting;
        EXPECT_FALSE(HasLinkParseRec(QStringLiteral("QOR1"))) << setting;
    }
}

TEST_F(IfxTest, ChargesBecomePostingsOnceEach)
{
    // The fax minutes are turned into hours, minutes and seconds, so 1 becomes 000100, whereas the
    // 00030 of a meter charge is passed on as 30. The amount and the number lose their leading
    // zeros. The record has no date or time of its own; the driver's side adds them.
    EXPECT_EQ(
        receive(FaxCharge),
        QStringList({ActionText(R"(<PostSimple RoomNum="105" PostCalltype="R" Duration="000100" TotalAmount="600" )"
                                R"(ClearText="6" PostType="C" Date="260105" Time="120000"/>)")}));
    // The same number again is acknowledged, not posted.
    EXPECT_TRUE(receive(FaxCharge).isEmpty());
    EXPECT_EQ(queued(), QStringList({"00002AK"}));
    EXPECT_TRUE(sink.hasMon(
        MonMessLvl2,
        QStringLiteral("Warning: received charge record with same sequence number, record will be ignored")));
    // A meter charge with the fax charge's number counts as its repetition.
    host.queued.clear();
    EXPECT_TRUE(receive(MeterCharge("0006")).isEmpty());
    EXPECT_EQ(queued(), QStringList({"00002AK"}));
    // 0007 differs from the last number, and that is enough for a posting. Room, amount and text
    // play no part in the comparison, as the meter charge with 0006 showed.
    EXPECT_EQ(receive(MeterCharge("0007")),
              QStringList({ActionText(R"(<PostSimple RoomNum="201" PostCalltype="L" Duration="30" )"
                                      R"(ClearText="Call to 0049301234" TotalAmount="1250" PostType="C" )"
                                      R"(Date="260105" Time="120000"/>)")}));
    // Two numbers that are none read alike: the second is a repetition.
    EXPECT_EQ(receive(MeterCharge("00x1")).size(), 1);
    EXPECT_TRUE(receive(MeterCharge("00x2")).isEmpty());
    // After Init the first charge is never a repetition.
    reinit();
    // The record swallowed a moment ago is posted now, because Init has forgotten the last number.
    EXPECT_EQ(receive(MeterCharge("00x2")).size(), 1);
    EXPECT_TRUE(sink.errors.empty());
}

// A fax charge's duration is its minutes times 60 in 32 bits; numeric text
// with an exponent is a number, so seven characters can hold minutes whose
// seconds do not fit: the overflow error of the record and no posting. Its
// number stays the last one, as for any record that fails.
TEST_F(IfxTest, FaxMinutesWhoseSecondsDoNotFitThirtyTwoBitsAreAnOverflow)
{
    // The minutes have to be given in seven characters, otherwise the amount and the number behind
    // them would shift out of their places.
    const auto fax = [](const char *minutes, const char *sequence) {
        return STX + QStringLiteral("00026FC00105R") + QLatin1String(minutes) + QStringLiteral("0000600")
               + QLatin1String(sequence);
    };
    // The limit is 2147483647 s, so 35791394 minutes still fit. 35790000 minutes make 2147400000 s
    // and are posted; 35800000 make 2148000000 s and fail. The first case shows the format:
    // 214748340 s are 59652 hours and 19 minutes, which leaves 521900.
    const struct
    {
        const char *minutes;
        const char *sequence;
        const char *duration; // nullptr: the overflow error
    } cases[] = {
        {"3579139", "0001", "521900"}, // 214748340 s: hour 59652, its last two digits
        {"3.579e7", "0002", "000000"}, // 2147400000 s: hour 596500
        {"03.58e7", "0003", nullptr},
        {"00004e7", "0004", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.minutes);
        sink.errors.clear();
        // The cases carry different numbers, since a repeated one would be taken for a repetition
        // and its minutes would prove nothing.
        const QStringList raised = receive(fax(c.minutes, c.sequence));
        if (c.duration) {
            EXPECT_EQ(raised, QStringList({ActionText(QStringLiteral(R"(<PostSimple RoomNum="105" PostCalltype="R" Duration="%1" TotalAmount="600" )"
                                                                     R"(ClearText="%2" PostType="C" Date="260105" Time="120000"/>)")
                                                          .arg(QLatin1String(c.duration),
                                                               QString::number(QString::fromLatin1(c.sequence).toInt()))
                                                          .toUtf8()
                                                          .constData())}));
            EXPECT_TRUE(sink.errors.empty());
        } else {
            EXPECT_TRUE(raised.isEmpty());
            ASSERT_EQ(sink.errors.size(), 1u);
            EXPECT_EQ(sink.errors[0].number, qint32(System_Overflow));
            EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseIFXClass/Received/")))
                << sink.errors[0].source.toStdString();
        }
    }
    // The failed record's number is the last one: its repetition is
    // acknowledged, not posted.
    host.queued.clear();
    // One minute is a valid duration, so the number 0004 alone accounts for the missing posting.
    EXPECT_TRUE(receive(fax("0000001", "0004")).isEmpty());
    EXPECT_EQ(queued(), QStringList({"00002AK"}));
}

TEST_F(IfxTest, ShortRecordsAreShownAndDropped)
{
    // The 32 characters of a whole record are the STX, five length digits and the 26 they count. A
    // charge this short gets no AK either.
    EXPECT_TRUE(receive(FaxCharge.left(20)).isEmpty());
    EXPECT_TRUE(host.queued.empty());
    ASSERT_FALSE(sink.mon.empty());
    EXPECT_TRUE(sink.mon.back().value.toString().startsWith(QStringLiteral("Charge record too short (20 of 32")));
    // A request too short for its field is dropped without the refusal that a complete one gets.
    EXPECT_TRUE(receive(STX + QStringLiteral("00003FR1")).isEmpty());
    EXPECT_TRUE(host.queued.empty());
    EXPECT_TRUE(receive(STX + QStringLiteral("00005XX12345")).isEmpty());
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(IfxTest, AResynchronisationRequestIsRefused)
{
    EXPECT_TRUE(receive(STX + QStringLiteral("00007FR00149")).isEmpty());
    // The 00149 of the request is widened to seven places, 0000149. FO, these seven and the 35
    // characters of text add up to the 44 in front; with the five length digits themselves that
    // makes the 49 checked below.
    EXPECT_EQ(queued(), QStringList({"00044FO0000149ERROR : functionality not supported"}));
    EXPECT_EQ(ParseIFXClass::RefusalRecord(QStringLiteral("149")).size(), 5 + 44);
}

TEST_F(IfxTest, ACommandTimeOutThatIsNoWholeNumberFrom1To32767FailsInit)
{
    for (const char *value : {"0", "40000", "abc"}) {
        setOption(QStringLiteral("_CommandTimeout"), QString::fromLatin1(value));
        // Cleared for each value, so that the first error below belongs to the Init just made.
        sink.clear();
        EXPECT_FALSE(driver->Init(col)) << value;
        ASSERT_FALSE(sink.errors.empty()) << value;
        EXPECT_EQ(sink.errors[0].msgBox, 50) << value;
    }
    setOption(QStringLiteral("_CommandTimeout"), QStringLiteral("500"));
    reinit();
    const qint64 begin = loop.monotonicMs();
    EXPECT_EQ(send(OutDoc(R"(<GuestIn RoomNum="1"/>)")).size(), 2);
    // Two waits of 500 ms make about 1 s, against 40 s by default, which shows that the option
    // counts milliseconds and has taken effect.
    EXPECT_LT(loop.monotonicMs() - begin, 1500);
}

} // namespace
