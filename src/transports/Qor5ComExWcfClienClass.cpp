// The extension component's web-service client on Qt WebSockets.
#include "transports/Qor5ComExWcfClienClass.h"

#include "layers/CommMainClass.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "transports/TcpSettings.h"

#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>
#include <QWebSocket>

namespace qor {

namespace {
const QString ClassName = QStringLiteral("Qor5ComExWcfClienClass");

Qor5ComExWcfClienClass::Maker &maker()
{
    static Qor5ComExWcfClienClass::Maker m;
    return m;
}
} // namespace

Qor5ComExWcfClienClass::Qor5ComExWcfClienClass(QObject *parent) : WcfComponent(ClassName, parent) {}

Qor5ComExWcfClienClass::~Qor5ComExWcfClienClass() = default;

void Qor5ComExWcfClienClass::setMaker(Maker m)
{
    maker() = std::move(m);
}

std::unique_ptr<Qor5ComExWcfClienClass> Qor5ComExWcfClienClass::create()
{
    return maker() ? maker()() : std::make_unique<Qor5ComExWcfClienClass>();
}

bool Qor5ComExWcfClienClass::Init(const QStringList &settings)
{
    if (settings.size() < 9)
        raise(Config_InvValue, QStringLiteral("Init"), QStringLiteral("Nine settings expected"));
    readCommonSettings(settings);
    m_user = settings.value(5);
    m_password = settings.value(6);
    m_domain = settings.value(7);
    m_secure = UseTls;
    return true;
}

bool Qor5ComExWcfClienClass::ClienInit()
{
    m_open = true;
    return true;
}

bool Qor5ComExWcfClienClass::ClienClose()
{
    m_open = false;
    closeConnection();
    return true;
}

bool Qor5ComExWcfClienClass::ConnectHost(qint32 &)
{
    if (!m_open)
        raise(Comm_Connect, QStringLiteral("ConnectHost"), QStringLiteral("The client channel is not set up"));
    if (connected())
        return true;
    QUrl url;
    url.setScheme(m_secure ? QStringLiteral("wss") : QStringLiteral("ws"));
    url.setHost(m_address);
    url.setPort(m_port);
    url.setPath(EndpointPath);
    QNetworkRequest request(url);
    if (!m_user.isEmpty() || !m_password.isEmpty()) {
        const QString user = m_domain.isEmpty() ? m_user : m_domain + QLatin1Char('\\') + m_user;
        request.setRawHeader("Authorization", "Basic " + (user.toUtf8() + ':' + m_password.toUtf8()).toBase64());
    }
    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    if (m_secure && !CaFile.trimmed().isEmpty()) {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        const QList<QSslCertificate> authorities = QSslCertificate::fromPath(CaFile.trimmed(), QSsl::Pem);
        if (authorities.isEmpty()) {
            delete socket;
            raise(Config_InvValue, QStringLiteral("ConnectHost"),
                  QStringLiteral("No PEM certificate in \"%1\"").arg(CaFile.trimmed()));
        }
        config.addCaCertificates(authorities);
        socket->setSslConfiguration(config);
    }
    QPointer<QWebSocket> guard = socket;
    bool failed = false;
    QString reason;
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [&failed, &reason, socket](QAbstractSocket::SocketError) {
        failed = true;
        reason = socket->errorString();
    });
    socket->open(request);
    const bool done = WaitUntil(
        [&] { return !guard || failed || guard->state() == QAbstractSocket::ConnectedState; }, m_sendTimeOut, 2);
    if (guard)
        guard->disconnect(this);
    if (!guard || failed || !done || guard->state() != QAbstractSocket::ConnectedState) {
        if (guard) {
            guard->abort();
            guard->deleteLater();
        }
        if (failed)
            raise(Comm_Connect, QStringLiteral("ConnectHost"), reason);
        return false;
    }
    attach(socket);
    changeState(Variant(true));
    return true;
}

bool Qor5ComExWcfClienClass::ClienRegister()
{
    return false;
}

qint16 Qor5ComExWcfClienClass::State() const
{
    if (!m_open)
        return CommOff;
    return connected() ? CommSync : CommAsyn;
}

} // namespace qor

