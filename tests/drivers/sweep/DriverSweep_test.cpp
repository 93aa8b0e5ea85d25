// A sweep of edge numbers through every device driver, as the program
// creates it, on its default options (a few again under an option by which
// they work out more of a request), with its link started and alive:
// each digit run of its sample device records replaced by numbers at the
// edges of 32 and 64 bits (and the ones a factor of seconds, minutes or
// milliseconds takes past 32 bits, and the ends of the currency), each
// attribute of its outgoing actions and the PMS's DefRef1 set to numbers
// that do not fit or are no whole numbers, one at a time, both with the
// other attributes as its samples leave them and with them holding ordinary
// values, and the clock stepped past its time-outs. What a driver makes of
// them is its own (an error raised, a field refused); the sweep holds that
// nothing it computes is undefined, which the sanitizer build turns into a
// failed test, and that the link goes on.
#include "drivers/common/DriverRig.h"
#include "drivers/common/EveryDeviceDriver.h"
#include "drivers/sweep/SweepInput.h"

#include "core/RecordFields.h"
#include "core/VirtualEventLoop.h"

#include "layers/KeptLinkRecords.h"
#include "layers/SimUserInput.h"
#include "monitor/LinkStateNames.h"
#include "xml/XmlDocClass.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QRegularExpression>

#include <limits>

using namespace qor;
using namespace qortest;

