// The extension component's HTTP client over libcurl.
#include "transports/Qor5ComExHttpClass.h"

#include "core/EventLoop.h"
#include "core/Timer.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"
#include "core/Rounding.h"
#include "core/RaisedError.h"
#include "transports/CurlTransfer.h"
#include "transports/PortCredentials.h"

#include <QRegularExpression>

namespace qor {

namespace {
const QString Source = QStringLiteral("Qor5ComExHttpClass/");
const QString AuthHeader = QStringLiteral("QorAuthKey");
const QString AuthPlaceholder = QStringLiteral("<QorAuthKey>");

Variant errorArray(qint32 number, const QString &text, const QString &source)
{
    return Variant::array({Variant(number), Variant(text), Variant(source)});
}
} // namespace

QList<QPair<QString, QString>> ParseHeaderList(const QString &definitions)
{
    static const QRegularExpression pair(QStringLiteral("^\\s*\"([^\"]*)\"\\s*,\\s*\"([^\"]*)\"\\s*$"));
    QList<QPair<QString, QString>> out;
    if (definitions.trimmed().isEmpty())
        return out;
    for (const QString &entry : definitions.split(QLatin1Char('|'))) {
        const QRegularExpressionMatch m = pair.match(entry);
        if (!m.hasMatch() || m.captured(1).isEmpty() || m.captured(1).contains(QLatin1Char(':')) ||
            entry.contains(QLatin1Char('\r')) || entry.contains(QLatin1Char('\n')))
            throw RaisedError(Config_InvValue, Source + QStringLiteral("Headers"),
                              QStringLiteral("Invalid header definition: %1").arg(entry));
        out.append({m.captured(1), m.captured(2)});
    }
    return out;
}

Qor5ComExHttpClass::Qor5ComExHttpClass() : m_transfer(std::make_unique<CurlTransfer>()) {}

Qor5ComExHttpClass::~Qor5ComExHttpClass()
{
    m_transfer.reset();
    curl_slist_free_all(m_headerList);
}

bool Qor5ComExHttpClass::Init(QString &psMonText)
{
    // Every header list must parse before the first request.
    ParseHeaderList(RequestHeader);
    ParseHeaderList(RequestHeaderPoll);
    ParseHeaderList(RequestHeaderConn);
    QString shown = ServerUrl;
    if (!HttpUser.isEmpty())
        shown += QStringLiteral("|") + HttpUser + QStringLiteral("|") + MaskedSecret;
    psMonText = QStringLiteral("Init CommHttpClienClass(%1:%2)-->done").arg(shown, OpenMethod);
    return true;
}

void Qor5ComExHttpClass::setAllowState(qint16 state)
{
    m_allowState = state;
    if (state <= CommOff) {
        if (m_poll)
            m_poll->setEnabled(false);
        m_queue.clear();
        changeState(CommOff);
        return;
    }
    if (PollReceiveData > 0) {
        // The link is Sync once the server took the connect request; until
        // then the request is repeated at the poll interval.
        changeState(CommAsyn);
        if (!m_poll) {
            m_poll = EventLoop::current().createTimer();
            m_poll->setTickHandler([this] { pollTick(); });
        }
        m_poll->setInterval(RoundToIntegerWithin<int>(PollReceiveData).value_or(0));
        m_poll->setEnabled(true);
        enqueue(Kind::Connect, QByteArray());
    } else {
        changeState(CommSync);
    }
}

bool Qor5ComExHttpClass::Send(const QString &psBuffer)
{
    enqueue(Kind::Data, psBuffer.toUtf8());
    return true;
}

bool Qor5ComExHttpClass::SetSecureProt(const QString &psProt)
{
    const QString p = psProt.trimmed().toLower();
    if (p == QLatin1String("tls"))
        m_sslVersion = CURL_SSLVERSION_TLSv1_0;
    else if (p == QLatin1String("tls11"))
        m_sslVersion = CURL_SSLVERSION_TLSv1_1;
    else if (p == QLatin1String("tls12"))
        m_sslVersion = CURL_SSLVERSION_TLSv1_2;
    else if (p == QLatin1String("tls13"))
        m_sslVersion = CURL_SSLVERSION_TLSv1_3;
    else
        return false;
    return true;
}

void Qor5ComExHttpClass::enqueue(Kind kind, const QByteArray &body)
{
    m_queue.push_back({kind, body});
    if (!m_busy)
        startNext();
}

QList<QPair<QString, QString>> Qor5ComExHttpClass::headersFor(Kind kind) const
{
    QList<QPair<QString, QString>> headers = ParseHeaderList(RequestHeader);
    if (kind == Kind::Poll)
        headers += ParseHeaderList(RequestHeaderPoll);
    if (kind == Kind::Connect)
        headers += ParseHeaderList(RequestHeaderConn);
    bool named = false;
    for (auto &h : headers) {
        h.second.replace(AuthPlaceholder, AuthKey);
        named = named || h.first.compare(AuthHeader, Qt::CaseInsensitive) == 0;
    }
    if (!named && !AuthKey.isEmpty())
        headers.append({AuthHeader, AuthKey});
    return headers;
}

void Qor5ComExHttpClass::startNext()
{
    if (m_busy || m_queue.empty())
        return;
    m_current = m_queue.front();
    m_queue.pop_front();
    QList<QPair<QString, QString>> headers;
    try {
        headers = headersFor(m_current.kind);
    } catch (const RaisedError &error) {
        finished(m_current, error.number(), error.description(), error.source(), {});
        return;
    }
    m_busy = true;
    m_transfer->reset();
    CURL *easy = m_transfer->easy();
    curl_easy_setopt(easy, CURLOPT_URL, ServerUrl.toUtf8().constData());
    if (!HttpUser.isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_USERNAME, HttpUser.toUtf8().constData());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, HttpPassWord.toUtf8().constData());
    }
    const QByteArray method = OpenMethod.trimmed().toUpper().toLatin1();
    if (method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.constData());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_current.body.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, m_current.body.constData());
    }
    curl_slist_free_all(m_headerList);
    m_headerList = nullptr;
    for (const auto &h : headers)
        m_headerList =
            curl_slist_append(m_headerList, (h.first + QStringLiteral(": ") + h.second).toUtf8().constData());
    m_headerList = curl_slist_append(m_headerList, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, m_headerList);
    if (ConnectTimeout > 0)
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(ConnectTimeout));
    if (m_sslVersion)
        curl_easy_setopt(easy, CURLOPT_SSLVERSION, long(m_sslVersion));
    if (CertErrIgnore) {
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L);
    }
    if (!ClientCert.isEmpty())
        curl_easy_setopt(easy, CURLOPT_SSLCERT, ClientCert.toUtf8().constData());
    const int limit = AnswerTimeout > 0 ? AnswerTimeout : 99000;
    m_transfer->start(limit, [this](const CurlOutcome &outcome) {
        m_busy = false;
        const Request request = m_current;
        if (outcome.timedOut)
            finished(request, Comm_Global, QStringLiteral("No answer within %1 ms").arg(AnswerTimeout), QStringLiteral("Send"),
                     {});
        else if (outcome.code != CURLE_OK)
            finished(request, Comm_Connect, outcome.error, QStringLiteral("Send"), {});
        else if (outcome.response >= 400)
            finished(request, Comm_State, QStringLiteral("HTTP status %1").arg(outcome.response), QStringLiteral("Send"),
                     {});
        else
            finished(request, 0, QString(), QString(), outcome.body);
        startNext();
    });
}

void Qor5ComExHttpClass::finished(const Request &request, qint32 number, const QString &text, const QString &source,
                                  const QByteArray &body)
{
    if (request.kind == Kind::Connect && number == 0 && m_allowState > CommOff)
        changeState(m_allowState >= CommSync ? CommSync : CommAsyn);
    if (number != 0) {
        if (OnReceived)
            OnReceived(QString(), errorArray(number, text, Source + source));
        return;
    }
    const QString answer = QString::fromUtf8(body);
    if (request.kind == Kind::Data || !answer.isEmpty())
        if (OnReceived)
            OnReceived(answer, Variant());
}

void Qor5ComExHttpClass::changeState(qint16 state)
{
    // Compared with what the transport last stored, which it may have capped.
    m_linkState = state;
    if (state != CommState && OnChangeState)
        OnChangeState(state);
}

void Qor5ComExHttpClass::pollTick()
{
    // One request of the poll at a time; skipped while requests wait.
    if (m_busy || !m_queue.empty() || m_allowState <= CommOff)
        return;
    enqueue(m_linkState == CommSync ? Kind::Poll : Kind::Connect, QByteArray());
}

} // namespace qor
