// Object node and printer node definitions.
#include "definitions/ObjectDefinitions.h"

#include "core/CheckedArithmetic.h"
#include "core/ValueTests.h"
#include "core/ObjPropertyCol.h"
#include "xml/XmlConfigModule.h"
#include "definitions/DefinitionPlatform.h"
#include "definitions/DefinitionRun.h"

#include <QMap>

namespace qor {

namespace {

const QString NoPrinter = QStringLiteral("\\No Printer\\");
const QString StandardPrinter = QStringLiteral("\\Standard Printer\\");
const QString RequiredName = QStringLiteral("Required");

const QStringList PrintFormats = {
    QStringLiteral("(0) LinePrint"), QStringLiteral("(32) LinePrint+CenterLine"), QStringLiteral("(16) NewPage"),
    QStringLiteral("(48) NewPage+CenterLine"), QStringLiteral("(112) NewPage+CenterPage"),
};

// The printers offered for a printer item, and the item's own value when it
// names a PDF file by its full path: the print-outs are written to that
// file.
QList<Variant> printerValues(const QStringList &offered, const QString &path, const QString &name)
{
    QStringList values = offered;
    if (ConfExist(path, name)) {
        const QString current = ReadConf(path, name, true);
        if (current.startsWith(u'/') && current.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)
            && !values.contains(current))
            values.append(current);
    }
    return TextValues(values);
}

QString routingHelp(const QString &attrName)
{
    return QStringLiteral("The \"") + attrName
        + QStringLiteral("\" routing property --> set this to the corresponding ObjectName");
}

struct Trays
{
    QStringList entries;
    QString current;
};

Trays trayEntries(const PrinterTrays &trays)
{
    Trays result;
    const QString currentNumber = QString::number(trays.currentBin);
    if (trays.bins.isEmpty()) {
        result.entries.append(QLatin1Char('(') + currentNumber + QStringLiteral(") standard only"));
        result.current = result.entries.first();
        return result;
    }
    for (const PaperBin &bin : trays.bins) {
        const QString entry = QLatin1Char('(') + QString::number(bin.number) + QStringLiteral(") ") + bin.name;
        result.entries.append(entry);
        if (bin.number == trays.currentBin && result.current.isEmpty())
            result.current = entry;
    }
    // A current bin that the driver does not report: the first bin.
    if (result.current.isEmpty())
        result.current = result.entries.first();
    return result;
}

// The tray item of a printer that could be selected; suffix "" or "_" + ws.
qint32 declareTray(DefinitionRun &run, const QString &prnPath, const QString &suffix, const PrinterTrays &trays)
{
    const Trays entries = trayEntries(trays);
    return run.item(TextValues(entries.entries), QStringLiteral("PaperTray") + suffix, prnPath, 20,
                    QStringLiteral("The paper tray selection --> set this to one of the suggested values"),
                    entries.current, Variant(), Variant(), true);
}

// The format and paper size items; a workstation's size accepts only 0.
qint32 declareFormatAndSize(DefinitionRun &run, const QString &prnPath, const QString &suffix, bool sizeOnlyZero)
{
    run.item(TextValues(PrintFormats), QStringLiteral("FormatOptions") + suffix, prnPath, 20,
             QStringLiteral("The default print formatting --> set this to one of the suggested values"),
             PrintFormats.last(), Variant(), Variant(), true);
    return run.item(NumberValues({0}), QStringLiteral("PageSize") + suffix, prnPath, 20,
                    QStringLiteral("The paper size selection --> special for slip printer (usually unused --> "
                                   "default=\"0\")"),
                    0, 0, 9999, sizeOnlyZero);
}

} // namespace

QStringList GetRoutingTargets(const QString &objName)
{
    const QString other = objName.startsWith(QStringLiteral("QOR")) ? QStringLiteral("PMS") : QStringLiteral("QOR");
    const QString first = other + QLatin1Char('1');
    if (!ConfExist(GetObjPath(first), RequiredName))
        return {first};
    // Every configured object of the other side, by number, also past a gap
    // in the numbering: a routing attribute that names a later object must
    // not be taken for invalid and rewritten to the first one.
    QMap<qint64, QString> numbered;
    for (const QString &name : NodeChildNames(GetRootPath())) {
        if (!name.startsWith(other))
            continue;
        bool ok = false;
        const QString digits = name.mid(other.size());
        const qint64 number = digits.toLongLong(&ok);
        if (ok && number > 0 && QString::number(number) == digits && ConfExist(GetObjPath(name), RequiredName))
            numbered.insert(number, name);
    }
    QStringList targets = numbered.values();
    if (other == QStringLiteral("QOR"))
        targets.append(QStringLiteral("NoProcess"));
    return targets;
}

