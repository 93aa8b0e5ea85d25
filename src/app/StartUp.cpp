// The start-up before the main window: options, component check, service
// names.
#include "app/StartUp.h"

#include "core/CommandLine.h"
#include "core/ComExVersion.h"
#include "core/FileVersion.h"
#include "core/UserPrompt.h"
#include "xml/XmlConfigModule.h"
#include "core/RaisedError.h"
#include "xml/XmlDocClass.h"

#include <QFileInfo>
#include <QSqlDatabase>

namespace qor {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QString kCaption = QStringLiteral("Qor5 VersionCheck");
const QString kProgramVersion = QStringLiteral(QOR_VERSION_TEXT);

bool hasGlobalDbsElement()
{
    XmlDocClass &doc = GetConfDoc();
    try {
        doc.SelectRootElement();
        if (!doc.SelectItemList(GetGeneralPath() + QStringLiteral("/*")))
            return false;
    } catch (const RaisedError &) {
        return false; // no configuration loaded
    }
    for (qint32 i = 0; i < doc.GetItemCount(); ++i) {
        const QString name = doc.GetItemName(i);
        if (name.isEmpty())
            break;
        if (name.startsWith(QLatin1String("GlobalDbsConnect")))
            return true;
    }
    return false;
}
} // namespace

StartOptions StartUp::ParseOptions(const QStringList &arguments)
{
    StartOptions o;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == QLatin1String("--headless"))
            o.headless = true;
        else if (a == QLatin1String("--service"))
            o.service = true;
        else if (a == QLatin1String("--write-unit"))
            o.writeUnit = true;
        else if (a == QLatin1String("--remove-unit"))
            o.removeUnit = true;
        else if (a.startsWith(QLatin1String("--unit-dir="))) {
            o.unitDir = a.mid(11);
        } else if (a == QLatin1String("--unit-dir")) {
            if (i + 1 >= arguments.size())
                o.error = QStringLiteral("--unit-dir needs a folder");
            else
                o.unitDir = arguments.at(++i);
        } else if (a == QLatin1String("--help")) {
            o.help = true;
        } else if (a == QLatin1String("--version")) {
            o.version = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            if (o.error.isEmpty())
                o.error = QStringLiteral("unknown option ") + a + QStringLiteral(" (qor5 --help lists the options)");
        } else {
            o.rest.append(a);
        }
    }
    return o;
}

QString StartUp::UsageText()
{
    // One row an option: its form and what it does.
    static const char *const kRows[][2] = {
        {"--headless", "run without windows, also where a display is"},
        {"--service", "run as a service (also when the service manager started the program)"},
        {"--write-unit", "write the systemd unit of the configuration and end"},
        {"--remove-unit", "remove that unit and end"},
        {"--unit-dir DIR", "the unit folder of --write-unit and --remove-unit (default /etc/systemd/system)"},
        {"--help", "print this text and end"},
        {"--version", "print the version and end"},
        {"-I", "no component check and no message boxes"},
        {"+I", "show the component check also when it passed"},
        {"+M", "main window minimised"},
        {"+H", "object windows hidden"},
        {"+V", "the interface server builds its database views"},
        {"+L", "no configuration, simulation or log save-as entries"},
        {"+C", "start in configuration mode"},
        {"+B", "beep on the state timer's ticks"},
        {"+W<n>", "wait until the processor load is below n percent"},
    };
    QString t = QStringLiteral("Usage: qor5 [options] [configuration file] [switches]\n");
    for (const auto &row : kRows)
        t += QStringLiteral("  %1  %2\n").arg(QLatin1String(row[0]), -14).arg(QLatin1String(row[1]));
    t += QStringLiteral("The configuration file is Qor5Config.Xml in the current folder when none is given.\n");
    return t;
}