namespace {

// The classes of the device side's catalogue that the sweep leaves out:
// none of them is a device's driver.
const QHash<QString, QString> LinkClasses = {
    {"ParseKOVA", "the Kova record link to another program; the fuzz stage drives it on both sides (KovaLink, "
                  "KovaRecord) under the address and undefined-behaviour sanitizers"},
    {"ParseXML", "the XML link to another program; the fuzz stage drives it on both sides (XmlLink) under the "
                 "same sanitizers"},
    {"ParseSIM", "the simulated partner: it makes up its partner's records from its own schemas' sample values, "
                 "so no record of a device reaches it"},
};

// The drivers whose record-entry form offers no record for any action, in
// the words of their descriptions: nothing of theirs goes through the
// receive path here.
const QHash<QString, QString> WithoutSamples = {
    {"ParseA24", "the form opens with an empty text"},
    {"ParseA26", "its table gives no sample device record"},
    {"ParseSSE", "an empty text box for every schema"},
    {"ParseNRA", "the driver has no sample device records"},
    {"ParseSRS", "its in cache holds only DataResync and it has no sample record"},
    {"ParseS25", "the simulation hooks are A24's: an empty text"},
    {"ParseTLX", "the input document holds no schema"},
    {"ParseSRP", "the record-entry box always starts empty"},
    {"ParseZVT", "the driver has no sample terminal records"},
    {"ParseTP2", "its samples are lines of the charge port, which its default port selection does not read"},
};

// The device's answers that bring up a driver whose link start waits for
// the device: the records it sends once the link start's records went out
// (those the driver put into the controller's send road handed back to it
// first, as the controller does), each after the loop has turned.
const QHash<QString, QStringList> &DeviceAnswers()
{
    static const QHash<QString, QStringList> answers = {
        // The switch's link-maintenance record, function 0.
        {"ParseATD", {PackDigits(QStringLiteral("70707A3FFF"), 0)}},
        {"ParseAOM", {QStringLiteral("@FFFF")}},
        // The system's status "2" answering the status enquiry.
        {"ParseATV", {PackDigits(QStringLiteral("6020"), 1)}},
        // The server's acknowledgement of the activation, with the
        // application set.
        {"ParseCAX",
         {QStringLiteral("<cpos:message xmlns:cpos=\"x\"><cpos:posactack><cpos:SetAID><cpos:AppData>"
                         "A0000000041010 Master</cpos:AppData></cpos:SetAID></cpos:posactack></cpos:message>")}},
        // The switch's answer to the link start (record type 70).
        {"ParseCBX", {PackDigits(QStringLiteral("700\x0f\x0f\x0f"), 0)}},
        {"ParseCC9", {QStringLiteral("3007|!A|")}},
        {"ParseCCC", {QStringLiteral("3007CCCS27N")}},
        // The switch's start record acknowledging the link start.
        {"ParseDIS", {QStringLiteral("0031703009000")}},
        // The lock system's link numbers answering the init record.
        {"ParseSLK", {QStringLiteral("550203")}},
        // The acknowledgement of the synchronisation record 99.
        {"ParseSOP", {QStringLiteral("\x06")}},
        // The lock server's answer to the login: status of four NULs.
        {"ParseVCT",
         {QString(10, u'H') + QChar(1) + QString(7, QChar(0)) + QString(20, QChar(0))
          + (QStringLiteral("Z/M Qor 5") + QString(20, QChar(0))).left(20) + QString(4, QChar(0))}},
        {"ParseXML_Dls", {QStringLiteral("<LinkDescription InterfaceFamily=\"DL\"/>")}},
        {"ParseXML_Pos", {QStringLiteral("<LinkDescription InterfaceFamily=\"PO\"/>")}},
    };
    return answers;
}

// The devices that answer every record written to them with a prompt, a
// turn of the loop later: the driver waits for it inside its Send.
const QHash<QString, QString> Prompts = {
    {"ParseA26", ">"},
};

// The drivers whose link comes alive when their watch on the device's
// login prompt runs out, the device never prompting: how long that takes.
// (On the default options no password is set that a prompt could be
// answered with.)
const QHash<QString, int> LoginWatchMs = {
    {"ParseNK1", 30000},
};

// The drivers whose link start waits for the device and that no answer of
// the device on their default options brings up.
const QHash<QString, QString> WaitingForTheDevice = {
    {"ParseZVT", "the default options hold the terminal password's placeholder, so the registration that the "
                 "terminal answers is not sent"},
};

// The drivers that drop a device's record repeating the sequence number of
// the record before: where the number stands in their sample records (from,
// characters). Each record the sweep makes gets the next number there.
const QHash<QString, std::pair<qsizetype, qsizetype>> SequenceFields = {
    {"ParseIFX", {28, 4}},
    {"ParseSAB", {1, 1}},
    {"ParseSQ3", {1, 1}},
};

// Device records that a driver reads but that its form does not offer (its
// schema's sample shows another record), swept as its samples are.
const QHash<QString, QList<std::pair<QString, QString>>> &FurtherRecords()
{
    static const QHash<QString, QList<std::pair<QString, QString>>> records = {
        // A new locator with its validity in minutes.
        {"ParseVXCPOS",
         {{QStringLiteral("LocatorOnSchema_I"),
           QStringLiteral("000000001POS TERMINAL 1  \x02\x1c" "12 FO_MV_GST_NEW_LOCATOR\x1cG42\x1c" "30\x1c"
                          "2\x1c" "At the pool\x1c until noon")}}},
    };
    return records;
}

// The drivers whose device records are packed digits, two to a byte: the
// mode of their packing on the default options. Their sample records are
// swept in their digits too.
const QHash<QString, qint32> PackedRecords = {
    {"ParseATD", 0},
    {"ParseATV", 1},
    {"ParseCBX", 0},
    {"ParseF96", 0},
};

// The drivers whose every record towards the device waits, inside Send,
// for what only the device gives: their outgoing actions are not swept.
const QHash<QString, QString> SendingOnlyToAnAnsweringDevice = {
    {"ParseNHC", "a record waits for a free channel, which only the device's heartbeat frees"},
};


// The ends of the currency and large negative amounts: a sum or a
// difference of two amounts that starts from them leaves the currency.
const QStringList CurrencyEnds = {"-922337203685477", "-922337203685477.5808", "922337203685477.5807",
                                  "-9e14",            "-1e15",                 "-9e18"};

// Numbers for a digit run of a device record: the run's own width of 9s,
// the edges of 32 bits, 2^32, a number of 20 digits beyond 64 bits, and the
// smallest numbers that a factor of seconds, minutes, hours, days, tenths,
// hundredths or milliseconds takes past 2^31, those that a currency value's
// ten thousandths, with a hundredfold or a thousandfold of it (minor units),
// take past 2^63, and the currency's ends.
QStringList RecordNumbers(qsizetype runLength)
{
    QStringList numbers = {QString(runLength, u'9'), "2147483647", "-2147483648", "2147483648", "4294967296",
                           "18446744073709551616"};
    for (const qint64 factor : {6, 10, 60, 100, 500, 1000, 3600, 86400})
        numbers.append(QString::number((qint64(1) << 31) / factor + 1));
    for (const qint64 factor : {10000, 1000000, 10000000})
        numbers.append(QString::number(std::numeric_limits<qint64>::max() / factor + 1));
    return numbers + CurrencyEnds;
}

// Values for an attribute of an action from the PMS: halves that round to
// even, the edges beyond 32 and 64 bits, floating values beyond every
// integer, no number, a decimal comma, whole numbers written with an
// exponent (numeric text here includes one) beyond 16, 32 and 63 bits,
// amounts whose ten thousandths, hundredfold or thousandfold of those
// (minor units) do not fit 64 bits, and the currency's ends.
const QStringList AttributeValues = QStringList{"0.5",    "2.5", "-2147483648", "2147483648", "9223372036854775808",
                                                "1e10",   "1e300", "-1e300",    "nan",        "1,5",
                                                "4e7",    "2e8", "9e18", "922337203685478", "9223372036855",
                                                "922337203686"}
                                    + CurrencyEnds;

// Ordinary values of the attributes of the PMS's actions, by name, for the
// attributes that the samples leave empty: a request that holds them passes
// a driver's first checks (an amount, a card number, a room), so that an
// edge value of one attribute reaches what the driver works out from it and
// the others (the difference of two amounts). Attributes not named here
// (flags, request types, tracks, commands) stay as the samples leave them.
const QHash<QString, QString> OrdinaryValues = {
    {"RoomNum", "101"},
    {"RoomOldNum", "102"},
    {"GuestNum", "1"},
    {"GuestName", "Alpha"},
    {"GuestFirstname", "Ann"},
    {"GuestFormattedname", "Ann Alpha"},
    {"GuestTitle", "Mr"},
    {"GuestLanguage", "EN"},
    {"GuestVip", "1"},
    {"GuestGroupNum", "G1"},
    {"GuestArrival", "260104"},
    {"GuestDeparture", "260106"},
    {"DepartureTime", "110000"},
    {"GuestShareflag", "N"},
    {"GuestShareflagOld", "N"},
    {"Date", "260105"},
    {"Time", "120000"},
    {"PathId", "1"},
    {"WSNum", "12"},
    {"SequenceNum", "7"},
    {"PostNum", "1"},
    {"UserID", "1"},
    {"AnswerStat", "OK"},
    {"ClearText", "Text"},
    {"MessageId", "1"},
    {"MessageText", "Text"},
    {"ClassofService", "1"},
    {"MessageLightstatus", "1"},
    {"DoNotdisturb", "1"},
    {"Tvright", "1"},
    {"VideoRight", "1"},
    {"KeyCoder", "1"},
    {"KeyCount", "1"},
    {"EquipmentNumber", "5551"},
    {"EquipmentPoolId", "1"},
    {"EquipmentStatus", "1"},
    {"TotalAmount", "150.00"},
    {"SecondAuth", "50.00"},
    {"AuthNum", "A1"},
    {"CreditcardNum", "4111111111111111"},
    {"ExpyDate", "2612"},
    {"CvvNum", "123"},
    {"AudittrialNum", "1"},
    {"BalanceAmount", "100.00"},
    {"CreditLimit", "500.00"},
    {"ItemAmount", "10.00"},
    {"ItemDescription", "Item"},
    {"ItemdisplayFlag", "1"},
    {"DepartmentCode", "1"},
    {"FolioNum", "1"},
    {"CheckNum", "1"},
    {"SalesOutlet", "1"},
};

// Numbers written with an exponent that keep a digit run's width: written
// over each three digits of the run in turn, they take a field of minutes,
// seconds or tenths past 2^31 once it is scaled.
const QStringList ExponentNumbers = {"4e7", "4e8"};

// DefRef1 is a time-out in seconds that drivers turn into milliseconds or
// half seconds: beside the values above, the numbers that such a factor
// takes past 32 bits, on both sides.
QStringList DefRef1Values()
{
    QStringList values = AttributeValues;
    for (const qint64 factor : {6, 10, 60, 100, 500, 1000, 3600, 86400}) {
        const qint64 number = (qint64(1) << 31) / factor + 1;
        values.append(QString::number(number));
        values.append(QString::number(-number));
    }
    return values;
}

// Far enough for every time-out of the drivers (the longest wait for a
// device's answer, a resend, a heartbeat).
constexpr int PastTimeOutsMs = 10 * 60 * 1000;
// How far the clock moves before a device's record comes in.
constexpr int TurnMs = 10;
// How long a device's answer to the link start may take to bring the link
// up (a lock system confirms its link numbers after four seconds).
constexpr int PastAnswerMs = 5000;

// The form of the simulation entries: it keeps what it is offered and sends
// nothing, so that the sweep hands the records on itself.
class OfferedRecords : public SimUserInput
{
public:
    OfferedRecords() : m_previous(install(this)) {}
    ~OfferedRecords() override { install(m_previous); }
    QString EditRecord(const QString &text) override
    {
        offered = text;
        return QString();
    }
    QString offered;

private:
    SimUserInput *m_previous;
};

// What the controller does with the link records a driver raises, as far
// as a driver waits on it: LinkAlive brings the link state to Alive,
// LinkEnd takes it down. Nothing else is kept, so that a long run holds no
// history.
class SweepSink : public ParseMainEvents
{
public:
    explicit SweepSink(FakeDriverHost &host) : m_host(host) {}
    // A device that prompts after every record: its answer comes a turn of
    // the loop later.
    void OnSend(const QString &, qint32 &, const QString &) override
    {
        if (prompt.isEmpty() || !driver)
            return;
        std::unique_ptr<Timer> &timer = m_prompts.emplace_back(EventLoop::current().createTimer());
        Timer *answer = timer.get();
        answer->setInterval(TurnMs);
        answer->setTickHandler([this, answer] {
            answer->setEnabled(false);
            driver->Received(prompt);
        });
        answer->setEnabled(true);
    }
    void OnReceived(XmlDocClass *poXmlIn) override
    {
        const QString root = RootNames({WithoutSchemaRef(poXmlIn->Xml(false, true))}).value(0);
        if (root == QLatin1String("LinkAlive")) {
            alive = true;
            m_host.linkState = LinkAlive;
        } else if (root == QLatin1String("LinkEnd")) {
            alive = false;
            m_host.linkState = LinkEnd;
        }
    }
    void OnError(qint32, const QString &, const QString &, const QString &, qint32) override {}
    void OnMonDisplay(qint32, const Variant &) override {}
    // The prompts already given; called outside the loop's handlers.
    void forgetPrompts()
    {
        std::erase_if(m_prompts, [](const std::unique_ptr<Timer> &timer) { return !timer->isEnabled(); });
    }