qint32 DefQorObject(ObjPropertyCol &poObjCol, ConfDeclarer &poPropertyForm, QString &psErrDesc, bool pbRaiseErr)
{
    psErrDesc.clear();
    const QString objName = poObjCol.value(QStringLiteral("ObjName")).toString();
    DefinitionRun run(poPropertyForm, psErrDesc, pbRaiseErr, objName);
    qint32 result = 0;
    try {
        const QString objPath = GetObjPath(objName);
        const QString prnPath = GetPrnPath(objName);
        const bool deviceSide = objName.left(3) == QStringLiteral("QOR");
        DefinitionPlatform &platform = DefinitionPlatform::current();

        // The object node.
        run.folder(objName, objPath, QStringLiteral("The XML configuration for \"") + objName + QLatin1Char('"'));
        QString captionHelp = QStringLiteral(
            "Define an individual object name for the QOR5Form.Caption (max. 20 character, default=\"<ObjName>\")");
        captionHelp.replace(QStringLiteral("<ObjName>"), objName);
        result = run.item({Variant(objName)}, QStringLiteral("ObjCaption"), objPath, 20, captionHelp, objName);
        result = run.item(TextValues({QStringLiteral("Y"), QStringLiteral("N"), QStringLiteral("ASYN")}),
                          RequiredName, objPath, 20,
                          QStringLiteral("The \"Required\" property (only used for MultiConnectMode) --> set this to "
                                         "\"Y\" if the LinkAlive is required for this object"),
                          QStringLiteral("Y"), Variant(), Variant(), true);
        if (deviceSide) {
            result = run.item(TextValues({QStringLiteral("PathId"), QStringLiteral("WSNum"),
                                          QStringLiteral("SalesOutlet"), QStringLiteral("KeyCoder"),
                                          QStringLiteral("PrinterPort")}),
                              QStringLiteral("GetPathId"), objPath, 4,
                              QStringLiteral("The \"GetPathId\" property --> use this to set/overwrite the \"PathId\" "
                                             "with the selected attribute (Default=\"PathId\")"),
                              QStringLiteral("PathId"), Variant(), Variant(), true);
        }

        // Routing.
        const QStringList targets = GetRoutingTargets(objName);
        const QList<Variant> targetValues = TextValues(targets);
        QString prefix = QStringLiteral("PathId");
        if (!deviceSide) {
            result = run.item(TextValues({QStringLiteral("WSNum"), QStringLiteral("KeyCoder")}),
                              QStringLiteral("RouteBy"), objPath, 20, QStringLiteral("Select the routing attribute"),
                              QStringLiteral("WSNum"), Variant(), Variant(), true);
            prefix = ReadConf(objPath, QStringLiteral("RouteBy"));
        }
        const QString prefixX = prefix + QLatin1Char('X');
        QStringList routing;
        for (const QString &name : NodeAttributeNames(objPath)) {
            if (name.startsWith(prefix) && name != prefixX)
                routing.append(name);
        }
        const QString addXPost = QStringLiteral("AddXPost");
        bool addXPostDeclared = false;
        for (const QString &attr : routing) {
            const QString suffix = attr.mid(prefix.size());
            result = run.item(targetValues, attr, objPath, 2, routingHelp(attr), targets.first(),
                              Variant(), Variant(), true);
            if (!deviceSide)
                continue;
            run.item({Variant(suffix)}, QStringLiteral("Set") + attr, objPath, 2,
                     QStringLiteral("The \"SetPathId\" property --> use this to translate the \"PathId\" value"),
                     suffix, Variant(), Variant(), false, ResultUse::Ignored);
            if (!ConfExist(objPath, addXPost))
                continue;
            if (!addXPostDeclared) {
                addXPostDeclared = true;
                run.item(NumberValues({0, 1, 2}), addXPost, objPath, 18,
                         QStringLiteral("The \"AddXPost\" property --> use this to enable the AddCrossPost "
                                        "functionality in a MultiPMS environment (disabled=\"0\", only posting=\"1\", "
                                        "posting+guestcheck=\"2\")"),
                         0, Variant(), Variant(), true, ResultUse::Ignored);
            }
            const Variant xPost = ReadConf(objPath, addXPost, true);
            const Variant payMeth = poObjCol.value(QStringLiteral("AddXPayMeth"));
            if (!HasNumber(xPost) || !poObjCol.contains(QStringLiteral("AddXPayMeth")))
                continue;
            QList<Variant> methods = {Variant(QString())};
            bool numeric = false;
            const qint64 index = suffix.toLongLong(&numeric);
            // A suffix far below the list's lower bound names no element
            // (its distance from the bound does not fit 64 bits).
            const std::optional<qint64> offset =
                numeric && payMeth.isArray() ? CheckedSubtract<qint64>(index, payMeth.lowerBound()) : std::nullopt;
            if (offset) {
                if (*offset >= 0 && *offset < payMeth.elements().size()
                    && HasValue(payMeth.elements().at(*offset))) {
                    const QStringList items = payMeth.elements().at(*offset).toString().split(QLatin1Char('|'));
                    methods.append(TextValues(items));
                }
            }
            QString help = QStringLiteral("The \"AddXPostPM_*\" property --> define the additional PaymentMethod for "
                                          "cross postings which have gone to <PathId> (disabled=\"\")");
            help.replace(QStringLiteral("<PathId>"), attr);
            run.item(methods, QStringLiteral("AddXPostPM_") + suffix, objPath, 2, help, QString(), Variant(),
                     Variant(), false, ResultUse::Ignored);
        }
        result = run.item(targetValues, prefixX, objPath, 4, routingHelp(prefixX), targets.first(), Variant(),
                          Variant(), true);

        // Both sides.
        result = run.item(NumberValues({10, 20, 40, 80, 160}), QStringLiteral("RefNum"), objPath, 4,
                          QStringLiteral("The maximum \"RefNum\" property --> an Error occurs if the \"Ref#\" counter "
                                         "reach this value"),
                          20, 1, 25000);

        // The printer node.
        run.folder(QStringLiteral("Printer Configuration"), prnPath,
                   QStringLiteral("The printer configuration for \"") + objName + QLatin1Char('"'));
        const QStringList printers = platform.printerNames();
        result = run.item(printerValues(QStringList{NoPrinter} + printers, prnPath, QStringLiteral("PrinterName")),
                          QStringLiteral("PrinterName"), prnPath, 20,
                          QStringLiteral("The \"\\StandardPrinter\\\" --> set this to one of the suggested values"),
                          NoPrinter, Variant(), Variant(), true);
        if (const std::optional<PrinterTrays> trays =
                platform.selectPrinter(ReadConf(prnPath, QStringLiteral("PrinterName"))))
            declareTray(run, prnPath, QString(), *trays);
        declareFormatAndSize(run, prnPath, QString(), false);
        result = run.item(TextValues({QString(), QStringLiteral("12")}), QStringLiteral("ControlChars"), prnPath, 4,
                          QStringLiteral("Definition of printer control characters --> currently only FormFeed "
                                         "supported (usually unused --> default=\"\")"),
                          QString());

        // Printer routing.
        const QStringList routingTargets = QStringList{NoPrinter, StandardPrinter} + printers;
        const QString routingName = QStringLiteral("PrinterName_");
        const QString routingHelpText = QStringLiteral(
            "The Printer routing for WSNum=\"[WSNum]\" --> Copy/Rename this property to define additional routings");
        QStringList workstations;
        for (const QString &name : NodeAttributeNames(prnPath)) {
            if (name.startsWith(routingName))
                workstations.append(name.mid(routingName.size()));
        }
        if (workstations.isEmpty()) {
            const QString host = platform.hostName();
            QString help = routingHelpText;
            help.replace(QStringLiteral("[WSNum]"), host);
            result = run.item(TextValues(routingTargets), routingName + host, prnPath, 20, help, StandardPrinter,
                              Variant(), Variant(), true);
        }
        for (const QString &ws : workstations) {
            QString help = routingHelpText;
            help.replace(QStringLiteral("[WSNum]"), ws);
            result = run.item(printerValues(routingTargets, prnPath, routingName + ws), routingName + ws, prnPath, 20,
                              help, NoPrinter, Variant(), Variant(), true);
            const QString printer = ReadConf(prnPath, routingName + ws);
            if (printer == StandardPrinter || printer == NoPrinter)
                continue;
            if (const std::optional<PrinterTrays> trays = platform.selectPrinter(printer)) {
                declareTray(run, prnPath, QLatin1Char('_') + ws, *trays);
                result = declareFormatAndSize(run, prnPath, QLatin1Char('_') + ws, true);
            }
        }
    } catch (...) {
        run.rethrow(QStringLiteral("DefQorObject"));
    }
    return result;
}

} // namespace qor