StartUp::CheckResult StartUp::CheckComponents()
{
    CheckResult r;
    const bool dbsMode = hasGlobalDbsElement();
    auto line = [&r](const QString &text) { r.text += text + kCrLf; };
    line(QStringLiteral("Get VersionInfo from DLL/TLB:"));
    // The action tables are built into the program and share its version.
    line(QStringLiteral("QorAction.Tlb VersionInfo=") + kProgramVersion);
    // The workstation library is built from the same tree; only the
    // interface server needs it on this machine.
    line(QStringLiteral("QorBusi.Dll VersionInfo=") + kProgramVersion);
    const QString comEx = GetComExVersion();
    if (comEx.isEmpty()) {
        line(QStringLiteral("Qor5ComEx.dll VersionInfo= is not registered (failed >=V") + ComExMinVersion
             + QStringLiteral(" is required)"));
        r.passed = false;
    } else if (CompareVersion(comEx, ComExMinVersion) < 0) {
        line(QStringLiteral("Qor5ComEx.dll VersionInfo=") + comEx + QStringLiteral(" (failed >=V") + ComExMinVersion
             + QStringLiteral(" is required)"));
        r.passed = false;
    } else {
        line(QStringLiteral("Qor5ComEx.dll VersionInfo=") + comEx);
    }
    line(QString());
    line(QStringLiteral("Get VersionInfo from Registry:"));
    line(QStringLiteral("pugixml VersionInfo=built in"));
    // The PMS database is reached through QtSql's PostgreSQL driver.
    const QStringList drivers = QSqlDatabase::drivers();
    line(QStringLiteral("QtSql drivers=") + drivers.join(u' '));
    if (!drivers.contains(QStringLiteral("QPSQL")))
        line(QStringLiteral("QPSQL is not registered"));
    // The interface server reaches the PMS database through QtSql: its
    // embedded SQLite file or a PostgreSQL server.
    r.dbsModeDone = drivers.contains(QStringLiteral("QSQLITE")) || drivers.contains(QStringLiteral("QPSQL"));
    if (!r.dbsModeDone) {
        line(QStringLiteral("PMS database components are not registered"));
        if (dbsMode)
            r.passed = false;
    }
    return r;
}

bool StartUp::RunComponentCheck(bool &pbDbsModeDone, const std::function<void(const QString &)> &out)
{
    if (CheckCmdSwitch(CmdSwitch_Unattended)) {
        pbDbsModeDone = true;
        return true;
    }
    for (;;) {
        const CheckResult r = CheckComponents();
        pbDbsModeDone = r.dbsModeDone;
        if (!r.passed) {
            out(r.text);
            const int answer = UserPrompt::current().messageBox(r.text, 2 + 48, kCaption + QStringLiteral(" failed"));
            if (answer == UserPrompt::Retry)
                continue;
            return answer != UserPrompt::Abort;
        }
        if (CheckCmdSwitch(CmdSwitch_ShowCheckResult)) {
            out(r.text);
            const int answer = UserPrompt::current().messageBox(r.text, 1, kCaption + QStringLiteral(" successfully"));
            return answer != UserPrompt::Cancel;
        }
        return true;
    }
}

QString StartUp::ServiceName(const QString &psConfigPath)
{
    QString path = psConfigPath;
    if (path.size() > 50)
        path = QStringLiteral("...") + path.right(50);
    path.replace(u'\\', u'_');
    path.replace(u'/', u'_');
    return QStringLiteral("Qor5 ") + path;
}

QString StartUp::ServiceDisplayName(const QString &psConfigPath)
{
    return QStringLiteral("Qor5Service (") + QFileInfo(psConfigPath).fileName() + QStringLiteral(")");
}

QString StartUp::ServiceDescription(const QString &psConfigPath)
{
    return QStringLiteral("Starts Qor5 as service via ") + psConfigPath;
}

QString StartUp::ConfigurationName(const QString &psConfigPath)
{
    QString path = psConfigPath;
    path.replace(u'\\', u'/');
    const QFileInfo info(path);
    QString name = info.completeBaseName();
    if (name.compare(QFileInfo(ConfFileNameFromCommandLine(QString())).completeBaseName(), Qt::CaseInsensitive) == 0)
        name = QFileInfo(info.path()).fileName();
    QString typed;
    for (const QChar c : std::as_const(name)) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'
                           || c == u'.';
        if (plain)
            typed += c;
        else if (!typed.endsWith(u'-'))
            typed += u'-';
    }
    while (typed.startsWith(u'-') || typed.startsWith(u'.'))
        typed.remove(0, 1);
    while (typed.endsWith(u'-'))
        typed.chop(1);
    return typed.isEmpty() ? QStringLiteral("default") : typed;
}

QString StartUp::UnitName(const QString &psConfigPath)
{
    return QStringLiteral("qor5-") + ConfigurationName(psConfigPath) + QStringLiteral(".service");
}

} // namespace qor
