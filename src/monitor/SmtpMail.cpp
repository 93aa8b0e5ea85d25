// Mail addresses and server addresses for SMTP, and the seam through which
// a mail reaches the sender in force.
#include "monitor/SmtpMail.h"

#include <QRegularExpression>

namespace qor {

namespace {

SmtpSender *installedSender = nullptr;

// Refuses every mail: a library that sends no mail installs no sender.
class NoSmtpSender : public SmtpSender
{
public:
    SmtpResult send(const SmtpServerSettings &, const SmtpMessage &, const std::atomic<bool> *) override
    {
        SmtpResult result;
        result.errorText = QStringLiteral("No SMTP sender is available");
        return result;
    }
    QString libraryVersion() override { return QStringLiteral("none"); }
};

} // namespace

QStringList SplitMailAddresses(const QString &addresses)
{
    QStringList result;
    const QStringList parts = addresses.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts);
    for (QString part : parts) {
        if (part.startsWith(u'<'))
            part.remove(0, 1);
        if (part.endsWith(u'>'))
            part.chop(1);
        if (!part.isEmpty())
            result << part;
    }
    return result;
}

QString MailHeaderLine(const QString &text)
{
    QString line = text;
    line.replace(QRegularExpression(QStringLiteral("[\\r\\n]+")), QStringLiteral(" "));
    return line.trimmed();
}

QString SmtpUrl(const SmtpServerSettings &server)
{
    const QString scheme = server.port == 465 ? QStringLiteral("smtps") : QStringLiteral("smtp");
    return QStringLiteral("%1://%2:%3").arg(scheme, MailHeaderLine(server.host)).arg(server.port);
}

SmtpSender &SmtpSender::current()
{
    if (installedSender)
        return *installedSender;
    static NoSmtpSender none;
    return none;
}

SmtpSender *SmtpSender::install(SmtpSender *sender)
{
    SmtpSender *previous = installedSender;
    installedSender = sender;
    return previous;
}

SmtpResult SendSmtpMail(const SmtpServerSettings &server, const SmtpMessage &message,
                        const std::atomic<bool> *cancel)
{
    return SmtpSender::current().send(server, message, cancel);
}

QString SmtpLibraryVersion()
{
    return SmtpSender::current().libraryVersion();
}

} // namespace qor
