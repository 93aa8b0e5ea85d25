// The NM9 door-lock driver on the rig: key requests to the M9 and M10 key
// records, the encoder's results to key answers, cancels at the encoder for
// cancelled and unanswered requests, and two encoders with one busy.
#include "drivers/doorlock/DoorLockRig.h"

#include "drivers/doorlock/DoorLockDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Joins the records so that one comparison checks their number, order and content together: a
// single record comes out as it stands, none gives an empty text, and a surplus one shows up
// behind a " | ".
std::string Lines(const QStringList &lines)
{
    return lines.join(QStringLiteral(" | ")).toStdString();
}

class Nm9Test : public DoorLockRig
{
protected:
    void SetUp() override { begin(QStringLiteral("NM9")); }
    void begin(const QString &type, const QString &options = QString())
    {
        // The leading space keeps SingleThread apart from the last of the caller's options.
        start(type, RegisterDoorLockDrivers, options + QStringLiteral(R"( SingleThread="N")"));
    }
    static QString request(const QString &attrs)
    {
        // The text ends in a space with the element still open, so attrs must be whole attributes.
        // It must not name WSNum, PathId or RoomNum again, because XML forbids the same attribute
        // twice in one element.
        return QStringLiteral(R"(<KeyRequest xmlns="x-schema:KeyRequestSchema_O" WSNum="7" PathId="1" RoomNum="215" )")
               + attrs + QStringLiteral("/>");
    }
    static QString cancel(const char *coder)
    {
        return QStringLiteral(R"(<CancelRequest WSNum="7" PathId="1" KeyCoder="%1"/>)").arg(QLatin1String(coder));
    }
};

const char *const FullRequest
    = R"(KeyCoder="3" KeyType="N" GuestArrival="250101" DefRef2="1400" GuestDeparture="250103" DepartureTime="1100" KeyOptions="YNY" Track2="12345")";

TEST_F(Nm9Test, AKeyRequestBecomesTheKeyRecordOfTheVariant)
{
    QStringList sent = send(request(QLatin1String(FullRequest)));
    // The parts add up to the offsets used further down: the head is 36 characters, 48 zeros lead
    // to 84, nine option flags to 93, "01" to 95, the track filled with zeros to 37 characters to
    // 132, and ten zeros to 142. Key type N gives the 1 after encoder 03.
    const QString m9 = QStringLiteral("CIC031GU2501011400250103110000000215") + QString(48, u'0')
                       + QStringLiteral("YNYNNNNNN01") + QStringLiteral("12345") + QString(32, u'0')
                       + QString(10, u'0');
    EXPECT_EQ(Lines(sent), m9.toStdString());
    EXPECT_EQ(m9.size(), 142);

    begin(QStringLiteral("NM1"));
    sent = send(request(QLatin1String(FullRequest)));
    // The head differs only in its first letter. Then 72 zeros lead to 108, 40 flags to 148, "01"
    // to 150, 37 track characters to 187 and ten zeros to 197; YNY is filled with 37 N here
    // instead of six.
    const QString m10 = QStringLiteral("DIC031GU2501011400250103110000000215") + QString(72, u'0')
                        + QStringLiteral("YNY") + QString(37, u'N') + QStringLiteral("01") + QStringLiteral("12345")
                        + QString(32, u'0') + QString(10, u'0');
    EXPECT_EQ(Lines(sent), m10.toStdString());
    EXPECT_EQ(m10.size(), 197);

    // An open key: 24:00 and no track; a missing key coder is encoder 00;
    // without options none is set.
    begin(QStringLiteral("NM9"));
    sent = send(request(QStringLiteral(R"(KeyType="O" Track2="12345")")));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].left(28), QStringLiteral("CIC001OS26010512002601052400"));
    EXPECT_EQ(sent[0].mid(84, 9), QString(9, u'N'));
    // The track field starts at offset 95 and stays all zeros although the request carried Track2.
    EXPECT_EQ(sent[0].mid(95, 37), QString(37, u'0'));
    sent = send(request(QStringLiteral(R"(KeyCoder="4" KeyType="D")")));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].left(28), QStringLiteral("CIC043GU26010512002601051200")) << "CO_Time_Default 12 is 1200";

    // An unknown key type is refused by the driver itself: no record goes to the encoder, and the
    // answer UR is there at once.
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="5" KeyType="X")"))).isEmpty());
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_EQ(ActionText(sink.received[0]),
              QStringLiteral(R"(<KeyAnswer AnswerStat="UR" KeyCoder="5" PathId="1" RoomNum="215" WSNum="7"/>)"));
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Unsupported Key Type, command cancelled")));
}

