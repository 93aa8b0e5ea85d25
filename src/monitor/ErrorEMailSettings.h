// The settings of the error e-mails as the notification reads them: the tool
// of the general node and the items of its ErrorEMail node. The caller fills
// them (from the configuration file in the program, directly in tests) and
// installs the reader; each use reads them anew.
#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <optional>

namespace qor {

struct ErrorEMailSettings
{
    // The e-mail tool: "N" (off), a path ending in the mailer program's name,
    // "MS-CDO", "OutLook" or "BatchJob".
    QString tool = QStringLiteral("N");
    QString subject;
    // Host name or address, optionally ":" and the port.
    QString smtpServer;
    // "Y" insists on TLS.
    QString smtpSsl;
    QString userAccount;
    // The password in the clear, already deciphered by the reader.
    QString password;
    // The sender address; none when the item is missing from the node.
    std::optional<QString> smtpSender;
    QString emailTest;
    // "N", or the compression program that switches on the archive of all
    // log files.
    QString emailZipLog = QStringLiteral("N");
    // The items named after the errors ("Comm_Connect", "Err_Global", ...);
    // a missing item reads as empty.
    QHash<QString, QString> errorItems;
    // Limit for one mail's exchange with the server.
    int timeoutMs = 30000;
};

using ErrorEMailSettingsReader = std::function<ErrorEMailSettings()>;

// Installs the reader (an empty one: e-mails off); returns the previous.
ErrorEMailSettingsReader InstallErrorEMailSettingsReader(ErrorEMailSettingsReader reader);
// The settings as the installed reader gives them now.
ErrorEMailSettings ReadErrorEMailSettings();

} // namespace qor
