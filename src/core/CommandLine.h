// The program's command line as one text: the configuration file's path,
// then switches after its last ".XML". The start-up form, the main window,
// the object windows, the editor and some transports ask for switches; the
// configuration store takes the file name from it.
#pragma once

#include <QString>
#include <QStringList>

namespace qor {

// Codes of CheckCmdSwitch.
enum CmdSwitchCode : qint32 {
    CmdSwitch_ShowCheckResult = 0, // "+I": show the component check also when it succeeds
    CmdSwitch_Unattended = 1,      // "-I": no check, no message boxes, start as application
    CmdSwitch_Minimised = 2,       // "+M": main window minimised
    CmdSwitch_HideObjects = 3,     // "+H": object windows hidden
    CmdSwitch_BuildViews = 4,      // "+V": the interface server builds its database views
    CmdSwitch_LockMenus = 5,       // "+L": no configuration, simulation or log save-as entries
    CmdSwitch_ConfigMode = 6,      // "+C": start in configuration mode
    CmdSwitch_Beep = 7,            // "+B": beep on the state timer's ticks
    CmdSwitch_WaitCpu = 8,         // "+W<n>": wait for a processor load below n percent
};

// The arguments (without the program's path) joined with blanks; an
// argument that holds a blank is put between double quotes.
QString JoinCommandLineArgs(const QStringList &arguments);

// The command-line text: the one set by SetCommandLineText, else the
// process's arguments as JoinCommandLineArgs joins them.
QString GetCommandLineText();
void SetCommandLineText(const QString &text);
// Forgets the text set, so the process's arguments count again.
void ClearCommandLineText();

// The switch text: the command line in upper case behind its last ".XML";
// the whole text when it holds none.
QString GetCmdSwitchText();
// True when the switch of the code occurs in the switch text; false for a
// code outside 0 to 8.
bool CheckCmdSwitch(qint32 code);
// The characters that follow the switch in the switch text up to the next
// blank; empty when the switch is absent.
QString GetCmdSwitchValue(qint32 code);
// The n of "+W<n>" when it is a whole number above 0 and below 100, else 0.
int GetCmdCpuWaitPercent();

// The configuration file name that a command-line text names: the text
// without a leading quote and a trailing one, cut before the first " +"
// and " -" behind its last folder separator; "Qor5Config.Xml" when nothing
// is left. A name between quotes is taken whole, whatever follows it.
QString ConfFileNameFromCommandLine(const QString &commandLine);

} // namespace qor
