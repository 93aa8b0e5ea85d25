// Monitor node definitions.
#include "definitions/MonitorDefinitions.h"

#include "core/ObjPropertyCol.h"
#include "xml/XmlConfigModule.h"
#include "definitions/DefinitionPlatform.h"
#include "definitions/DefinitionRun.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

constexpr qint32 RtfLog = 0;
constexpr qint32 TxtLog = 1;

const QString PlainName = QStringLiteral(".\\<FktLogo>_<ObjName>.<LogFileType>");
const QString FolderName = QStringLiteral(".\\<QOR_FktLogo>.LOG\\<FktLogo>_<ObjName>.<LogFileType>");

struct FileNames
{
    QStringList values;
    QString defaultName;
    QString help;
};

FileNames logFileNames(qint32 logType, const QString &objName)
{
    const QString typeName = LogTypeToStr(logType);
    auto typed = [&](QString name) { return name.replace(QStringLiteral("<LogFileType>"), typeName); };
    FileNames names;
    if (logType != RtfLog) {
        const QString fktLogo = ReadConf(GetParsePath(objName), QStringLiteral("FktLogo"), true);
        const QString qorFktLogo = ReadConf(GetParsePath(QStringLiteral("QOR1")), QStringLiteral("FktLogo"), true);
        const QString folder = DefinitionPlatform::current().currentFolder() + QLatin1Char('\\');
        auto resolved = [&](const QString &name) {
            QString text = typed(name);
            text.replace(QStringLiteral(".\\"), folder);
            text.replace(QStringLiteral("<FktLogo>"), fktLogo);
            text.replace(QStringLiteral("<ObjName>"), objName);
            text.replace(QStringLiteral("<QOR_FktLogo>"), qorFktLogo);
            return text;
        };
        names.values = {resolved(PlainName), typed(PlainName), resolved(FolderName), typed(FolderName)};
        names.defaultName = names.values.first();
        names.help = QStringLiteral("The LogFile path and name --> TimeStamp definitions are not allowed within the "
                                    "LogFile name.");
    } else {
        names.values = {typed(PlainName), typed(FolderName),
                        typed(QStringLiteral(".\\<FktLogo>_<ObjName>_<d_hh>.<LogFileType>")),
                        typed(QStringLiteral(".\\<FktLogo>_<ObjName>_<dd>.<LogFileType>")),
                        typed(QStringLiteral(".\\<FktLogo>_<ObjName>_<mm.dd>.<LogFileType>"))};
        names.defaultName = names.values.at(3);
        names.help = QStringLiteral("The LogFile path and name --> You may use the date/time format as defined in the "
                                    "\"<>\" as additional TimeStamp within the LogFile name.");
    }
    return names;
}

} // namespace