    bool alive = false;
    ParseMainClass *driver = nullptr;
    QString prompt;

private:
    FakeDriverHost &m_host;
    std::vector<std::unique_ptr<Timer>> m_prompts;
};

// A swept driver: its class stem, the type code it is created for and the
// items of its type node that differ from their defaults.
struct SweptType
{
    QString stem;
    QString code;
    QString options;
};

void PrintTo(const SweptType &type, std::ostream *os)
{
    *os << type.stem.toStdString() << " " << type.code.toStdString();
    if (!type.options.isEmpty())
        *os << " " << type.options.toStdString();
}

class DriverSweep : public DriverRig, public ::testing::WithParamInterface<SweptType>
{
protected:
    QString stem() const { return GetParam().stem; }

    void SetUp() override
    {
        // Only the receive path is swept for a driver that sends only to a
        // device that answers.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const bool receivePath = name.rfind("EdgeNumbersInTheSampleRecords", 0) == 0;
        if (!receivePath && SendingOnlyToAnAnsweringDevice.contains(stem()))
            GTEST_SKIP() << SendingOnlyToAnAnsweringDevice.value(stem()).toStdString();
        // A further option changes what the driver works out of a request;
        // its receive path is swept on the defaults.
        if (receivePath && !GetParam().options.isEmpty())
            GTEST_SKIP() << "the option changes only what the driver does with a request";
    }

