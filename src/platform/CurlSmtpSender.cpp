// SMTP sending on libcurl: envelope, header lines, a MIME body with the text
// and the attached files.
#include "platform/CurlSmtpSender.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUrl>
#include <QUuid>

#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace qor {

namespace {

void initCurlOnce()
{
    // Global setup must not run twice at the same time, and call_once makes parallel first sends
    // wait for it.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A header text as it may travel: ASCII as it is, anything else as encoded
// words of UTF-8 in Base64, each short enough for one header line.
QByteArray encodedHeaderText(const QString &text)
{
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() >= 32 && c.unicode() < 127;
    if (ascii)
        return text.toLatin1();

    // 45 bytes become 60 Base64 characters, and with the 12 of "=?UTF-8?B?" and "?=" a word has
    // 72, within the 75 that an encoded word may have.
    constexpr qsizetype wordBytes = 45;
    QByteArray result;
    QByteArray chunk;
    const auto flush = [&] {
        if (chunk.isEmpty())
            return;
        // Mail readers drop the blank between two encoded words, so the text joins up again
        // without a gap.
        if (!result.isEmpty())
            result += ' ';
        result += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair stays in one word.
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = text.mid(i, n).toUtf8();
        // Whole characters are added, so no UTF-8 sequence is split between words: with 44 bytes
        // collected, a two-byte letter would make 46 and starts a new word.
        if (chunk.size() + bytes.size() > wordBytes)
            flush();
        chunk += bytes;
        i += n - 1;
    }
    flush();
    return result;
}

QByteArray angle(const QString &address)
{
    return "<" + MailHeaderLine(address).toUtf8() + ">";
}

struct CurlCleanup
{
    void operator()(CURL *curl) const { curl_easy_cleanup(curl); }
};
struct MimeCleanup
{
    void operator()(curl_mime *mime) const { curl_mime_free(mime); }
};
struct ListCleanup
{
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

// Owns a list that curl only points to. Both lists in send() therefore live until the transfer is
// over.
class CurlList
{
public:
    // The line is copied into the list, so a temporary may be passed. Releasing the old head keeps
    // it from being freed while the grown list still starts with it.
    void append(const QByteArray &line) { m_list.reset(curl_slist_append(m_list.release(), line.constData())); }
    curl_slist *get() const { return m_list.get(); }

private:
    std::unique_ptr<curl_slist, ListCleanup> m_list;
};

int progressCallback(void *clientp, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // Curl calls this repeatedly during the transfer, and a value other than 0 makes it stop with
    // CURLE_ABORTED_BY_CALLBACK. The flag may be set from another thread.
    const auto *cancel = static_cast<const std::atomic<bool> *>(clientp);
    return cancel && cancel->load() ? 1 : 0;
}

} // namespace

SmtpResult CurlSmtpSender::send(const SmtpServerSettings &server, const SmtpMessage &message,
                                const std::atomic<bool> *cancel)
{
    initCurlOnce();
    SmtpResult result;
    // One entry may hold several addresses, so the list is flattened first: each address needs its
    // own envelope recipient.
    const QStringList recipients = [&] {
        QStringList all;
        for (const QString &to : message.to)
            all << SplitMailAddresses(to);
        return all;
    }();
    if (MailHeaderLine(server.host).isEmpty()) {
        result.errorText = QStringLiteral("No SMTP server is set");
        return result;
    }
    if (recipients.isEmpty()) {
        result.errorText = QStringLiteral("No recipient is set");
        return result;
    }

    // Declared before the lists and the MIME tree, so the handle is cleaned up after they are
    // freed.
    std::unique_ptr<CURL, CurlCleanup> curl(curl_easy_init());
    if (!curl) {
        result.errorText = QStringLiteral("The SMTP library could not be started");
        return result;
    }
    CURL *h = curl.get();
    // Starts out empty, so that a failure for which curl writes no text can be told apart at the
    // end.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // The same name serves the greeting and the Message-ID, with the machine's host name when none
    // is set.
    const QString helo = server.heloName.isEmpty() ? QSysInfo::machineHostName() : server.heloName;
    // The URL's path is the name given in the greeting.
    const QByteArray url = (SmtpUrl(server) + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(MailHeaderLine(helo))))
                               .toUtf8();
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    // Keeps curl from using signals for its timeouts, which would be unsafe in a program with
    // several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // This limit spans the whole transfer, so large attachments must fit into it too; the next one
    // bounds only connecting.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(server.timeoutMs));
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(server.timeoutMs));
    // On port 465 TLS starts with the connection itself. On other ports the session begins in
    // plain text and must be upgraded; with CURLUSESSL_ALL the transfer fails if the server does
    // not offer that.
    if (server.useTls && server.port != 465)
        curl_easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    const QByteArray user = server.user.toUtf8();
    const QByteArray password = server.password.toUtf8();
    // Without a user name no login is set up.
    if (!user.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    }
    if (cancel) {
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, progressCallback);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool> *>(cancel));
        // Curl calls the progress function only when this option is switched off.
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    }

    const QString from = MailHeaderLine(message.from);
    // An empty sender becomes the null address "<>", and the From header line is then left out.
    const QByteArray envelopeFrom = from.isEmpty() ? QByteArray("<>") : angle(from);
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, envelopeFrom.constData());
    CurlList rcpt;
    for (const QString &to : recipients)
        rcpt.append(angle(to));
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt.get());

    CurlList headers;
    headers.append("Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1());
    if (!from.isEmpty())
        headers.append("From: " + angle(from));
    headers.append("To: " + recipients.join(QStringLiteral(", ")).toUtf8());
    headers.append("Subject: " + encodedHeaderText(MailHeaderLine(message.subject)));
    headers.append("Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@"
                   + MailHeaderLine(helo).toUtf8() + ">");
    // With a MIME body curl takes the mail's header lines from this option and adds those that
    // describe the content itself.
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

    std::unique_ptr<curl_mime, MimeCleanup> mime(curl_mime_init(h));
    curl_mimepart *text = curl_mime_addpart(mime.get());
    const QByteArray body = message.body.toUtf8();
    // The size is passed along, so the body does not end early at a zero character, and curl
    // copies the data.
    curl_mime_data(text, body.constData(), size_t(body.size()));
    curl_mime_type(text, "text/plain; charset=UTF-8");
    curl_mime_encoder(text, "quoted-printable");
    for (const QString &path : message.attachments) {
        curl_mimepart *file = curl_mime_addpart(mime.get());
        const QByteArray localPath = QFile::encodeName(path);
        // Only the path is stored here; the content is read during the transfer, so the file must
        // stay in place until then.
        curl_mime_filedata(file, localPath.constData());
        curl_mime_type(file, "application/octet-stream");
        curl_mime_encoder(file, "base64");
    }
    curl_easy_setopt(h, CURLOPT_MIMEPOST, mime.get());

    const CURLcode code = curl_easy_perform(h);
    if (code == CURLE_OK) {
        result.accepted = true;
        return result;
    }
    result.timedOut = code == CURLE_OPERATION_TIMEDOUT;
    // Curl's detailed text is preferred, and the general one for the code is used when the buffer
    // is still empty.
    result.errorText = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
    // Comes last to replace curl's wording about a callback, which would tell the user nothing.
    if (code == CURLE_ABORTED_BY_CALLBACK)
        result.errorText = QStringLiteral("Sending was cancelled");
    return result;
}

QString CurlSmtpSender::libraryVersion()
{
    // Asks the library loaded at run time, which may differ from the headers used for building.
    return QString::fromLatin1(curl_version_info(CURLVERSION_NOW)->version);
}

} // namespace qor
