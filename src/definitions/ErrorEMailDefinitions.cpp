// Error e-mail definitions.
#include "definitions/ErrorEMailDefinitions.h"

#include "core/ValueTests.h"
#include "core/CryptMethods.h"
#include "xml/XmlConfigModule.h"
#include "definitions/DefinitionPlatform.h"
#include "definitions/DefinitionRun.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <QSet>

namespace qor {

namespace {

const QString MailerItem = QStringLiteral("ErrorEMail");
const QString SampleRecipient = QStringLiteral("qor5.errors@example.com");

// Example servers of public mail providers.
const QString CommonServer1 = QStringLiteral("smtp.gmail.com");
const QString CommonServer2 = QStringLiteral("smtp.mail.yahoo.com");
const QString CdoServer3 = QStringLiteral("smtp.gmx.net:465");
const QString CdoServer4 = QStringLiteral("smtp.web.de:465");
const QString MailerServer3 = QStringLiteral("smtp.gmx.net");
const QString MailerServer4 = QStringLiteral("smtp.web.de:587");

struct SmtpItem
{
    const char16_t *name;
    const char16_t *placeholder;
    const char16_t *profileValue;
    const char16_t *help;
};

const SmtpItem SmtpItems[] = {
    {u"SmtpServer", u"(SMTPServer)", u"SMTP server",
     u"Define the adress of the SMTP server (optional port like \"[SmtpServAddr]:[SmtpServPort]\" is possible)"},
    {u"UserAccount", u"(SMTPAccount)", u"Login", u"Define the UserAccount for SMTP LOGIN"},
    {u"PassWord", u"(SMTPPassWord)", u"Pwd", u"Define the PassWord for SMTP LOGIN"},
    {u"SmtpSender", u"(FromEMailAddr)", u"Sender",
     u"Define the EMail senders name (a known adress may be required by the SMTP server)"},
};

bool usesMailerProgram(const QString &mailer)
{
    return mailer.toUpper().endsWith(QStringLiteral("BLAT.EXE"));
}

bool usesCdo(const QString &mailer)
{
    return mailer.toUpper() == QStringLiteral("MS-CDO");
}

// Declares one SMTP item; true when its data are incomplete.
bool declareSmtpItem(DefinitionRun &run, const QString &path, const QString &mailer, const SmtpItem &smtp)
{
    const QString name = QString::fromUtf16(smtp.name);
    const QString placeholder = QString::fromUtf16(smtp.placeholder);
    const bool password = name == QStringLiteral("PassWord");
    QString value = placeholder;
    if (ConfExist(path, name))
        value = ReadConf(path, name);
    bool fromProfile = false;
    if ((value == placeholder || !HasValue(value)) && usesMailerProgram(mailer)) {
        value = DefinitionPlatform::current().mailerProfileValue(QString::fromUtf16(smtp.profileValue));
        fromProfile = true;
    }
    bool incomplete = false;
    if (value == placeholder || !HasValue(value)) {
        value = placeholder;
        incomplete = true;
    } else if (password && fromProfile) {
        value = EncryptText(value, GetDefCryptParam(), CryptForm_Base64);
    }
    QList<Variant> values = {Variant(value)};
    if (name == QStringLiteral("SmtpServer")) {
        const bool cdo = usesCdo(mailer);
        for (const QString &example : {CommonServer1, CommonServer2, cdo ? CdoServer3 : MailerServer3,
                                       cdo ? CdoServer4 : MailerServer4})
            values.append(Variant(example == value ? placeholder : example));
    }
    run.item(values, name, path, 4, QString::fromUtf16(smtp.help), value, Variant(), Variant(), false,
             ResultUse::Examined, password ? ConfValueKind::Masked : ConfValueKind::Plain);
    return incomplete;
}

} // namespace

void DefErrorEMail(DefinitionRun &run)
{
    const QString generalPath = GetGeneralPath();
    run.item(TextValues({QStringLiteral("N"), QStringLiteral("C:\\Morvane\\Qor5\\Blat\\Blat.Exe"),
                         QStringLiteral("MS-CDO"), QStringLiteral("OutLook"), QStringLiteral("BatchJob")}),
             MailerItem, generalPath, 20,
             QStringLiteral("Define the program name if \"ErrorEMail\" feature should be enabled (for further "
                            "informations see the \"QOR5_Help.chm\")"),
             QStringLiteral("N"));
    const QString mailer = ReadConf(generalPath, MailerItem);
    if (mailer == QStringLiteral("N"))
        return;

    const QString path = generalPath + QStringLiteral("/ErrorEMail");
    run.folder(MailerItem, path, QStringLiteral("The \"ErrorEMail\" configuration"), ResultUse::Examined);
    const QString subject = QStringLiteral("QOR5 Error in \"HotelName\"/\"InterfaceName\"");
    run.item({Variant(subject)}, QStringLiteral("Subject"), path, 4, QStringLiteral("Define the EMail subject"),
             subject);

    if (usesMailerProgram(mailer) || usesCdo(mailer)) {
        bool incomplete = declareSmtpItem(run, path, mailer, SmtpItems[0]);
        const bool cdo = usesCdo(mailer);
        run.item(cdo ? TextValues({QStringLiteral("N"), QStringLiteral("Y")}) : TextValues({QStringLiteral("N")}),
                 QStringLiteral("SmtpSsl"), path, 4,
                 QStringLiteral("Enable SSL encryption (e.g. used by ") + CommonServer2 + QStringLiteral(", ")
                     + CdoServer4 + QStringLiteral(" or ") + CdoServer3 + QLatin1Char(')'),
                 QStringLiteral("N"), Variant(), Variant(), true);
        for (int i = 1; i < 4; ++i)
            incomplete = declareSmtpItem(run, path, mailer, SmtpItems[i]) || incomplete;
        if (incomplete)
            throw RaisedError(EMail_InvAccount, QString(),
                              QStringLiteral("SmtpServer is not configured properly. Please set the missing "
                                             "ErrorEmail parameters manually."));
    }

    const bool batchJob = mailer.toUpper() == QStringLiteral("BATCHJOB");
    const QString test = batchJob
        ? DefinitionPlatform::current().currentFolder() + QLatin1Char('\\') + QStringLiteral("Qor5Error.Bat")
        : SampleRecipient;
    run.item({Variant(test)}, QStringLiteral("EMailTest"), path, 32, QStringLiteral("Test the ErrorEMail feature"),
             test, Variant(), Variant(), true);
    run.item({Variant(QStringLiteral("N"))}, QStringLiteral("EMailZipLog"), path, 32,
             QStringLiteral("Define a compress tool for LogFile attachments"), QStringLiteral("N"));

    const QList<Variant> recipients = TextValues(
        {QStringLiteral("N"), test, test + QStringLiteral("|ObjLog"), test + QStringLiteral("|ZipLog")});
    const QString helpTemplate = batchJob
        ? QStringLiteral("Define the batch job command line for \"<ErrNumDescr>\" and the type of LogFile attachment "
                         "(for further informations see the \"QOR5_Help.chm\")")
        : QStringLiteral("Define EMail address for \"<ErrNumDescr>\" and the type of LogFile attachment (for further "
                         "informations see the \"QOR5_Help.chm\")");
    // Numbers without a name of their own share the item "Unknown"; it is
    // declared once, where the first of them stands.
    QSet<QString> declared;
    for (quint32 number = 0x80040001u; number <= 0x800400BBu; ++number) {
        const QString name = GetErrName(qint32(number));
        if (name.startsWith(QStringLiteral("EMail")) || declared.contains(name))
            continue;
        declared.insert(name);
        QString help = helpTemplate;
        help.replace(QStringLiteral("<ErrNumDescr>"), name);
        run.item(recipients, name, path, 4, help, QStringLiteral("N"));
    }
}

} // namespace qor
