// The HTTP client of the extension component: sends each record in one
// request to the configured URL and hands every answer back as an event; with
// a poll interval it also asks the server for data at that interval, after a
// connect request. Requests go one at a time through libcurl on the event
// loop, so a server that never answers ends in a time-out of AnswerTimeout
// milliseconds without holding up the program; a failed request comes back
// as an error array (number, description, source). Header definitions are
// lists of "Name","Value" pairs separated by "|"; "<QorAuthKey>" in a value
// stands for the per-link authorisation key, which every request carries in
// the header QorAuthKey when no definition names that header.
#pragma once

#include "core/Variant.h"
#include "layers/CommMainClass.h"

#include <curl/curl.h>

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>

namespace qor {

class CurlTransfer;
class Timer;

// The pairs of a header definition list; raises Config_InvValue for an
// entry that is not two quoted texts separated by a comma.
QList<QPair<QString, QString>> ParseHeaderList(const QString &definitions);

class Qor5ComExHttpClass
{
public:
    Qor5ComExHttpClass();
    ~Qor5ComExHttpClass();
    Qor5ComExHttpClass(const Qor5ComExHttpClass &) = delete;
    Qor5ComExHttpClass &operator=(const Qor5ComExHttpClass &) = delete;

    // Checks the settings and fills psMonText with the init line.
    bool Init(QString &psMonText);
    qint16 AllowState() const { return m_allowState; }
    void setAllowState(qint16 state);
    qint16 CommState = CommOff;
    // Queues one request with the buffer as its body.
    bool Send(const QString &psBuffer);
    bool SetSecureProt(const QString &psProt);

    QString OpenMethod = QStringLiteral("POST");
    QString RequestHeader;
    QString RequestHeaderPoll;
    QString RequestHeaderConn;
    QString ServerUrl;
    QString HttpUser;
    QString HttpPassWord;
    QString RequestUrl;
    bool CertErrIgnore = false;
    QString ClientCert;
    double PollReceiveData = 0;
    qint32 ResolveTimeout = -1;
    qint32 ConnectTimeout = 3000;
    qint32 SendTimeout = 7000;
    qint32 ReceiveTimeout = 10000;
    qint32 AnswerTimeout = 10000;
    QString AuthKey;

    std::function<void(qint16 piCommState)> OnChangeState;
    std::function<void(qint32 piLineMessLvl, const QString &psBuffer)> OnMonDisplayMess;
    std::function<void(const QString &psBuffer, const Variant &pvError)> OnReceived;

    // Requests waiting or running.
    int pendingRequests() const { return int(m_queue.size()) + (m_busy ? 1 : 0); }

private:
    enum class Kind { Data, Poll, Connect };
    struct Request
    {
        Kind kind;
        QByteArray body;
    };
    void enqueue(Kind kind, const QByteArray &body);
    void startNext();
    void finished(const Request &request, qint32 number, const QString &text, const QString &source,
                  const QByteArray &body);
    void changeState(qint16 state);
    void pollTick();
    QList<QPair<QString, QString>> headersFor(Kind kind) const;

    qint16 m_allowState = CommOff;
    qint16 m_linkState = CommOff;
    qint32 m_sslVersion = 0;
    std::unique_ptr<CurlTransfer> m_transfer;
    // The header list of the running request (owned; curl keeps a pointer).
    ::curl_slist *m_headerList = nullptr;
    std::unique_ptr<Timer> m_poll;
    std::deque<Request> m_queue;
    bool m_busy = false;
    Request m_current{Kind::Data, {}};
};

} // namespace qor
