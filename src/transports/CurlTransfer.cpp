// libcurl transfers driven by the event loop.
#include "transports/CurlTransfer.h"

#include "core/EventLoop.h"

#include <mutex>

namespace qor {

void EnsureCurlReady()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlTransfer::CurlTransfer()
{
    EnsureCurlReady();
    m_easy = curl_easy_init();
    m_multi = curl_multi_init();
    reset();
}

CurlTransfer::~CurlTransfer()
{
    abort();
    curl_multi_cleanup(m_multi);
    curl_easy_cleanup(m_easy);
}

void CurlTransfer::reset()
{
    curl_easy_reset(m_easy);
    curl_easy_setopt(m_easy, CURLOPT_ERRORBUFFER, m_errorBuffer);
    curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &CurlTransfer::writeBody);
    curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_easy, CURLOPT_NOPROGRESS, 1L);
    m_upload.clear();
    m_uploadPos = 0;
    m_outcome = CurlOutcome();
}

void CurlTransfer::setUpload(const QByteArray &bytes)
{
    m_upload = bytes;
    m_uploadPos = 0;
    curl_easy_setopt(m_easy, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(m_easy, CURLOPT_READFUNCTION, &CurlTransfer::readUpload);
    curl_easy_setopt(m_easy, CURLOPT_READDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_INFILESIZE_LARGE, curl_off_t(bytes.size()));
}

size_t CurlTransfer::writeBody(char *data, size_t size, size_t count, void *self)
{
    auto *t = static_cast<CurlTransfer *>(self);
    t->m_outcome.body.append(data, qsizetype(size * count));
    return size * count;
}

size_t CurlTransfer::readUpload(char *data, size_t size, size_t count, void *self)
{
    auto *t = static_cast<CurlTransfer *>(self);
    const qsizetype n = qMin<qsizetype>(qsizetype(size * count), t->m_upload.size() - t->m_uploadPos);
    memcpy(data, t->m_upload.constData() + t->m_uploadPos, size_t(n));
    t->m_uploadPos += n;
    return size_t(n);
}

bool CurlTransfer::step()
{
    int running = 0;
    curl_multi_perform(m_multi, &running);
    int left = 0;
    while (CURLMsg *msg = curl_multi_info_read(m_multi, &left)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == m_easy) {
            m_outcome.code = msg->data.result;
            curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &m_outcome.response);
            if (m_outcome.code != CURLE_OK)
                m_outcome.error = QString::fromLocal8Bit(m_errorBuffer[0] ? m_errorBuffer
                                                                           : curl_easy_strerror(m_outcome.code));
            finish();
            return true;
        }
    }
    if (EventLoop::current().monotonicMs() >= m_deadline) {
        m_outcome.timedOut = true;
        m_outcome.code = CURLE_OPERATION_TIMEDOUT;
        m_outcome.error = QStringLiteral("No answer within the time limit");
        finish();
        return true;
    }
    return false;
}

void CurlTransfer::finish()
{
    curl_multi_remove_handle(m_multi, m_easy);
    m_running = false;
    if (m_poll)
        m_poll->setEnabled(false);
}

CurlOutcome CurlTransfer::run(int timeoutMs, int pauseMs)
{
    if (m_running)
        return CurlOutcome{CURLE_AGAIN, 0, false, QStringLiteral("A transfer is already running"), {}};
    EventLoop &loop = EventLoop::current();
    m_deadline = loop.monotonicMs() + timeoutMs;
    m_outcome.body.clear();
    curl_multi_add_handle(m_multi, m_easy);
    m_running = true;
    while (!step()) {
        // Gives the sockets a moment, then lets the program's events run.
        curl_multi_poll(m_multi, nullptr, 0, 1, nullptr);
        loop.pump(pauseMs);
    }
    return m_outcome;
}

bool CurlTransfer::start(int timeoutMs, std::function<void(const CurlOutcome &)> done, int pollMs)
{
    if (m_running)
        return false;
    EventLoop &loop = EventLoop::current();
    m_deadline = loop.monotonicMs() + timeoutMs;
    m_outcome.body.clear();
    m_done = std::move(done);
    curl_multi_add_handle(m_multi, m_easy);
    m_running = true;
    if (!m_poll) {
        m_poll = loop.createTimer();
        m_poll->setTickHandler([this] {
            if (m_running && step()) {
                auto done = std::move(m_done);
                m_done = {};
                if (done)
                    done(m_outcome);
            }
        });
    }
    m_poll->setInterval(pollMs);
    m_poll->setEnabled(true);
    return true;
}

void CurlTransfer::abort()
{
    if (m_running)
        finish();
    m_done = {};
}

} // namespace qor
