// The renamed documents of XML peers.
#include "drivers/common/PeerDocuments.h"

#include "actions/ActionViews.h"
#include "actions/XmlLogicModule.h"
#include "core/ValueTests.h"
#include "layers/ParseMainClass.h"
#include "layers/SimUserInput.h"
#include "monitor/Masking.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlDocClass.h"

#include <QStringList>

namespace qor {

bool ConvertFromPeer(XmlDocClass &peer, XmlDocClass &action, bool pack,
                     const std::function<Variant(const QString &name)> &valueOf)
{
    peer.SelectRootElement();
    const QString schemaName = peer.GetElementName() + QStringLiteral("Schema_I");
    Variant requestType;
    if (!CreateActionXml(schemaName, action, false, requestType))
        return false;
    action.SelectRootElement();
    QStringList names;
    for (qint32 i = 0; i < action.AttrItemNum(); ++i)
        names.append(action.GetAttrName(i));
    for (const QString &name : names) {
        if (name.toUpper() == QLatin1String("XMLNS"))
            continue;
        const Variant value = valueOf(name);
        action.SelectRootElement();
        if (pack && !HasValue(value)) {
            action.RemoveItemSelection(QStringLiteral(".//*[@") + name + QStringLiteral("=\"\"]/@") + name);
            action.SelectRootElement();
        } else if (!value.isNull()) {
            action.SetAttrNameVal(name, value);
        }
    }
    action.SelectRootElement();
    return true;
}

bool ConvertToPeer(XmlDocClass &action, XmlDocClass &peer, bool pack,
                   const std::function<QString(const QString &name)> &peerName)
{
    action.SelectRootElement();
    const QString root = action.GetElementName();
    peer.CreateXml(root);
    peer.SelectRootElement();
    for (qint32 i = 0; i < action.AttrItemNum(); ++i) {
        const QString name = action.GetAttrName(i);
        const Variant value = action.GetAttrNumVal(i);
        if (name.toUpper() != QLatin1String("XMLNS") && (HasValue(value) || !pack))
            peer.AddAttr(peerName(name), value);
    }
    if (!action.SelectItemList(QStringLiteral("/") + root + QStringLiteral("/*")))
        return true;
    const qint32 count = action.ElementItemNum();
    for (qint32 c = 0; c < count; ++c) {
        action.SelectItem(c);
        peer.SelectRootElement();
        peer.AddElement(action.GetElementName());
        peer.SelectItemList(QStringLiteral("/") + root + QStringLiteral("/*"));
        peer.SelectLastItem();
        for (qint32 i = 0; i < action.AttrItemNum(); ++i) {
            const Variant value = action.GetAttrNumVal(i);
            if (HasValue(value) || !pack)
                peer.AddAttr(peerName(action.GetAttrName(i)), value);
        }
    }
    peer.SelectRootElement();
    action.SelectRootElement();
    return true;
}

QString PeerMonitorCopy(const ObjPropertyCol *col, const QString &record)
{
    if (!col || !IsMaskNeeded(*col, MonRecReceived))
        return QString();
    const QString shown = GetMaskedXml(record);
    return shown == record ? QString() : shown;
}

QString MaskedPeerDocument(const Variant &psBuffer)
{
    if (psBuffer.isArray())
        return psBuffer.elements().isEmpty() ? QString() : GetMaskedXml(psBuffer.elements().first().toString());
    return GetMaskedXml(psBuffer.toString());
}

namespace {

QString editedPeerSample(XmlDocClass &action, XmlDocClass &peer, qint16 recNum, const PeerConversion &toPeer)
{
    return SimUserInput::EditSampleRecord(
        action, recNum, [&](XmlDocClass &doc) { return toPeer(doc, peer) ? peer.Xml(true, true) : QString(); });
}

} // namespace

void SendPeerSample(ParseMainClass &driver, const ObjPropertyCol *col, XmlDocClass &action, XmlDocClass &peer,
                    qint16 recNum, const PeerConversion &toPeer)
{
    const QString edited = editedPeerSample(action, peer, recNum, toPeer);
    if (edited.isEmpty())
        return;
    peer.LoadXml(edited);
    if (action.Xml(true, true).isEmpty())
        return;
    const QString record = peer.Xml(true, true);
    qint32 result = 0;
    driver.OnSend(record, result, PeerMonitorCopy(col, record));
}

void ReceivePeerSample(ParseMainClass &driver, XmlDocClass &action, XmlDocClass &peer, qint16 recNum,
                       const PeerConversion &toPeer)
{
    const QString edited = editedPeerSample(action, peer, recNum, toPeer);
    if (edited.isEmpty())
        return;
    driver.OnMonDisplay(MonRecSend, driver.GetMonMask(Variant(edited)));
    driver.Received(edited);
}

} // namespace qor
