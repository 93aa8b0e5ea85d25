// Reading the error e-mail settings from the configuration store.
#include "monitor/ErrorEMailConf.h"

#include "core/CryptMethods.h"
#include "xml/XmlConfigModule.h"
#include "monitor/QorEMailModule.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

namespace qor {

namespace {

QString deciphered(const QString &stored)
{
    if (!IsCrypted(Variant(stored)))
        return stored;
    try {
        return DecryptText(stored, GetDefCryptParam());
    } catch (const RaisedError &) {
        // A password that cannot be deciphered is no password; the server's
        // refusal then shows in the monitor line of the mail.
        return QString();
    }
}

} // namespace

QString GetErrorEMailPath()
{
    return GetGeneralPath() + QStringLiteral("/ErrorEMail");
}

QStringList ErrorEMailItemNames()
{
    QStringList names;
    for (qint32 n = 1; n <= ErrGlobalRelNum; ++n) {
        const QString name = GetErrName(ErrBase + n);
        if (name != u"Unknown" && !name.startsWith(u"EMail"))
            names << name;
    }
    return names;
}

ErrorEMailSettings ReadErrorEMailConf()
{
    ErrorEMailSettings settings;
    const QString path = GetErrorEMailPath();
    const auto read = [&path](const char *name) { return ReadConf(path, QString::fromLatin1(name), true); };
    settings.tool = ReadConf(GetGeneralPath(), QStringLiteral("ErrorEMail"), true);
    settings.subject = read("Subject");
    settings.smtpServer = read("SmtpServer");
    settings.smtpSsl = read("SmtpSsl");
    settings.userAccount = read("UserAccount");
    settings.password = deciphered(read("PassWord"));
    if (ConfExist(path, QStringLiteral("SmtpSender")))
        settings.smtpSender = read("SmtpSender");
    settings.emailTest = read("EMailTest");
    settings.emailZipLog = read("EMailZipLog");
    for (const QString &name : ErrorEMailItemNames()) {
        const QString item = ReadConf(path, name, true);
        if (!item.isEmpty())
            settings.errorItems.insert(name, item);
    }
    return settings;
}

void InstallErrorEMail()
{
    static QorEMailMailer mailer;
    InstallErrorEMailSettingsReader(ReadErrorEMailConf);
    ErrorMailer::install(&mailer);
}

} // namespace qor
