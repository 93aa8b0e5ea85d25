// Option items shared by several driver groups.
#include "definitions/DriverOptionItems.h"

#include "core/DeclarationDefaults.h"
#include "xml/XmlConfigModule.h"
#include "definitions/ConfRepairSink.h"
#include "definitions/DefinitionLists.h"
#include "definitions/DefinitionRun.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

namespace qor {

namespace {

// The item kind of every type-node option of these groups: Spec+Init.
constexpr qint32 SpecInit = ConfSheetSpec | ConfSheetInit;

const QString DoublePostingSizeName = QStringLiteral("DoublePostingSize");

} // namespace

qint32 DeclareFixedCharSet(DefinitionRun &run, const QString &parsePath, bool onlyThese)
{
    return run.item(NumberValues({-1}), QStringLiteral("ParseCharSet"), parsePath, ConfSheetStd | ConfSheetInit,
                    QStringLiteral("Set the vendor code page definition"), -1, Variant(), Variant(), onlyThese);
}

qint32 DeclareRequestTimeout(DefinitionRun &run, const QString &typePath, const QString &name)
{
    return run.item({Variant(QStringLiteral("80%")), Variant(QStringLiteral("90"))}, name, typePath, SpecInit,
                    name
                        + QStringLiteral(" --> with \"%\" as relative to PMS-EftTimeOut value in percent or in "
                                         "seconds as absolute value"),
                    QStringLiteral("80%"));
}

QString DoublePostingSizeHelp(qint16 defaultSize)
{
    if (defaultSize > 0)
        return QStringLiteral("Size of Double Posting Array by PosRef (e.g. WSNum), \"0\" = no double posting "
                              "check, use negative values for exclamation only, use \"1\" to enable double post. "
                              "check  (default), use values > \"1\" to increase array size");
    return QStringLiteral("Size of Double Posting Array by PosRef (e.g. WSNum), \"0\" = no double posting check "
                          "(default), use negative values for exclamation only, use \"1\" as default size if "
                          "enabled, use values > \"1\" to increase array size");
}

qint32 DeclareDoublePostingSize(DefinitionRun &run, const QString &typePath, qint16 defaultSize)
{
    QList<Variant> sizes;
    GetDoublePostingList(sizes, 5);
    return run.item(sizes, DoublePostingSizeName, typePath, SpecInit, DoublePostingSizeHelp(defaultSize),
                    defaultSize, -5, 5);
}

double StoredDoublePostingSize(const QString &typePath)
{
    const Variant stored(ReadConf(typePath, DoublePostingSizeName, true));
    return stored.numericForm().value_or(0.0);
}

qint32 DeclareDoublePostingType(DefinitionRun &run, const QString &typePath, const QString &defaultType)
{
    return run.item(TextValues({QStringLiteral("ProtRec"), QStringLiteral("ParseRec")}),
                    QStringLiteral("DoublePostingType"), typePath, SpecInit,
                    QStringLiteral("Type of Double Posting check: \"ProtRec\"=compare by vendor record, "
                                   "\"ParseRec\"=compare by parsed XML record"),
                    defaultType, Variant(), Variant(), true);
}

qint32 DeclareDoublePostingFixAttr(DefinitionRun &run, const QString &typePath)
{
    return run.item(TextValues({QString(), QStringLiteral("PostNum"), QStringLiteral("-PostNum"),
                                QStringLiteral("Time"), QStringLiteral("-Time"), QStringLiteral("CheckNum"),
                                QStringLiteral("-CheckNum")}),
                    QStringLiteral("DoublePostingFixAttr"), typePath, SpecInit,
                    QStringLiteral("Use double posting check which ignores the specified field: \"\"=check is "
                                   "disabled (default), \"[AttrName]\"=check is enabled, double postings are not "
                                   "processed, \"-[AttrName]\"=check is enabled, write only warning in logfile, "
                                   "double postings are processed"),
                    QString(), Variant(), Variant(), true);
}

qint32 DeclareDoublePostingFixAttrWhenOn(DefinitionRun &run, const QString &typePath, qint32 previous)
{
    if (StoredDoublePostingSize(typePath) == 0)
        return previous;
    return DeclareDoublePostingFixAttr(run, typePath);
}

qint32 DeclareDataResyncOption(DefinitionRun &run, const QString &typePath, qint32 defaultOption)
{
    const QString help =
        defaultOption == 2
            ? QStringLiteral("The DataResync options --> \"0\"=process incoming DataResync, \"1\"=ignore incoming "
                             "DataResync, \"2\"=ignore incoming DataResync 60sec. after LA (default)")
            : QStringLiteral("The DataResync options --> \"0\"=default, \"1\"=ignore incoming DataResync, "
                             "\"2\"=ignore incoming DataResync 60sec. after LA");
    return run.item(NumberValues({0, 1, 2}), QStringLiteral("DataResyncOption"), typePath, SpecInit, help,
                    defaultOption, Variant(), Variant(), true);
}

qint32 DeclareXmlDeviceClosing(DefinitionRun &run, const QString &typePath)
{
    DeclareDoublePostingFixAttrWhenOn(run, typePath, 0);
    const qint32 result = DeclareDataResyncOption(run, typePath, 0);
    SetSingleThreadDef(3);
    return result;
}

qint32 DeclareGetInLineSchema(DefinitionRun &run, const QString &typePath)
{
    const QString command = QStringLiteral("InLineSchemaConfig");
    return run.item({Variant(command)}, QStringLiteral("GetInLineSchema"), typePath, ConfSheetDbs | ConfSheetInit,
                    QStringLiteral("Get an InLineSchema definition from Qor5 LogFile and/or edit the InLineSchema"),
                    command, Variant(), Variant(), true);
}

qint32 DeclareQorNum(DefinitionRun &run, const QString &typePath, int count, const QString &help)
{
    const QString name = QStringLiteral("QorNum");
    QList<Variant> numbers;
    for (int number = 1; number <= count; ++number)
        numbers.append(Variant(number));
    const bool changedBefore = GetConfChanged();
    const bool existed = ConfExist(typePath, name);
    const QString stored = ReadConf(typePath, name, true);
    const qint32 result = run.declarer().AddConfNode(numbers, name, typePath, SpecInit, run.errDesc(), help, 1,
                                                     Variant(), Variant(), false);
    if (result == Config_AttrNotFound || (result == Config_InvValue && stored.trimmed().isEmpty())) {
        // The declaration has written 1, which may well be the number of
        // another interface: take it back, so that the link stays stopped
        // until its own number is configured. An empty number counts as none.
        if (existed)
            WriteConf(typePath, name, false, stored);
        else
            DeleteConf(typePath, name);
        SetConfChanged(changedBefore);
        throw RaisedError(Config_AttrNotFound_QorNum, QString(), run.errDesc());
    }
    if (result == 0)
        return result;
    if (run.raises())
        throw RaisedError(result, QString(), run.errDesc());
    ConfRepair repair;
    repair.objName = run.objName();
    repair.path = typePath;
    repair.item = name;
    repair.number = result;
    repair.description = run.errDesc();
    repair.value = ReadConf(typePath, name, true);
    ReportConfRepair(repair);
    return result;
}

} // namespace qor