    // Creates the driver and brings its link up: LinkStart from the
    // controller, then Alive once the driver reported it. False when it
    // does not come alive (named in WaitingForTheDevice, or a failure).
    bool bringUp()
    {
        start(GetParam().code, RegisterDeviceDrivers, GetParam().options);
        if (HasFatalFailure())
            return false;
        driver->SetParseEvt(&events);
        events.driver = driver.get();
        events.prompt = Prompts.value(stem());
        // No device answers here: a link start gives up a kept command
        // that is not answered instead of writing it again without end.
        host.reInitOnExpEnq = 2;
        const bool alive = linkStart();
        if (WaitingForTheDevice.contains(stem())) {
            EXPECT_FALSE(alive) << "named as waiting for the device, but its link came alive";
            return false;
        }
        EXPECT_TRUE(alive) << "no LinkAlive after LinkStart; give the device's answer, or name it with its reason";
        return alive;
    }
    // The controller's LinkStart while the link is below Start; true once
    // the driver reported its link alive (at once, after the loop turned
    // for a while, after the device's answer or after a record of the
    // device).
    bool linkStart()
    {
        host.linkState = LinkStartReq;
        events.alive = false;
        sweepInput().set(stem(), QStringLiteral("LinkStart"), QString());
        qint32 result = 0;
        driver->Send(QStringLiteral("<LinkStart/>"), result);
        for (int turn = 0; !events.alive && turn < 3; ++turn)
            loop.advance(1000);
        if (!events.alive && LoginWatchMs.contains(stem()))
            loop.advance(LoginWatchMs.value(stem()));
        if (!events.alive && DeviceAnswers().contains(stem())) {
            deliverQueued();
            for (const QString &answer : DeviceAnswers().value(stem())) {
                sweepInput().set(stem(), QStringLiteral("the device's answer to LinkStart"), answer);
                loop.advance(TurnMs);
                driver->Received(answer);
                loop.advance(PastAnswerMs);
                if (events.alive)
                    break;
            }
            EXPECT_TRUE(events.alive) << "the device's answer did not bring the link up";
        }
        // A device that a record of its own brings up: its sample records,
        // one at a time, as the device's first records.
        if (!events.alive) {
            for (const auto &[schema, sample] : sampleRecords()) {
                loop.advance(TurnMs);
                driver->Received(sample);
                loop.advance(1000);
                if (events.alive)
                    break;
            }
        }
        events.forgetPrompts();
        return events.alive;
    }
    // What the controller does with the records the driver put into its
    // send road: hands them back to the driver's Send, once.
    void deliverQueued()
    {
        const std::vector<FakeDriverHost::Queued> queued = std::exchange(host.queued, {});
        for (const FakeDriverHost::Queued &record : queued) {
            qint32 result = 0;
            driver->Send(record.record, result);
        }
    }