// A record is three letters, a two-digit encoder and one status digit, so RIC032 is status 2 from
// encoder 03. An empty text means that the answer must have no ClearText attribute at all.
struct ResultCase
{
    const char *record;
    const char *status;
    const char *text;
};

TEST_F(Nm9Test, TheEncodersResults)
{
    const ResultCase cases[] = {
        {"RIC030", "OK", ""},
        {"PIC031", "RY", "Error during key creation: Card write failed"},
        {"RIC032", "RY", "Error during key creation: Card jam"},
        {"RIC033", "RY", "Error during key creation: Encoder timeout"},
        {"RIC039", "RY", "Error during key creation: unspecified error"},
    };
    for (const ResultCase &c : cases) {
        // A result uses up the waiting request, so each pass needs a new one. That it is sent at
        // once also shows that the result before it, good or bad, freed encoder 3.
        ASSERT_EQ(send(request(QStringLiteral(R"(KeyCoder="3" KeyType="N")"))).size(), 1);
        const QString text = *c.text ? QStringLiteral(R"( ClearText="%1")").arg(QLatin1String(c.text)) : QString();
        EXPECT_EQ(Lines(receive(QLatin1String(c.record))),
                  QStringLiteral(R"(<KeyAnswer AnswerStat="%1"%2 KeyCoder="3" PathId="1" RoomNum="215" WSNum="7"/>)")
                      .arg(QLatin1String(c.status), text)
                      .toStdString())
            << c.record;
    }
    EXPECT_TRUE(receive(QStringLiteral("RIC0")).isEmpty());
    // The last pass already answered encoder 3, so this well-formed result has no request to
    // belong to. Encoder 77 below has never had one, which gives "undefined" instead of "unused".
    EXPECT_TRUE(receive(QStringLiteral("RIC030")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: Received record for unused encoder")));
    EXPECT_TRUE(receive(QStringLiteral("RIC770")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: Received record for undefined encoder")));
    // Makes encoder 3 wait again, so that the wrong record type and the unknown status 7 have a
    // request they could finish by mistake.
    send(request(QStringLiteral(R"(KeyCoder="3" KeyType="N")")));
    EXPECT_TRUE(receive(QStringLiteral("XXC030")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: Received unexpected record type")));
    EXPECT_TRUE(receive(QStringLiteral("RIC037")).isEmpty()) << "an unknown status answers nothing";
    EXPECT_EQ(receive(QStringLiteral("RIC030")).size(), 1) << "the request still waits";
}

TEST_F(Nm9Test, AnUnansweredRequestIsCancelledAtTheEncoder)
{
    // The encoder time-out runs once the link has started.
    startLink();
    ASSERT_EQ(send(request(QStringLiteral(R"(KeyCoder="3" KeyType="N")"))).size(), 1);
    // Encoder 3 is busy, so the D request is held in the driver. It is the record that leaves
    // after the confirmation, known by the 3 behind the encoder number.
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="3" KeyType="D")"))).isEmpty());
    loop.advance(30100);
    // The time-out puts its cancel in the host's send queue, so it is looked for in queued() and
    // not among the sent records.
    EXPECT_EQ(queued(), QStringList{QStringLiteral("CCL03")});
    EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Write to send queue: CCL03")));
    EXPECT_TRUE(sink.sent.isEmpty()) << "the encoder waits for the cancel to be confirmed";
    EXPECT_TRUE(receive(QStringLiteral("RIC030")).isEmpty()) << "a late result is not answered";
    EXPECT_TRUE(receive(QStringLiteral("RCL03")).isEmpty());
    loop.advance(5);
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_TRUE(sink.sent[0].startsWith(QStringLiteral("CIC033GU")));

    // Unconfirmed, the encoder is free five seconds after the cancel.
    host.queued.clear();
    sink.clear();
    // The D request is now the unanswered one. Its 30 seconds may run out between two checks, so
    // up to one more second passes before the cancel; 31.1 seconds cover both.
    loop.advance(31100); // checked each second
    EXPECT_EQ(queued(), QStringList{QStringLiteral("CCL03")});
    ASSERT_EQ(send(request(QStringLiteral(R"(KeyCoder="3" KeyType="N")"))).size(), 0);
    loop.advance(5100);
    EXPECT_EQ(sink.sent.size(), 1);
}

TEST_F(Nm9Test, ACancelStopsTheCardAtTheEncoderOnce)
{
    ASSERT_EQ(send(request(QStringLiteral(R"(KeyCoder="3" KeyType="N")"))).size(), 1);
    // A requested cancel is sent directly, unlike the one after a time-out, which goes through the
    // queue. The workstation gets no answer to it.
    EXPECT_EQ(Lines(send(cancel("3"))), "CCL03");
    EXPECT_TRUE(sink.received.isEmpty());
    EXPECT_TRUE(send(cancel("3")).isEmpty()) << "a second cancel sends nothing";
    EXPECT_TRUE(receive(QStringLiteral("RCL03")).isEmpty());
    EXPECT_EQ(send(request(QStringLiteral(R"(KeyCoder="3" KeyType="N")"))).size(), 1) << "free again";
    send(cancel("9"));
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Error determining KeyEncoder-Index")));
    // A finished record goes through unchanged.
    EXPECT_EQ(Lines(send(QStringLiteral(R"(<DataThrough Cryptogram="CCL07"/>)"))), "CCL07");
    EXPECT_TRUE(send(QStringLiteral(R"(<DataThrough Cryptogram=""/>)")).isEmpty());
}

TEST_F(Nm9Test, TwoEncodersInParallelWithOneBusy)
{
    ASSERT_EQ(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N")"))).size(), 1);
    // "01" and "1" name the same encoder, so this request has to wait while encoder 2 still takes
    // one.
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="01" KeyType="D")"))).isEmpty());
    EXPECT_EQ(send(request(QStringLiteral(R"(KeyCoder="2" KeyType="N")"))).size(), 1);
    EXPECT_EQ(receive(QStringLiteral("RIC020")).size(), 1);
    // The result of encoder 2 must not release the request held for encoder 1; only encoder 1's
    // own result does that.
    EXPECT_TRUE(sink.sent.isEmpty());
    EXPECT_EQ(receive(QStringLiteral("RIC010")).size(), 1);
    loop.advance(5);
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_TRUE(sink.sent[0].startsWith(QStringLiteral("CIC013GU")));
    send(QStringLiteral(R"(<LinkPmsConf DefRef1="45"/>)"));
    // The D request released above is still unanswered, so the link confirmation must not have
    // freed encoder 1.
    EXPECT_TRUE(send(request(QStringLiteral(R"(KeyCoder="1" KeyType="N")"))).isEmpty());
}

// KeyOptions is optional and the type node declares no default for it (a
// departure: the card then gets no option instead of the request failing on
// an item the site was never offered); a default the site added is taken.
TEST_F(Nm9Test, WithoutKeyOptionsTheCardTakesTheAddedDefaultOrNoOption)
{
    // The option flags stand at positions 85 to 93 of the record.
    QStringList sent = send(request(QStringLiteral(R"(KeyCoder="3" KeyType="N")")));
    ASSERT_EQ(sent.size(), 1) << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
    EXPECT_EQ(sent[0].mid(84, 9), QStringLiteral("NNNNNNNNN"));
    EXPECT_TRUE(sink.errors.empty());

    setOption(QStringLiteral("_KeyOptions_Default"), QStringLiteral("YxY"));
    // A different encoder for each request, since the earlier ones are never answered and would
    // hold the next request back. The x in the added default counts as N, and the flags are filled
    // up to nine.
    sent = send(request(QStringLiteral(R"(KeyCoder="4" KeyType="N")")));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].mid(84, 9), QStringLiteral("YNYNNNNNN"));
    sent = send(request(QStringLiteral(R"(KeyCoder="5" KeyType="N" KeyOptions="NY")")));
    ASSERT_EQ(sent.size(), 1);
    // KeyOptions in the request replaces the default as a whole: the third flag is N, not the Y
    // that stands third in the default.
    EXPECT_EQ(sent[0].mid(84, 9), QStringLiteral("NYNNNNNNN"));
}

} // namespace
