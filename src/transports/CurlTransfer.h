// One transfer of libcurl run on the program's event loop: the easy handle
// goes into a multi handle that is driven a step at a time, so the event
// thread never waits on a server. Two ways to run it: RunTransfer waits for
// the end while letting pending events run (other links go on meanwhile),
// and CurlTransfer::start runs it in the background and calls back on the
// event thread. The time limit is measured on the event loop's clock.
#pragma once

#include <QByteArray>
#include <QString>
#include <curl/curl.h>
#include <functional>
#include <memory>

namespace qor {

class Timer;

struct CurlOutcome
{
    CURLcode code = CURLE_OK;
    long response = 0;      // the server's last reply code
    bool timedOut = false;  // the time limit of the event loop's clock ran out
    QString error;          // curl's text of the failure
    QByteArray body;        // what was received
    bool ok() const { return code == CURLE_OK && !timedOut; }
};

// Makes libcurl ready once per process.
void EnsureCurlReady();

// The bytes to upload and the received body of one transfer; set up by
// prepareEasy on the easy handle.
class CurlTransfer
{
public:
    CurlTransfer();
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer &) = delete;
    CurlTransfer &operator=(const CurlTransfer &) = delete;

    CURL *easy() const { return m_easy; }
    // Resets the handle to a fresh transfer (the connection is kept for
    // reuse); received bytes go into the outcome's body.
    void reset();
    // Uploads these bytes (CURLOPT_UPLOAD with a read callback).
    void setUpload(const QByteArray &bytes);

    // Runs the transfer to its end, letting events run every pauseMs.
    CurlOutcome run(int timeoutMs, int pauseMs = 5);
    // Starts the transfer and returns at once; done is called from the
    // event loop with the outcome. False when a transfer is already running.
    bool start(int timeoutMs, std::function<void(const CurlOutcome &)> done, int pollMs = 10);
    bool isRunning() const { return m_running; }
    // Stops a started transfer; done is not called.
    void abort();

private:
    static size_t writeBody(char *data, size_t size, size_t count, void *self);
    static size_t readUpload(char *data, size_t size, size_t count, void *self);
    // One step; true when the transfer has ended (outcome filled).
    bool step();
    void finish();

    CURL *m_easy = nullptr;
    CURLM *m_multi = nullptr;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
    QByteArray m_upload;
    qsizetype m_uploadPos = 0;
    CurlOutcome m_outcome;
    bool m_running = false;
    qint64 m_deadline = 0;
    std::unique_ptr<Timer> m_poll;
    std::function<void(const CurlOutcome &)> m_done;
};

} // namespace qor
