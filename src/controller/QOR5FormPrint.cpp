// Print-outs of records that carry a text to print: the printer is chosen
// from the record's port value (index and format bits) and the object's
// printer node (PrinterName, FormatOptions, PaperTray, PageSize, with a
// workstation's own entries first), and the text is printed page by page
// and line by line on the print surface.
#include "controller/QOR5Form.h"

#include "actions/ActionNames.h"
#include "actions/ActionRecord.h"
#include "actions/XmlLogicModule.h"
#include "core/PrintSurface.h"
#include "core/PrinterInfo.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "core/SystemInfo.h"
#include "core/ValueTests.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"
#include "xml/XmlDocClass.h"

#include <cmath>

namespace qor {

namespace {

enum PortBits : qint32 {
    PortIndexMask = 7,
    PortOwnFormat = 8,
    PortNewPage = 16,
    PortCentreLine = 32,
    PortCentrePage = 64,
};

const QString StandardPrinter = QStringLiteral("\\Standard Printer\\");
const QString NoPrinter = QStringLiteral("\\No Printer\\");
const QString InvalidPrinter = QStringLiteral("\\Invalid Printer\\");

// The whole part of a value as a 16-bit number; 0 when it is no number. A
// whole part beyond 16 bits is the overflow error, which ends the print-out
// as any other failure of it does.
qint32 wholeNumber(const Variant &value)
{
    if (!HasNumber(value, true))
        return 0;
    const std::optional<qint16> whole = TruncateToInteger<qint16>(value);
    if (!whole)
        RaiseIntegerOverflow();
    return *whole;
}

// The number written from the second character of a setting on, up to the
// first character that is no digit ("B3" or "#3" gives 3, the offered
// "(16) NewPage" 16); nothing when there is none.
std::optional<qint32> numberAfterFirst(const QString &text)
{
    const QString rest = text.mid(1).trimmed();
    qsizetype end = rest.startsWith(u'-') || rest.startsWith(u'+') ? 1 : 0;
    while (end < rest.size() && rest.at(end).isDigit())
        ++end;
    bool ok = false;
    const qint32 n = rest.left(end).toInt(&ok);
    return ok ? std::optional<qint32>(n) : std::nullopt;
}

// Raised by the steps that give the action text of their error.
struct PrintFailure
{
    RaisedError error;
    QString action;
};

} // namespace

bool QOR5Form::PrintOut(const Variant &psPrintMsg, Variant &piPrinterPort, const Variant &psWSNum,
                        const QString &psMsgNameInfo)
{
    bool result = false;
    // A record without a schema reference has no name information: it is
    // printed all the same, without a name.
    const qint32 nameItems = GetListCount(psMsgNameInfo, QStringLiteral("_"));
    const QString name = nameItems > 0 ? GetListItem(psMsgNameInfo, nameItems - 1, QStringLiteral("_")) : QString();
    const QString quoted = QStringLiteral("\"") + name + QStringLiteral("\"");
    const bool outgoing = psMsgNameInfo.startsWith(QLatin1String("Qor_Out"));
    try {
        qint32 f = wholeNumber(piPrinterPort);
        QString s = HasValue(psWSNum) ? QStringLiteral("_") + psWSNum.toString() : QString();
        if (!HasText(psPrintMsg))
            throw PrintFailure{RaisedError(Parse_InvAttrValue, QString(), QString()),
                               quoted + QStringLiteral(" Suppressed printout of an empty page")};

        const QString prn = GetPrnPath(msObjName);
        if (!ConfExist(prn, QStringLiteral("PrinterName") + s))
            s.clear();
        QString p = ReadConf(prn, QStringLiteral("PrinterName") + s);
        if (!s.isEmpty() && p == StandardPrinter) {
            s.clear();
            p = ReadConf(prn, QStringLiteral("PrinterName"));
        }
        QString pageSeparator;
        bool numeric = false;
        const int control = ReadConf(prn, QStringLiteral("ControlChars")).trimmed().toInt(&numeric);
        if (numeric)
            pageSeparator = QString(QChar(control));

        QStringList printers;
        const qint32 installed = GetPrinterList(printers);
        const qint32 index = f & PortIndexMask;
        bool paperSettings = false;
        QString reason;
        if (index >= 1 && index > PrnCount()) {
            reason = QStringLiteral("Invalid PrnIdx=\"%1\" in attribute \"PrinterPort\"").arg(index);
            p = InvalidPrinter;
        } else if (index >= 1 && index > installed) {
            reason = QStringLiteral("PrnIdx=\"%1\" not found on \"%2\"").arg(index).arg(GetClientName(true));
            p = NoPrinter;
            // The index belongs to the other side's printers.
            if ((outgoing && isDevice()) || (!outgoing && isPms()))
                piPrinterPort = Variant(wholeNumber(piPrinterPort) - installed);
        } else if (index >= 1) {
            const QString own = ReadConf(prn, QStringLiteral("PrinterName") + s);
            p = printers.at(index - 1);
            paperSettings = p == own;
        } else if (!p.isEmpty() && p != NoPrinter) {
            paperSettings = true;
        } else if (p == NoPrinter) {
            reason = QStringLiteral("PrintOut disabled via \"PrinterName%1\"").arg(s);
        }

        // No printer for the text is a failure of the print-out.
        if (p.isEmpty() || p == InvalidPrinter)
            throw PrintFailure{RaisedError(Parse_InvAttrValue, QString(), reason),
                               quoted + QStringLiteral(" PrintOut not possible")};
        if (p == NoPrinter) {
            display(MonMessLvl3, reason + QStringLiteral(" --> ") + quoted + QStringLiteral(" not printed"));
            return false;
        }

        PrintSurface &surface = PrintSurface::current();
        if (surface.deviceName() != p) {
            if (!PrintSurface::IsFileName(p) && !SelectPrinter(p))
                throw PrintFailure{RaisedError(Parse_InvAttrValue, QString(),
                                               QStringLiteral("Printer \"%1\" not found").arg(p)),
                                   quoted + QStringLiteral(" PrintOut not possible")};
            surface.setDeviceName(p);
        }
        if (!(f & PortOwnFormat))
            f = numberAfterFirst(ReadConf(prn, QStringLiteral("FormatOptions") + s, true)).value_or(0);
        if (paperSettings) {
            const std::optional<qint32> bin = numberAfterFirst(ReadConf(prn, QStringLiteral("PaperTray") + s, true));
            if (bin && *bin != surface.paperBin())
                surface.setPaperBin(qint16(*bin));
        }
        const qint32 size = ReadConf(prn, QStringLiteral("PageSize") + s, true).trimmed().toInt();
        if (size != 0 && size != surface.paperSize())
            surface.setPaperSize(size);

        const QString text = psPrintMsg.toString();
        const QStringList pages = pageSeparator.isEmpty() ? QStringList{text} : text.split(pageSeparator);
        for (qsizetype i = 0; i < pages.size(); ++i) {
            if (i > 0) {
                surface.newPage();
                surface.endDoc();
            }
            const double x = (f & PortCentreLine)
                ? std::trunc(surface.printableWidth() / 2 - surface.textWidth(text) / 2)
                : 0;
            if (f & PortCentrePage)
                surface.setCurrentY(surface.printableHeight() / 2 - std::trunc(surface.textHeight(text) / 2));
            for (const QString &line : pages[i].split(u'\n')) {
                surface.setCurrentX(x);
                surface.printLine(QString(line).remove(u'\r'));
            }
        }
        if (f & PortNewPage) {
            surface.newPage();
            surface.endDoc();
        }
        display(MonMessLvl3, quoted + QStringLiteral(" was printed to ") + p);
        result = true;
    } catch (const PrintFailure &e) {
        setError(e.error.number(), QStringLiteral("QOR5Form/PrintOut"), e.error.description(), e.action);
    } catch (const RaisedError &e) {
        setError(e.number(), QStringLiteral("QOR5Form/PrintOut"), e.description(), QString());
    }
    return result;
}

bool QOR5Form::PrintOutAction(XmlDocClass &poXml)
{
    try {
        Variant port = poXml.GetAttrNameVal(QStringLiteral("PrinterPort"));
        // A record without a schema reference is named by its element.
        QString nameInfo = ActionTypeOfXmlText(poXml.Xml(false));
        if (nameInfo.isEmpty())
            nameInfo = poXml.GetElementName();
        const bool printed = PrintOut(poXml.GetAttrNameVal(QStringLiteral("ClearText")), port,
                                      poXml.GetAttrNameVal(QStringLiteral("WSNum")), nameInfo);
        poXml.SetAttrNameVal(QStringLiteral("PrinterPort"), port);
        return printed;
    } catch (const RaisedError &e) {
        throw RaisedError(e.number(), QStringLiteral("QOR5Form/PrintOutAction/") + e.source(), e.description());
    }
}

bool QOR5Form::PrintOutAction(const ActionRecord &poAction)
{
    try {
        Variant port = GetRecAttr(poAction, QStringLiteral("PrinterPort"));
        return PrintOut(GetRecAttr(poAction, QStringLiteral("ClearText")), port,
                        GetRecAttr(poAction, QStringLiteral("WSNum")), ActionValue(poAction).typeName());
    } catch (const RaisedError &e) {
        throw RaisedError(e.number(), QStringLiteral("QOR5Form/PrintOutAction/") + e.source(), e.description());
    }
}

bool QOR5Form::PrintRoadRecord(XmlDocClass &poXml, const QString &psActionName, bool pbSendRoad)
{
    const bool roomEquipment = psActionName == QLatin1String("RoomEquipment");
    // The send road takes every name between "Cc*" and "Cp|" by character
    // codes, the receive road the names that begin with "Cc" or "Cp": in
    // practice both are the payment records.
    const bool payment
        = pbSendRoad ? psActionName >= QLatin1String("Cc*") && psActionName <= QLatin1String("Cp|")
                     : psActionName.startsWith(QLatin1String("Cc")) || psActionName.startsWith(QLatin1String("Cp"));
    if (!roomEquipment && !payment)
        return false;
    if (!HasValue(poXml.GetAttrNameVal(QStringLiteral("PrinterPort"))))
        return false;
    if (!PrintOutAction(poXml))
        return false;
    const Variant requestType = poXml.GetAttrNameVal(QStringLiteral("RequestType"));
    // The flags are the record's number, a fraction rounded ("64.4" has
    // flag 64) and a value beyond 32 bits kept; one beyond 64 bits has none.
    const qint64 flags = RoundToInteger<qint64>(requestType).value_or(0);
    if (roomEquipment || (flags != 0 && (flags & 64)))
        return true;
    poXml.SetAttrNameVal(QStringLiteral("PrinterPort"), Variant(QString()));
    poXml.SetAttrNameVal(QStringLiteral("ClearText"), Variant(QString()));
    return false;
}

} // namespace qor
