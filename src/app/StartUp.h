// What happens before the main window exists: the program's own long
// options are taken off the command line (the rest is the configuration
// path and its switches), the start delay of "+W" runs, the components the
// program depends on are checked (skipped with "-I"), the service's name and
// unit are derived from the configuration path, and the run mode is
// decided: as a service when the service manager started the process or
// "--service" is given, else as an application.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace qor {

struct StartOptions
{
    bool headless = false;
    bool service = false;
    bool writeUnit = false;
    bool removeUnit = false;
    bool help = false;
    bool version = false;
    QString unitDir;
    // The arguments that are not options of ours, in their order.
    QStringList rest;
    // An option that needs a value came without one, or a long option that
    // the program does not know: the one line to tell the user.
    QString error;
};

class StartUp
{
public:
    // Takes "--headless", "--service", "--write-unit", "--remove-unit",
    // "--unit-dir DIR" (also "--unit-dir=DIR"), "--help" and "--version" off
    // the arguments. None of them holds a switch text once upper-cased, and
    // they never reach the switch test. Any other argument that begins with
    // "--" is an error: a mistyped option must not be taken for the
    // configuration path.
    static StartOptions ParseOptions(const QStringList &arguments);
    // What "--help" prints: the usage line, then one line for each long
    // option and each switch.
    static QString UsageText();

    // The component check: the lines of its result and whether it passed.
    // In database mode (an element of the general node whose name begins
    // with "GlobalDbsConnect") the database components count.
    struct CheckResult
    {
        QString text;
        bool passed = true;
        bool dbsModeDone = false;
    };
    static CheckResult CheckComponents();

    // The start-up check and its answer: false when the program is to end.
    // "-I" skips the check; a failed check offers Abort, Retry and Ignore,
    // a passed one with "+I" OK and Cancel. Without a box (headless) the
    // result is only written out and the start goes on.
    static bool RunComponentCheck(bool &pbDbsModeDone, const std::function<void(const QString &)> &out);

    // The service's name: "Qor5 " and the configuration path (its last 50
    // characters after "..." when longer) with every folder separator
    // replaced by "_".
    static QString ServiceName(const QString &psConfigPath);
    static QString ServiceDisplayName(const QString &psConfigPath);
    static QString ServiceDescription(const QString &psConfigPath);
    // The configuration's name: the file's name without its extension, or
    // the name of its folder when the file has the default name
    // ("/etc/qor5/hotel/Qor5Config.Xml" is "hotel"), with every run of
    // characters other than letters, digits, "_" and "." as one "-".
    static QString ConfigurationName(const QString &psConfigPath);
    // The systemd unit name, one a person can type: "qor5-", the
    // configuration's name and ".service".
    static QString UnitName(const QString &psConfigPath);
};

} // namespace qor
