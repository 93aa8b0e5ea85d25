// Command-line text, switches and the configuration file name it names.
#include "core/CommandLine.h"

#include "core/FileNames.h"

#include <QCoreApplication>
#include <optional>

namespace qor {

namespace {

std::optional<QString> &setText()
{
    static std::optional<QString> text;
    return text;
}

// The switches by code.
const char *const SwitchTexts[] = {"+I", "-I", "+M", "+H", "+V", "+L", "+C", "+B", "+W"};
constexpr qint32 SwitchCount = qint32(sizeof(SwitchTexts) / sizeof(SwitchTexts[0]));

const QString XmlMark = QStringLiteral(".XML");
const QString DefaultConfFile = QStringLiteral("Qor5Config.Xml");

} // namespace

QString JoinCommandLineArgs(const QStringList &arguments)
{
    QStringList parts;
    for (const QString &argument : arguments) {
        if (argument.isEmpty())
            continue;
        parts.append(argument.contains(QLatin1Char(' ')) ? QLatin1Char('"') + argument + QLatin1Char('"')
                                                         : argument);
    }
    return parts.join(QLatin1Char(' '));
}

QString GetCommandLineText()
{
    if (setText())
        return *setText();
    if (!QCoreApplication::instance())
        return QString();
    return JoinCommandLineArgs(QCoreApplication::arguments().mid(1));
}

void SetCommandLineText(const QString &text)
{
    setText() = text;
}

void ClearCommandLineText()
{
    setText().reset();
}

QString GetCmdSwitchText()
{
    const QString text = GetCommandLineText().toUpper();
    const qsizetype mark = text.lastIndexOf(XmlMark);
    return mark < 0 ? text : text.mid(mark + XmlMark.size());
}

bool CheckCmdSwitch(qint32 code)
{
    if (code < 0 || code >= SwitchCount)
        return false;
    return GetCmdSwitchText().contains(QLatin1String(SwitchTexts[code]));
}

QString GetCmdSwitchValue(qint32 code)
{
    if (code < 0 || code >= SwitchCount)
        return QString();
    const QString text = GetCmdSwitchText();
    const qsizetype at = text.indexOf(QLatin1String(SwitchTexts[code]));
    if (at < 0)
        return QString();
    const qsizetype start = at + 2;
    qsizetype end = text.indexOf(QLatin1Char(' '), start);
    if (end < 0)
        end = text.size();
    return text.mid(start, end - start);
}

int GetCmdCpuWaitPercent()
{
    const QString value = GetCmdSwitchValue(CmdSwitch_WaitCpu);
    qsizetype digits = 0;
    while (digits < value.size() && value.at(digits).isDigit())
        ++digits;
    bool ok = false;
    const int percent = value.left(digits).toInt(&ok);
    return ok && percent > 0 && percent < 100 ? percent : 0;
}

QString ConfFileNameFromCommandLine(const QString &commandLine)
{
    QString name = commandLine;
    if (name.startsWith(QLatin1Char('"'))) {
        // A quoted name is the name, blanks, plus and minus signs included.
        const qsizetype close = name.indexOf(QLatin1Char('"'), 1);
        name = close > 0 ? name.mid(1, close - 1) : name.mid(1);
    } else if (name.startsWith(QLatin1Char('+')) || name.startsWith(QLatin1Char('-'))) {
        // Switches without a file name: the default file.
        name.clear();
    } else {
        if (name.endsWith(QLatin1Char('"')))
            name.chop(1);
        const qsizetype from = LastFolderSeparator(name) + 1;
        for (const QLatin1String mark : {QLatin1String(" +"), QLatin1String(" -")}) {
            const qsizetype at = name.indexOf(mark, from);
            if (at > 0)
                name.truncate(at);
        }
    }
    name = name.trimmed();
    return name.isEmpty() ? DefaultConfFile : name;
}

} // namespace qor