    // The records the driver's record-entry form offers for its incoming
    // actions, by action.
    QList<std::pair<QString, QString>> sampleRecords()
    {
        QList<std::pair<QString, QString>> samples;
        OfferedRecords form;
        XmlDocClass &in = *driver->XmlIn();
        for (qint16 number = 1; number <= in.SchemaItemNum(); ++number) {
            form.offered.clear();
            qint16 recNum = number;
            driver->ReadSimRec(recNum);
            if (!form.offered.isEmpty())
                samples.append({in.GetSchemaName(number - 1), form.offered});
        }
        return samples;
    }

    // The action documents of the driver's outgoing schemas, filled with
    // their simulation values.
    QStringList outgoingActions()
    {
        QStringList actions;
        OfferedRecords form;
        XmlDocClass &out = *driver->XmlOut();
        for (qint16 number = 1; number <= out.SchemaItemNum(); ++number) {
            form.offered.clear();
            SimUserInput::EditSampleRecord(out, number);
            const QString root = RootNames({WithoutSchemaRef(form.offered)}).value(0);
            // The link records are the controller's, swept on their own.
            if (!form.offered.isEmpty() && !root.startsWith(QLatin1String("Link")))
                actions.append(form.offered);
        }
        return actions;
    }

    void receive(const QString &what, const QString &record)
    {
        sweepInput().set(stem(), what, record);
        loop.advance(TurnMs);
        driver->Received(record);
        forget();
    }
    void sendAction(const QString &what, const QString &xml)
    {
        sweepInput().set(stem(), what, xml);
        qint32 result = 0;
        driver->Send(xml, result);
        loop.advance(TurnMs);
        forget();
    }
    // The clock past every time-out; a link the driver ended meanwhile (no
    // device answers here) is started again, as the controller does.
    void stepPastTimeOuts()
    {
        sweepInput().set(stem(), QStringLiteral("the clock stepped past the time-outs"), QString());
        loop.advance(PastTimeOutsMs);
        forget();
        if (!events.alive) {
            // The command the driver kept at its LinkEnd would go out again
            // at every start until a device answers it; none does here.
            ClearLinkParseRec(objName);
            EXPECT_TRUE(linkStart()) << "the link did not come alive again after " << sweepInput().text();
        }
    }
    // The record with the next number in its sequence field, for a driver
    // that drops a record repeating the number of the one before. The
    // characters from `from` to `to` of the sample were replaced, `shift`
    // more than there were; a sequence field among them stays as it is.
    QString numbered(QString record, qsizetype from, qsizetype to, qsizetype shift)
    {
        const auto field = SequenceFields.constFind(stem());
        if (field == SequenceFields.cend())
            return record;
        qsizetype at = field->first;
        const qsizetype width = field->second;
        if (at + width > from && at < to)
            return record;
        if (at >= to)
            at += shift;
        if (at + width > record.size())
            return record;
        qint64 modulus = 1;
        for (qsizetype digit = 0; digit < width; ++digit)
            modulus *= 10;
        sequence = sequence % (modulus - 1) + 1;
        return record.replace(at, width, QString::number(sequence).rightJustified(width, u'0'));
    }

