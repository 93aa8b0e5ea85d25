// The SRP card-payment driver.
#include "drivers/payment/ParseSRPClass.h"

#include "actions/XmlLogicModule.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "embedded/SrpDriverTable.h"
#include "layers/DriverHost.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

namespace qor {

namespace {

const QString ReceiptTitle = QStringLiteral("Receipt for EFT-Transaction (Pay only/DataThrough)");

const DriverTable &srpTable()
{
    static const DriverTable table(QStringLiteral("SRP"), data::SrpDriverTable, data::SrpDriverTableSize);
    return table;
}

DriverProfile srpProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseSRPClass");
    profile.version = QStringLiteral("1.1");
    profile.interfaceFamily = QStringLiteral("EF");
    profile.linkRecordsInXmlIn = true;
    profile.dataThrough = false;
    profile.keepUndelivered = false;
    profile.linkRequestType = 2;
    return profile;
}

} // namespace

ParseSRPClass::ParseSRPClass(QObject *parent) : DeviceDriverClass(srpProfile(), srpTable(), parent)
{
    m_fktLogo = QStringLiteral("SRP");
}

ParseSRPClass::~ParseSRPClass() = default;

void ParseSRPClass::initOptions()
{
    m_printSepCodes = option(QStringLiteral("_Print_Separator"));
}

bool ParseSRPClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("LinkPmsConf")) {
        // The transport cuts receipts at the separator of this driver.
        m_xmlOut.SelectRootElement();
        m_xmlOut.SetAttrNameVal(QStringLiteral("DefRef2"), m_printSepCodes);
    } else if (action != QLatin1String("CancelRequest") && action != QLatin1String("CpAuthor")
               && action != QLatin1String("CpSettl") && action != QLatin1String("CpPayOnly")
               && action != QLatin1String("DataThrough")) {
        return false;
    }
    OnSend(m_xmlOut.Xml(true, true), piResult, QString());
    return true;
}

void ParseSRPClass::receiveRecord(const QString &record)
{
    m_xmlIn.LoadXml(record);
    const QString error = m_xmlIn.XmlError();
    if (!error.isEmpty() || m_xmlIn.Xml(false).isEmpty())
        throw RaisedError(Xml_Parse, QString(), QStringLiteral("Invalid or empty moXmlOut:\"") + error + u'"');
    m_xmlIn.SelectRootElement();
    const QString action = m_xmlIn.GetElementName();
    if (action != QLatin1String("CpAuthor") && action != QLatin1String("CpSettl")
        && action != QLatin1String("CpPayOnly") && action != QLatin1String("DataThrough")) {
        monitor(MonMessLvl2, QStringLiteral("Warning: received unexpected record type: ") + action);
        return;
    }
    ActionRecord reply = inAction(action);
    XmlToActionType(m_xmlIn, reply, CharSetArg());
    const QString receipt = GetRecAttr(reply, QStringLiteral("ClearText")).toString();
    const QString wsNum = GetRecAttr(reply, QStringLiteral("WSNum")).toString();
    if (action == QLatin1String("DataThrough")) {
        printReceipts(receipt, wsNum);
        return;
    }
    const bool approved = GetRecAttr(reply, QStringLiteral("AnswerStat")).toString() == QLatin1String("OK");
    const bool keepsReceipt = action != QLatin1String("CpAuthor") && approved;
    if (keepsReceipt)
        SetRecAttr(reply, QStringLiteral("ClearText"), QString());
    SetRecAttr(reply, QStringLiteral("CardType"),
               translateCardType(GetRecAttr(reply, QStringLiteral("CardType")).toString()));
    raiseAction(reply);
    if (keepsReceipt)
        printReceipts(receipt, wsNum);
}

QString ParseSRPClass::translateCardType(const QString &cardType) const
{
    try {
        if (option(QStringLiteral("_Use_CardType_Translation")) == QLatin1String("N"))
            return cardType;
        const QString node = m_driverPath + QStringLiteral("/CardTypes");
        QString type = ReadConf(node, m_fktLogo + QStringLiteral("_EFT_Cardtype_Default"));
        const QString key = m_fktLogo + QStringLiteral("_EFT_Cardtype_") + cardType;
        if (ConfExist(node, key))
            type = ReadConf(node, key);
        return type;
    } catch (const RaisedError &) {
        return QStringLiteral("XX");
    }
}

void ParseSRPClass::printReceipts(const QString &receipt, const QString &wsNum)
{
    const QStringList pages
        = m_printSepCodes.isEmpty() ? QStringList{receipt} : receipt.split(CodesToStr(m_printSepCodes));
    DriverHost *h = host();
    for (const QString &page : pages) {
        if (!HasText(Variant(page)))
            continue;
        if (!h || !h->PrintReceipt(page, wsNum, ReceiptTitle))
            monitor(MonMessLvl2,
                    QStringLiteral("Warning: receipt for workstation ") + wsNum + QStringLiteral(" not printed"));
    }
}

} // namespace qor
