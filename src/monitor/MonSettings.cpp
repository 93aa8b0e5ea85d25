// The monitor's items read from the configuration store.
#include "monitor/MonSettings.h"

#include "core/ObjPropertyCol.h"
#include "xml/XmlConfigModule.h"

#include <QFileInfo>

namespace qor {

namespace {

// The item when the node has it, else the default.
void readItem(const QString &path, const char *name, QString &value)
{
    const QString item = QString::fromLatin1(name);
    if (ConfExist(path, item))
        value = ReadConf(path, item, true);
}

void readNumber(const QString &path, const char *name, qint32 &value)
{
    QString text;
    readItem(path, name, text);
    bool ok = false;
    const qint32 n = text.trimmed().toInt(&ok);
    if (ok)
        value = n;
}

} // namespace

void ReadMonLineSettings(const ObjPropertyCol &col, MonSettings &settings)
{
    const QString mon = GetMonPath(ConfObjRef(col));
    readItem(mon, "MonDetail", settings.monDetail);
    readItem(mon, "MonDateFormat", settings.monDateFormat);
    readItem(mon, "MonTimeFormat", settings.monTimeFormat);
    readItem(mon, "MonRefNum", settings.monRefNum);
    readItem(mon, "MonType", settings.monType);
}

MonSettings ReadMonSettings(const ObjPropertyCol &col)
{
    MonSettings s;
    const ConfObjRef object(col);
    const QString mon = GetMonPath(object);
    readItem(mon, "LogFileType", s.logFileType);
    readNumber(mon, "LogLength", s.logLength);
    // The declared default name follows the log type.
    s.logFileName = QStringLiteral(".\\<FktLogo>_<ObjName>") + (s.logFileType.toUpper() == u"RTF"
                                                                      ? QStringLiteral("_<dd>.RTF")
                                                                      : QStringLiteral(".TXT"));
    readItem(mon, "LogFileName", s.logFileName);
    readItem(mon, "MonCharSet", s.monCharSet);
    readItem(mon, "MonFontSize", s.monFontSize);
    readItem(mon, "MonShowState", s.monShowState);
    readItem(mon, "SavPeriod", s.savPeriod);
    ReadMonLineSettings(col, s);

    readNumber(GetObjPath(object), "RefNum", s.refNum);
    const QString parse = GetParsePath(object);
    readItem(parse, "ParseCharSet", s.parseCharSet);
    readItem(parse, "FktLogo", s.fktLogo);
    readItem(GetParsePath(ConfObjRef(QStringLiteral("QOR1"))), "FktLogo", s.qorFktLogo);
    const QString confFile = GetConfFileName();
    s.confFileName = confFile.isEmpty() ? QString() : QFileInfo(confFile).absoluteFilePath();
    return s;
}

} // namespace qor