qint32 DefMonObject(ObjPropertyCol &poObjCol, ConfDeclarer &poPropertyForm, QString &psErrDesc, bool pbRaiseErr)
{
    psErrDesc.clear();
    const QString objName = poObjCol.value(QStringLiteral("ObjName")).toString();
    DefinitionRun run(poPropertyForm, psErrDesc, pbRaiseErr, objName);
    qint32 result = 0;
    try {
        const QString monPath = GetMonPath(objName);
        const QString yesNo = QStringLiteral("Y");
        run.folder(QStringLiteral("Monitor Properties"), monPath, QStringLiteral("The Monitoring setup"));

        QString typeHelp = QStringLiteral("The used LogFile type --> set this to \"<RtfLog>\"(default) or \"<TxtLog>\"");
        typeHelp.replace(QStringLiteral("<RtfLog>"), LogTypeToStr(RtfLog));
        typeHelp.replace(QStringLiteral("<TxtLog>"), LogTypeToStr(TxtLog));
        run.item(TextValues({LogTypeToStr(RtfLog), LogTypeToStr(TxtLog)}), QStringLiteral("LogFileType"), monPath, 20,
                 typeHelp, LogTypeToStr(RtfLog), Variant(), Variant(), true);
        const qint32 logType = StrToLogType(ReadConf(monPath, QStringLiteral("LogFileType"), true));

        run.item(TextValues({QStringLiteral("N"), yesNo}), QStringLiteral("MonShowState"), monPath, 20,
                 QStringLiteral("Show the monitor status in object panel --> set this to \"Y\" or \"N\""),
                 QStringLiteral("N"), Variant(), Variant(), true);
        run.item(TextValues({QStringLiteral("CHR"), QStringLiteral("HEX")}), QStringLiteral("MonType"), monPath, 4,
                 QStringLiteral("The monitor type --> set this to \"CHR\" for CharacterMode ; \"HEX\" for "
                                "HexDumpMode"),
                 QStringLiteral("CHR"), Variant(), Variant(), true);
        run.item(NumberValues({0, 1, 2, 3, 4}), QStringLiteral("MonDetail"), monPath, 4,
                 QStringLiteral("The monitor detail --> set this to \"0\" to disable/edit the MonBox ; \"1\" display "
                                "only ErrorMessages ; \"2\" add IN/OUT-Data Messages ; \"3\" add internal XML "
                                "Messages ; \"4\" add all detail Messages"),
                 3, Variant(), Variant(), true);
        run.item(TextValues({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("255"), QStringLiteral("256")}),
                 QStringLiteral("MonCharSet"), monPath, 20,
                 QStringLiteral("The character set for monitoring --> use OS-CodePage=\"0\"/(with UniCode in "
                                "Xml)=\"1\", set CodePage based on Parser=\"255\"/(with UniCode in Xml)=\"256\""),
                 QStringLiteral("256"), Variant(), Variant(), true);
        run.item(TextValues({QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L"), QStringLiteral("8"),
                             QStringLiteral("10")}),
                 QStringLiteral("MonFontSize"), monPath, 20,
                 QStringLiteral("The monitor font size --> set MonFontSize=\"S\"(small)/\"M\"(mid)/\"L\"(large) or "
                                "direct with an numeric value (default=\"S\")"),
                 QStringLiteral("S"), QStringLiteral("1"), QStringLiteral("S"));

        const int minLength = logType == RtfLog ? 50000 : -1;
        run.item(NumberValues({minLength, 100000, 250000, 500000, 1000000, 1500000, 2000000}),
                 QStringLiteral("LogLength"), monPath, 20,
                 logType == RtfLog
                     ? QStringLiteral("The LogFile length --> set this to min=\"50000\" max=\"5000000\"")
                     : QStringLiteral("The LogFile length --> set this to min=\"50000\" max=\"-1\" (no limit)"),
                 2000000, minLength, 5000000);
        run.item(TextValues({QStringLiteral("hh:nn:ss"), QStringLiteral("hh:nn:ss.0"), QStringLiteral("hh:nn:ss.00"),
                             QStringLiteral("h:n:s"), QStringLiteral("h:n:s.0"), QStringLiteral("h:n:s.00")}),
                 QStringLiteral("MonTimeFormat"), monPath, 4,
                 QStringLiteral("The Monitor TimeFormat --> set this to one of the suggested values"),
                 QStringLiteral("hh:nn:ss"), Variant(), Variant(), true);
        run.item(TextValues({QStringLiteral("mm.dd"), QStringLiteral("yy.mm.dd"), QStringLiteral("yyyy.mm.dd"),
                             QStringLiteral("dd.mm.yy"), QStringLiteral("dd.mm.yyyy")}),
                 QStringLiteral("MonDateFormat"), monPath, 4,
                 QStringLiteral("The Monitor DateFormat --> set this to one of the suggested values"),
                 QStringLiteral("mm.dd"), Variant(), Variant(), true);
        run.item(TextValues({QStringLiteral("N"), yesNo}), QStringLiteral("MonRefNum"), monPath, 4,
                 QStringLiteral("Show RefNum for send and receive queue in LogFile --> set this to \"Y\" or \"N\""),
                 yesNo, Variant(), Variant(), true);

        const std::optional<double> length = Variant(ReadConf(monPath, QStringLiteral("LogLength"), true)).numericForm();
        if (!length || *length != -1) {
            const bool txt = logType == TxtLog;
            QString help = txt ? QStringLiteral("The SaveLogFile period in minutes --> set this min=\"<Min>\" to "
                                                "max=\"1440\" (one day).")
                               : QStringLiteral("The SaveLogFile period in minutes --> set this min=\"<Min>\" to "
                                                "max=\"1440\" (one day) or \"-1\" to disable the automatic saving.");
            help.replace(QStringLiteral("<Min>"), txt ? QStringLiteral("60") : QStringLiteral("1"));
            run.item(txt ? NumberValues({60, 480, 720, 1440}) : NumberValues({1, 60, 480, 720, 1440, -1}),
                     QStringLiteral("SavPeriod"), monPath, 20, help, 60, txt ? 60 : -1, 1440);
        }

        const FileNames names = logFileNames(logType, objName);
        result = run.item(TextValues(names.values), QStringLiteral("LogFileName"), monPath, 20, names.help,
                          names.defaultName);
        // A name whose ending does not match the log type is replaced
        // without an error.
        if (ReadConf(monPath, QStringLiteral("LogFileName"), true).right(3) != LogTypeToStr(logType)) {
            WriteConf(monPath, QStringLiteral("LogFileName"), true, names.defaultName);
            run.corrected(monPath, QStringLiteral("LogFileName"), names.defaultName);
        }
    } catch (...) {
        run.rethrow(QStringLiteral("DefMonObject"));
    }
    return result;
}

} // namespace qor