    // What the driver put into the controller's send road is not kept.
    void forget()
    {
        host.queued.clear();
        events.forgetPrompts();
    }

    // The link goes on: the driver neither holds it down nor stays ended.
    void expectLinkGoesOn()
    {
        EXPECT_NE(host.linkAllow.value_or(LinkAlive), LinkCommOff) << "the driver held the link down";
        if (!events.alive)
            ClearLinkParseRec(objName);
        EXPECT_TRUE(events.alive || linkStart()) << "the link did not come alive again";
    }

    SweepSink events{host};
    qint64 sequence = 0;
};

const QRegularExpression DigitRun(QStringLiteral("\\d+"));
const QRegularExpression Attribute(QStringLiteral("(?<![\\w:])(\\w+)=\"([^\"]*)\""));

// The action with its empty attributes that have an ordinary value set to
// it.
QString WithOrdinaryValues(const QString &action)
{
    QString xml = action;
    QList<QRegularExpressionMatch> empty;
    for (auto it = Attribute.globalMatch(action); it.hasNext();) {
        const QRegularExpressionMatch attribute = it.next();
        if (attribute.capturedLength(2) == 0 && OrdinaryValues.contains(attribute.captured(1)))
            empty.append(attribute);
    }
    // From the end, so that the places of the ones before stay.
    for (auto at = empty.crbegin(); at != empty.crend(); ++at)
        xml.insert(at->capturedStart(2), OrdinaryValues.value(at->captured(1)));
    return xml;
}

// The forms in which an action is swept: as its samples leave it, and with
// ordinary values where it has attributes that take them.
QStringList SweptForms(const QString &action)
{
    const QString ordinary = WithOrdinaryValues(action);
    return ordinary == action ? QStringList{action} : QStringList{action, ordinary};
}

TEST_P(DriverSweep, EdgeNumbersInTheSampleRecordsGoThroughTheReceivePath)
{
    if (!bringUp())
        return;
    const QList<std::pair<QString, QString>> samples = sampleRecords();
    if (WithoutSamples.contains(stem())) {
        EXPECT_TRUE(samples.isEmpty()) << "named as without samples, but its form offers one";
        return;
    }
    ASSERT_FALSE(samples.isEmpty()) << "no sample record; name it with its reason";
    for (const auto &[schema, sample] : samples + FurtherRecords().value(stem())) {
        SCOPED_TRACE(schema.toStdString() + ": " + sample.toStdString());
        for (auto it = DigitRun.globalMatch(sample); it.hasNext();) {
            const QRegularExpressionMatch run = it.next();
            for (const QString &number : RecordNumbers(run.capturedLength())) {
                QString record = sample;
                record.replace(run.capturedStart(), run.capturedLength(), number);
                receive(schema, numbered(record, run.capturedStart(), run.capturedEnd(),
                                         number.size() - run.capturedLength()));
            }
            for (qsizetype at = run.capturedStart(); at + 3 <= run.capturedEnd(); ++at) {
                for (const QString &number : ExponentNumbers) {
                    QString record = sample;
                    record.replace(at, 3, number);
                    receive(schema, numbered(record, at, at + 3, 0));
                }
            }
        }
        // A record of packed digits: the digit runs of its digits, packed
        // again (an exponent has no nibble).
        if (PackedRecords.contains(stem())) {
            const qint32 mode = PackedRecords.value(stem());
            const QString digits = UnpackDigits(sample, mode);
            for (auto it = DigitRun.globalMatch(digits); it.hasNext();) {
                const QRegularExpressionMatch run = it.next();
                for (const QString &number : RecordNumbers(run.capturedLength())) {
                    QString record = digits;
                    record.replace(run.capturedStart(), run.capturedLength(), number);
                    receive(schema + QStringLiteral(" (packed digits)"), PackDigits(record, mode));
                }
            }
        }
        // The sample itself once more, so that a driver left waiting by the
        // edges is seen to take an ordinary record again.
        receive(schema, numbered(sample, 0, 0, 0));
        stepPastTimeOuts();
    }
    expectLinkGoesOn();
}

TEST_P(DriverSweep, EdgeValuesInTheOutgoingAttributesGoToTheDevice)
{
    if (!bringUp())
        return;
    QStringList forms;
    for (const QString &action : outgoingActions())
        forms += SweptForms(action);
    for (const QString &action : forms) {
        SCOPED_TRACE(action.toStdString());
        for (auto it = Attribute.globalMatch(action); it.hasNext();) {
            const QRegularExpressionMatch attribute = it.next();
            if (attribute.captured(1) == QLatin1String("xmlns"))
                continue;
            for (const QString &value : AttributeValues) {
                QString xml = action;
                xml.replace(attribute.capturedStart(2), attribute.capturedLength(2), value);
                sendAction(attribute.captured(1), xml);
            }
            stepPastTimeOuts();
        }
    }
    expectLinkGoesOn();
}

TEST_P(DriverSweep, EdgeValuesOfDefRef1AreFollowedByOrdinaryRequests)
{
    if (!bringUp())
        return;
    QStringList actions;
    for (const QString &action : outgoingActions())
        actions += SweptForms(action);
    for (const QString &value : DefRef1Values()) {
        sendAction(QStringLiteral("DefRef1"), QStringLiteral("<LinkPmsConf DefRef1=\"%1\"/>").arg(value));
        // The time-out counts where a request waits for the device: each
        // outgoing action once in each of its forms, as it comes from the
        // PMS.
        for (const QString &action : actions)
            sendAction(QStringLiteral("after DefRef1=") + value, action);
        stepPastTimeOuts();
    }
    expectLinkGoesOn();
}

// The further type codes of a class whose default options, or whose code
// itself, change what its driver reads or writes (a record layout, a
// variant of the protocol); each is swept as a driver of its own. Those of
// other options the catalogue test below finds; those the driver tells by
// their code are listed by reading the drivers.
const QStringList FurtherTypeCodes = {
    // Other default options.
    "UNI_CYU", "MNS", "SL6", "SLK", "MS2", "RC1", "TGL_OTT",
    // The driver's variant by its type code.
    "HON", "SAE", "GRM", "DCC", "SOP", "N24", "N74", "N2I", "ER9", "A44", "SCV", "SMS", "AD9", "CTG_CTN",
    "TGL_MDS", "PLV", "PPC", "PPV", "NC1_DMB", "NC1_NC7", "NC1_SPS", "VXA_CTX", "VXA_DDI", "VXCPOS_MSS", "VC8",
    "NM1", "HLS_CAP",
};

// Options other than the defaults under which a driver works out more of a
// request, each swept as a driver of its own: by type code, the items of its
// type node.
const QList<std::pair<QString, QString>> FurtherOptions = {
    // A top-up is refused, its approval worked out from the request's two
    // amounts.
    {"CC9", R"(CC9_AllowTopupAuth="N")"},
};

// The swept drivers: the first type code of every stem that has a driver,
// then the further type codes and the further options.
// (Worked out once: every ctest entry's process registers them all.)
const QList<SweptType> &SweptTypes()
{
    static const QList<SweptType> types = [] {
        QList<SweptType> list;
        for (const auto &[stem, code] : DriverTypes())
            list.append({stem, code, QString()});
        qor::InitFktLogoList();
        for (const QString &code : FurtherTypeCodes) {
            for (const qor::FktLogoRow &row : *qor::GetFktLogoRows()) {
                if (row.FktLogo == code)
                    list.append({row.ParseClassName, row.FktLogo, QString()});
            }
        }
        for (const auto &[code, options] : FurtherOptions) {
            for (const qor::FktLogoRow &row : *qor::GetFktLogoRows()) {
                if (row.FktLogo == code)
                    list.append({row.ParseClassName, row.FktLogo, options});
            }
        }
        return list;
    }();
    return types;
}

std::string StemName(const ::testing::TestParamInfo<SweptType> &info)
{
    // A further type code by its code, led by its class where the code
    // does not name it; further options by their items after it.
    const QString stem = info.param.stem.mid(5);
    const QString &code = info.param.code;
    QString name = !FurtherTypeCodes.contains(code)                    ? stem
                   : code.startsWith(stem + u'_') ? code
                                                  : stem + u'_' + code;
    for (auto it = Attribute.globalMatch(info.param.options); it.hasNext();) {
        const QRegularExpressionMatch option = it.next();
        QString item = option.captured(1);
        if (item.startsWith(code + u'_'))
            item.remove(0, code.size() + 1);
        name += u'_' + item + u'_' + option.captured(2);
    }
    static const QRegularExpression other(QStringLiteral("[^A-Za-z0-9_]"));
    return name.replace(other, QStringLiteral("_")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryDriver, DriverSweep, ::testing::ValuesIn(SweptTypes()), StemName);

// Every class of the device side's catalogue is swept or named with the
// reason it is not.
TEST(DriverSweepCatalogue, EveryClassOfTheDeviceSideIsSweptOrNamed)
{
    QStringList swept;
    for (const SweptType &type : SweptTypes())
        swept.append(type.stem);
    for (const qor::FktLogoRow &row : *qor::GetFktLogoRows()) {
        if (!row.FktSide.contains(QLatin1String("QOR")))
            continue;
        EXPECT_TRUE(swept.contains(row.ParseClassName) != LinkClasses.contains(row.ParseClassName))
            << row.ParseClassName.toStdString() << " (" << row.FktLogo.toStdString()
            << "): swept, or named among the link classes, once";
    }
}

// The options a type code's declaration writes on a fresh device object:
// the object's node without the items' definitions, the type code written
// as "*" where it names the type node and its items.
QString DeclaredOptions(const QString &fktLogo)
{
    ConfFile conf(QStringLiteral("<QOR5><GENERAL/><QOR1 Required=\"Y\"><PARSE FktLogo=\"%1\"><%1/></PARSE>"
                                 "<COMM Port=\"1\"/></QOR1><PMS1/></QOR5>")
                      .arg(fktLogo));
    qor::ConfDeclarer declarer;
    declarer.Init();
    qor::ObjPropertyCol objects;
    objects.set(QStringLiteral("ObjName"), QStringLiteral("QOR1"));
    std::unique_ptr<qor::ParseMainClass> driver;
    QString desc;
    qor::DefParseObject(driver, objects, &declarer, desc, false);
    static const QRegularExpression definitions(QStringLiteral("<CONFIG\\b[^>]*?(/>|>.*?</CONFIG>)"),
                                                QRegularExpression::DotMatchesEverythingOption);
    // An enciphered secret differs at each declaration by its salt.
    static const QRegularExpression enciphered(QStringLiteral("MorCrypt[^|\"<]*\\|[^\"<]*"));
    QString xml = qor::GetConfDoc().Xml(true, false).remove(definitions).replace(enciphered, QStringLiteral("MorCrypt"));
    const QRegularExpression code(QStringLiteral("(?<=[<\\s/\"])") + QRegularExpression::escape(fktLogo)
                                  + QStringLiteral("(?=[_\\s>/=\"])"));
    return xml.replace(code, QStringLiteral("*"));
}

// The swept classes that have more than one type code on the device side.
QStringList ClassesOfSeveralTypeCodes()
{
    qor::InitFktLogoList();
    QStringList swept;
    for (const SweptType &type : SweptTypes())
        swept.append(type.stem);
    QHash<QString, int> codes;
    for (const qor::FktLogoRow &row : *qor::GetFktLogoRows()) {
        if (row.FktSide.contains(QLatin1String("QOR")) && swept.contains(row.ParseClassName))
            ++codes[row.ParseClassName];
    }
    QStringList classes;
    for (const QString &stem : swept) {
        if (codes.value(stem) > 1 && !classes.contains(stem))
            classes.append(stem);
    }
    return classes;
}

class DriverSweepTypeCodes : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        qor::InitFktLogoList();
        qor::DriverFactory &factory = qor::DriverFactory::instance();
        factory.clear();
        qor::RegisterDrivers();
        RegisterDeviceDrivers(factory);
    }
    void TearDown() override { qor::DriverFactory::instance().clear(); }
};

// Each type code of the class whose declaration writes other options than
// the swept type codes of its class is swept too.
TEST_P(DriverSweepTypeCodes, EachTypeCodeWhoseOptionsDifferIsSwept)
{
    QStringList sweptOptions;
    for (const SweptType &type : SweptTypes()) {
        if (type.stem == GetParam())
            sweptOptions.append(DeclaredOptions(type.code));
    }
    for (const qor::FktLogoRow &row : *qor::GetFktLogoRows()) {
        if (!row.FktSide.contains(QLatin1String("QOR")) || row.ParseClassName != GetParam())
            continue;
        const QString options = DeclaredOptions(row.FktLogo);
        EXPECT_TRUE(sweptOptions.contains(options))
            << row.FktLogo.toStdString() << " declares other options than the swept type codes of its class:\n"
            << options.toStdString();
    }
}

std::string ClassName(const ::testing::TestParamInfo<QString> &info)
{
    return info.param.mid(5).toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryClass, DriverSweepTypeCodes, ::testing::ValuesIn(ClassesOfSeveralTypeCodes()), ClassName);

} // namespace
