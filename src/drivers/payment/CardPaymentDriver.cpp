// The shared part of the card-payment drivers.
#include "drivers/payment/CardPaymentDriver.h"

#include "actions/ActionAttributes.h"
#include "actions/XmlLogicModule.h"
#include "core/CheckedArithmetic.h"
#include "core/CodePage.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "drivers/payment/PaymentReplies.h"
#include "monitor/MonLineTags.h"

namespace qor {

CardPaymentDriver::CardPaymentDriver(DriverProfile profile, const DriverTable &table, const QString &busyText,
                                     QObject *parent)
    : DeviceDriverClass(std::move(profile), table, parent)
    , m_busyText(busyText)
{
}

CardPaymentDriver::~CardPaymentDriver() = default;

qint64 CardPaymentDriver::nowMs() const
{
    return EventLoop::current().monotonicMs();
}

void CardPaymentDriver::initCardPayment()
{
    // The store and the timer are built on the first call only, so a repeated init keeps the
    // requests that already wait. The interval and the enabling are set on each call.
    if (!m_waiting) {
        m_waiting = std::make_unique<WaitingPayments>(
            [this] { return busy(); },
            [this](const QString &document) {
                qint32 result = 0;
                // The qualified call bypasses a derived driver's own Send, so a released document
                // is not put to waits() a second time.
                DeviceDriverClass::Send(document, result);
            },
            [this](const QString &document) { waitExpired(document); });
        m_sendTimeout = EventLoop::current().createTimer();
        m_sendTimeout->setTickHandler([this] { tick(); });
    }
    m_sendTimeout->setInterval(1000);
    m_sendTimeout->setEnabled(true);
}

void CardPaymentDriver::tick()
{
    try {
        // Widening to 64 bits before the multiplication keeps a large time-out from overflowing.
        // With 10 seconds and a request sent at 5000 ms, the time-out passes from 15000 ms on and
        // is noticed at the next tick.
        if (busy() && nowMs() >= m_sentMs + qint64(m_sendTimeoutS) * 1000)
            sendTimeoutPassed();
    } catch (const RaisedError &error) {
        reportError(error, QStringLiteral("moSendTimeout_Timer"));
    }
}

bool CardPaymentDriver::takePmsConf(const QString &action)
{
    if (action != QLatin1String("LinkPmsConf"))
        return false;
    // A DefRef1 that is not numeric keeps the former time-out, yet the action still counts as
    // taken.
    if (const std::optional<qint32> seconds = numericWhole(attr(QStringLiteral("DefRef1"))))
        m_sendTimeoutS = *seconds;
    return true;
}

ActionRecord CardPaymentDriver::requestRecord(const QString &action)
{
    ActionRecord request = GlobalActionRecord();
    XmlToActionType(m_xmlOut, request, outCharSet(action));
    return request;
}

ActionRecord CardPaymentDriver::requestAsSent()
{
    ActionRecord request = GlobalActionRecord();
    XmlToActionType(m_xmlOut, request, CharSetArg());
    return request;
}

QString CardPaymentDriver::deviceText(const QString &action, const QString &text) const
{
    if (text.isEmpty() || !table().convertsCodePage(QStringLiteral("in"), action))
        return text;
    try {
        const qint32 codePage = CharSetArg(m_parsePath).codePage();
        // A code page of -1 stands for no conversion, so the text goes back as it came. As the
        // last argument, -1 names program text as the target.
        return codePage == -1 ? text : ConvCharSet(text, codePage, -1);
    } catch (const RaisedError &) {
        throw RaisedError(Parse_Global, QString(), QStringLiteral("Error converting ActionType"));
    }
}

bool CardPaymentDriver::repliesTo(const QString &action) const
{
    return action == QLatin1String("CcAuthor") || action == QLatin1String("CcSettl")
           || action == QLatin1String("CcUsage");
}

QString CardPaymentDriver::text(const ActionRecord &record, const char *name)
{
    return GetRecAttr(record, QString::fromLatin1(name)).toString();
}

void CardPaymentDriver::answer(const ActionRecord &request, const QString &action, const QString &status,
                               const QString &clearText, bool local)
{
    // This check comes before the reply is built, so an action without a reply leaves only the
    // monitor line and raises nothing.
    if (!repliesTo(action)) {
        monitor(MonErrMsg, QStringLiteral("Error: unexpected request type in reply to F/O: ") + action);
        return;
    }
    ActionRecord reply = ReplyFromRequest(request, action);
    SetRecAttr(reply, QStringLiteral("AnswerStat"), status);
    SetRecAttr(reply, QStringLiteral("ClearText"), clearText);
    if (local)
        raiseLocalAnswer(reply);
    else
        raiseAction(reply);
}

bool CardPaymentDriver::waits(const QString &action)
{
    if (!m_waiting->mustWait())
        return false;
    // The result is true whether the request was stored or answered busy: in both cases the caller
    // must not send it now.
    if (!m_waiting->add(m_xmlOut.Xml(false), waitBoundMs()))
        answer(requestAsSent(), action, QStringLiteral("UR"), m_busyText, true);
    return true;
}

qint32 CardPaymentDriver::waitBoundMs() const
{
    if (!m_boundedWait)
        return qint32(OutstandingRequests::NoTimeOut);
    // A send time-out whose milliseconds do not fit the wait's 32 bits is
    // either far beyond any real wait (the request waits until the driver is
    // free, as the outstanding one's own time-out frees it) or long past (it
    // is answered at once, as any negative time-out is).
    if (const std::optional<qint32> ms = CheckedMultiply<qint32>(m_sendTimeoutS, 1000))
        return *ms;
    // The product fits up to 2147483 seconds. From 2147484 on the request waits without a bound,
    // and from -2147484 down the bound is 0, which ends the wait at once.
    return m_sendTimeoutS > 0 ? qint32(OutstandingRequests::NoTimeOut) : 0;
}

void CardPaymentDriver::driverFree()
{
    m_waiting->driverFree();
}

void CardPaymentDriver::waitExpired(const QString &document)
{
    try {
        // The expired document has to be loaded before the answer is built, because
        // requestAsSent() reads m_xmlOut, which may hold a later request by now. An error is
        // reported here and does not reach the store that called.
        const QString action = loadXmlOut(document);
        answer(requestAsSent(), action, QStringLiteral("UR"), m_busyText, true);
    } catch (const RaisedError &error) {
        reportError(error, QStringLiteral("Send"));
    }
}

} // namespace qor
