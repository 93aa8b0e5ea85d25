// The payment drivers give the PMS its own values back as it sent them, on
// a node whose device works in code page 850: a guest number, workstation,
// path and sequence number with an "ü" come back with that "ü" in every
// answer the driver makes itself (refusals, local approvals, busy answers)
// and in the replies built from an answer of the payment system, whose own
// fields still come in the device's code page. The SRP transport takes the
// request into that code page and its answer out of it again, so a letter
// the code page lacks comes back as its place holder.
#include "drivers/common/DriverRig.h"

#include "ScriptedTerminal.h"
#include "actions/XmlLogicModule.h"
#include "core/EventLoop.h"
#include "drivers/payment/CommOCX_SRPClass.h"
#include "drivers/payment/PaymentDrivers.h"
#include "layers/CommMainClass.h"
#include "monitor/LinkStateNames.h"
#include "xml/XmlConfigModule.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>

using namespace qor;
using namespace qortest;

namespace {

// The answers of a scripted system to the record it got.
using DeviceScript = std::function<QStringList(const QString &sent)>;

class PaymentTextsAsSentTest : public DriverRig
{
protected:
    void startType(const QString &fktLogo, const QString &typeAttrs)
    {
        driver.reset();
        start(fktLogo, RegisterPaymentDrivers, typeAttrs);
        WriteConf(QStringLiteral("./QOR5/") + objName + QStringLiteral("/PARSE"), QStringLiteral("ParseCharSet"),
                  false, QStringLiteral("850"));
    }
    // Sends the request; each answer of the script reaches the driver only
    // after the event loop has turned, as a device's does.
    void run(const QString &request, const DeviceScript &script)
    {
        const QStringList sent = send(request);
        if (!script)
            return;
        ASSERT_EQ(sent.size(), 1) << request.toStdString();
        for (const QString &answer : script(sent[0])) {
            EventLoop::current().post([this, answer] { driver->Received(answer); });
            loop.advance(0);
        }
    }
    // The SRP transport of the object, over a scripted control and brought
    // up as the controller brings it up, given the request the driver handed
    // down: the replies it raises at once.
    QStringList srpTransportAnswers(const QString &sent)
    {
        class Replies : public CommMainEvents
        {
        public:
            void ChangeCommState(qint16) override {}
            void OnReceived(const QString &psBuffer) override { texts.append(psBuffer); }
            void OnSend(const QString &, qint32 &, const QString &) override {}
            void OnError(qint32, const QString &, const QString &psDescr, const QString &, qint32) override
            {
                ADD_FAILURE() << psDescr.toStdString();
            }
            void OnMonDisplay(qint32, const Variant &) override {}
            QStringList texts;
        } replies;
        TerminalScript script;
        const TerminalControlFactory before
            = SetTerminalControlFactory([&script] { return std::make_unique<ScriptedTerminal>(script); });
        const QString commPath = QStringLiteral("./QOR5/") + objName + QStringLiteral("/COMM");
        WriteConf(commPath, QStringLiteral("Layer1"), false, QStringLiteral("OCX_SRP"));
        WriteConf(commPath, QStringLiteral("Param"), false, QStringLiteral("127.0.0.1"));
        WriteConf(commPath, QStringLiteral("Port"), false, QStringLiteral("9500"));
        for (const auto &[key, value] :
             {std::pair{"OCX_SRP_OptionalConfigParameter", "4"}, std::pair{"OCX_SRP_PrintWidth", "20"},
              std::pair{"OCX_SRP_LogLevel", "5"}, std::pair{"OCX_SRP_PollEvents", "200"}})
            WriteConf(commPath + QStringLiteral("/OCX_SRP"), QLatin1String(key), false, QLatin1String(value));
        ObjPropertyCol objects;
        objects.set(QStringLiteral("ObjName"), objName);
        objects.set(QStringLiteral("ParseClass"), Variant::object(driver.get()));
        CommOCX_SRPClass transport;
        transport.SetCommEvt(&replies);
        EXPECT_TRUE(transport.Init(objects));
        EXPECT_TRUE(transport.CommAllow(CommSync));
        loop.advance(200);
        EXPECT_EQ(transport.State(), CommSync);
        qint32 result = 0;
        transport.Send(sent, result);
        transport.CommAllow(CommOff);
        SetTerminalControlFactory(before);
        return replies.texts;
    }
    // The replies of the action raised so far, their character references
    // read as the characters they stand for.
    QStringList replies(const QString &action) const
    {
        static const QRegularExpression reference(QStringLiteral("&#x([0-9A-Fa-f]+);"));
        QStringList found;
        for (QString xml : sink.received) {
            for (QRegularExpressionMatch m = reference.match(xml); m.hasMatch(); m = reference.match(xml))
                xml.replace(m.capturedStart(), m.capturedLength(), QChar(char16_t(m.captured(1).toUInt(nullptr, 16))));
            const QString text = ActionText(xml);
            if (text.startsWith(QLatin1Char('<') + action + QLatin1Char(' ')))
                found.append(text);
        }
        return found;
    }
};

// The PMS's values, each with the letter that code page 850 holds as 0x81.
const char *const Who = R"(GuestNum="ü0815" SequenceNum="ü7" WSNum="ü12" PathId="ü3")";
const std::vector<const char *> WhoBack
    = {R"(GuestNum="ü0815")", R"(SequenceNum="ü7")", R"(WSNum="ü12")", R"(PathId="ü3")"};
const QString Card = QStringLiteral("4111111111111394");

// An answer of the DIB system to the record sent: its invoice number, the
// accept character "N", the transaction number, card type, status and
// approval code.
QString DibAnswer(const QString &sent, const QString &trans, const QString &cardType, QChar status,
                  const QString &approval = QString())
{
    QString record = QStringLiteral("160") + sent.mid(3, 3) + QStringLiteral("N000000000 ");
    record += trans.leftJustified(6) + QStringLiteral("010526120000") + sent.mid(35, 10);
    record += QStringLiteral("12345") + QString(44, u' ');
    record += cardType + status + approval.leftJustified(6);
    return record.leftJustified(163);
}

TEST_F(PaymentTextsAsSentTest, AnswersGiveThePmsValuesBackAsSent)
{
    const QString who = QString::fromUtf8(Who);
    const QString mnsAuthor
        = QStringLiteral(R"(<CpAuthor CreditcardNum="%1" ExpyDate="2612" TotalAmount="150.00" %2/>)").arg(Card, who);
    const QString dibAuthor
        = QStringLiteral(R"(<CcAuthor CreditcardNum="%1" ExpyDate="2612" TotalAmount="150.00" MerchantId="M42" %2/>)")
              .arg(Card, who);
    const QString dibSettl = QStringLiteral(R"(<CcSettl CreditcardNum="%1" TotalAmount="20" MerchantId="M42" %2/>)")
                                 .arg(Card, who);
    const struct Case
    {
        const char *name;
        const char *type;
        const char *typeAttrs;
        // A request that makes the driver busy first, or none.
        QString before;
        QString request;
        DeviceScript device;
        // Virtual time that passes after the request.
        qint64 advanceMs;
        const char *action;
        // Besides the PMS's values.
        std::vector<const char *> parts;
    } cases[] = {
        {"MNS amount that is no number", "MNS", "", QString(),
         QString(mnsAuthor).replace(QStringLiteral("150.00"), QStringLiteral("abc")), nullptr, 0, "CpAuthor",
         {R"(AnswerStat="UR")", R"(ClearText="Request unsuccessfull: invalid amount")"}},
        {"MNS amount too long", "MNS", "", QString(),
         QString(mnsAuthor).replace(QStringLiteral("150.00"), QStringLiteral("123456789012345678901")), nullptr, 0,
         "CpAuthor", {R"(ClearText="Request unsuccessfull: max. amount exceeded")"}},
        {"MNS card number with a blank", "MNS", "", QString(),
         QStringLiteral(R"(<CpSettl CreditcardNum="4111 1394" TotalAmount="1" %1/>)").arg(who), nullptr, 0,
         "CpSettl", {R"(AnswerStat="RY")", R"(ClearText="Request unsuccessfull: Invalid creditcard number")"}},
        {"MNS second authorisation", "MNS", "", QString(), QString(mnsAuthor).replace(QStringLiteral("/>"),
                                                                                    QStringLiteral(R"( SecondAuth="50"/>)")),
         nullptr, 0, "CpAuthor", {R"(ClearText="Top-Up not supported, Approval:100.00")"}},
        {"MNS courtesy request without ChReadCardData", "MNS", "", QString(),
         QStringLiteral(R"(<CcCourtesy RequestType="0" %1/>)").arg(who), nullptr, 0, "CcCourtesy",
         {R"(ClearText="Request unsuccessfull: invalid requesttype")"}},
        {"MNS busy", "MNS", "", QString(mnsAuthor).replace(QStringLiteral("ü7"), QStringLiteral("1")),
         QStringLiteral(R"(<CpPayOnly TotalAmount="20" %1/>)").arg(who), nullptr, 0, "CpPayOnly",
         {R"(ClearText="Request unsuccessfull: MNS is currently busy")"}},
        {"DIB invalid request data", "DIB", "", QString(),
         QStringLiteral(R"(<CcAuthor CreditcardNum="41 11" TotalAmount="1" %1/>)").arg(who), nullptr, 0, "CcAuthor",
         {R"(AnswerStat="RY")", R"(ClearText="Request unsuccessfull: Invalid request data")"}},
        {"DIB amount zero approved locally", "DIB", R"(DIB_ZeroAmount_LocalApproval="Y")", QString(),
         QString(dibAuthor).replace(QStringLiteral("150.00"), QStringLiteral("0.00")), nullptr, 0, "CcAuthor",
         {R"(AnswerStat="OK")", R"(AuthNum="LOCAL_AUTH")"}},
        // The system's approval code and card type come in its code page:
        // 0x81 is its "ü".
        {"DIB approved authorisation", "DIB", "", QString(), dibAuthor,
         [](const QString &sent) {
             return QStringList{DibAnswer(sent, QStringLiteral("015973"), QStringLiteral("VI"), u' '),
                                DibAnswer(sent, QStringLiteral("015973"), QStringLiteral("VI"), u'A',
                                          QStringLiteral("12\u0081")) };
         },
         0, "CcAuthor", {R"(AnswerStat="OK")", R"(AuthNum="_12ü")"}},
        {"DIB approved settlement", "DIB", "", QString(), dibSettl,
         [](const QString &sent) {
             return QStringList{DibAnswer(sent, QString(), QStringLiteral("V\u0081"), u'A')};
         },
         0, "CcSettl", {R"(AnswerStat="OK")", R"(CardType="Vü")"}},
        {"DIB declined settlement", "DIB", "", QString(), dibSettl,
         [](const QString &sent) { return QStringList{DibAnswer(sent, QString(), QStringLiteral("VI"), u'D')}; },
         0, "CcSettl", {R"(AnswerStat="DN")", R"(ClearText="Request unsuccessfull: Decline")"}},
        {"DIB referral", "DIB", "", QString(), dibAuthor,
         [](const QString &sent) { return QStringList{DibAnswer(sent, QString(), QStringLiteral("VI"), u'R')}; },
         0, "CcAuthor", {R"(AnswerStat="RF")"}},
        // Waited the whole send time-out for the one before it.
        {"DIB busy", "DIB", "", QString(dibAuthor).replace(QStringLiteral("ü7"), QStringLiteral("1")), dibSettl,
         nullptr, 10500, "CcSettl", {R"(AnswerStat="UR")", R"(ClearText="Request unsuccessfull: DIB is currently busy")"}},
        {"ZVT amount that is no number", "ZVT", R"(ZVT_Password="123456")", QString(),
         QStringLiteral(R"(<CpPayOnly TotalAmount="abc" %1/>)").arg(who), nullptr, 0, "CpPayOnly",
         {R"(AnswerStat="UR")", R"(ClearText="Request unsuccessfull: invalid amount")"}},
        // The "€" of the authorisation number is not in code page 850.
        {"SRP amount that is no number", "SRP", "", QString(),
         QStringLiteral(R"(<CpAuthor TotalAmount="abc" AuthNum="€5" %1/>)").arg(who),
         [this](const QString &sent) { return srpTransportAnswers(sent); }, 0, "CpAuthor",
         {R"(AnswerStat="UR")", R"(ClearText="Invalid amount.")", R"(AuthNum="?5")"}},
        {"SRP amount too long", "SRP", "", QString(),
         QStringLiteral(R"(<CpSettl TotalAmount="12345678901.25" %1/>)").arg(who),
         [this](const QString &sent) { return srpTransportAnswers(sent); }, 0, "CpSettl",
         {R"(AnswerStat="UR")", R"(ClearText="Max. amount exceeded.")"}},
        {"BOC card number with a blank", "BOC", "", QString(),
         QStringLiteral(R"(<CcAuthor CreditcardNum="41 11" TotalAmount="1" %1/>)").arg(who), nullptr, 0, "CcAuthor",
         {R"(AnswerStat="RY")", R"(ClearText="Request unsuccessfull: Invalid creditcard number")"}},
        {"BOC negative settlement", "BOC", "", QString(),
         QStringLiteral(R"(<CcSettl CreditcardNum="4111" TotalAmount="-3" %1/>)").arg(who), nullptr, 0, "CcSettl",
         {R"(AnswerStat="UR")", R"(ClearText="Request unsuccessfull: negative amounts are not supported.")"}},
        {"NWS amount zero", "NWS", "", QString(),
         QStringLiteral(R"(<CcAuthor CreditcardNum="4111" TotalAmount="0" %1/>)").arg(who), nullptr, 0, "CcAuthor",
         {R"(AnswerStat="UR")", R"(ClearText="Request unsuccessfull: invalid amount or max. amount exceeded")"}},
        {"NWS card number with a blank", "NWS", "", QString(),
         QStringLiteral(R"(<CcSettl CreditcardNum="41 11" TotalAmount="1" %1/>)").arg(who), nullptr, 0, "CcSettl",
         {R"(AnswerStat="RY")", R"(ClearText="Request unsuccessfull: Invalid creditcard number")"}},
        {"CAX filtered card type approved locally", "CAX",
         R"(CAX_PosId="1001" CurrencyCode="978" AuthFilter="EC|MA" AuthFilter_LocalApproval="Y")", QString(),
         QStringLiteral(R"(<CpAuthor TotalAmount="100" CardType="EC" CreditcardNum="67" %1/>)").arg(who), nullptr,
         0, "CpAuthor", {R"(AnswerStat="OK")", R"(AuthNum="LocalAuth")"}},
        {"CC9 amount missing", "CC9", "", QString(),
         QStringLiteral(R"(<CcAuthor CreditcardNum="%1" %2/>)").arg(Card, who), nullptr, 0, "CcAuthor",
         {R"(AnswerStat="UR")", R"(ClearText="Request unsuccessfull: invalid amount")"}},
        {"CC9 card number with a blank", "CC9", "", QString(),
         QStringLiteral(R"(<CpSettl CreditcardNum="4111 1111" TotalAmount="1" %1/>)").arg(who), nullptr, 0,
         "CpSettl", {R"(AnswerStat="RY")", R"(ClearText="Request unsuccessfull: Invalid creditcard number")"}},
        // The system has not answered yet.
        {"CCC not responding", "CCC", "", QString(),
         QStringLiteral(R"(<CcAuthor CreditcardNum="4111" TotalAmount="1" %1/>)").arg(who), nullptr, 0,
         "CcAuthor", {R"(AnswerStat="RY")", R"(ClearText="Request unsuccessfull: CCC currently not responding")"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startType(QLatin1String(c.type), QLatin1String(c.typeAttrs));
        if (!c.before.isEmpty()) {
            ASSERT_EQ(send(c.before).size(), 1);
        }
        ASSERT_NO_FATAL_FAILURE(run(c.request, c.device));
        loop.advance(c.advanceMs);
        QStringList found = replies(QLatin1String(c.action));
        found.removeIf([](const QString &reply) { return !reply.contains(QString::fromUtf8(R"(SequenceNum="ü7")")); });
        if (found.size() != 1) {
            ADD_FAILURE() << found.size() << " replies of the request among:\n"
                          << sink.received.join(u'\n').toStdString()
                          << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
            continue;
        }
        // Each of the PMS's values that the reply carries.
        std::vector<const char *> parts;
        for (const char *value : WhoBack) {
            const QString name = QString::fromUtf8(value).section(u'=', 0, 0);
            if (SchemaHasAttr(*driver->XmlIn(), QLatin1String(c.action) + QStringLiteral("Schema_I"), name))
                parts.push_back(value);
        }
        EXPECT_GE(parts.size(), 3u);
        parts.insert(parts.end(), c.parts.begin(), c.parts.end());
        for (const char *part : parts)
            EXPECT_TRUE(found[0].contains(QString::fromUtf8(part))) << part << " in " << found[0].toStdString();
    }
}

} // namespace
