// Framing node definitions.
#include "definitions/ProtDefinitions.h"

#include "core/Checksum.h"
#include "core/ObjPropertyCol.h"
#include "xml/XmlConfigModule.h"
#include "definitions/DefinitionRun.h"
#include "definitions/FktLogoCatalogue.h"
#include "definitions/FramingFactory.h"
#include "definitions/FramingItems.h"
#include "definitions/LayerLists.h"
#include "definitions/ProtDefaults.h"
#include "definitions/StaleNodes.h"
#include "layers/ProtMainClass.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "xml/XmlDocClass.h"

namespace qor {

namespace {

// Declares an object's framing node step by step, each step building on what the earlier ones
// wrote to the configuration. The interface type and transport settle the allowed framings and the
// default one; the framing then read back settles the item defaults, the items declared and the
// class created. ProtCall carries these values through the helpers, together with the result of
// the latest value item. Both public functions run the same defineProt, which creates a framing
// only when it is given a place to put it. The defaults come from the shared set of ProtDefaults,
// so it has to be rebuilt for this object before any item is declared.
const QString Source = QStringLiteral("DefProtObject");

// Drivers whose port-selection option can make the field-position framing
// their default (A26 only hands it to the defaults).
const QStringList &portSelectionDrivers()
{
    static const QStringList drivers = {
        QStringLiteral("ParseA26"), QStringLiteral("ParseA24"), QStringLiteral("ParseATD"), QStringLiteral("ParseCBX"),
        QStringLiteral("ParseF96"), QStringLiteral("ParseLAS"), QStringLiteral("ParseHCX"), QStringLiteral("ParseNK1"),
        QStringLiteral("ParseS25"), QStringLiteral("ParseM2K"),
    };
    return drivers;
}

// For type A24 this reads "A24_PortSelection" below the node "A24" of the parse path. That option
// must already hold a number: an empty text fails the conversion and raises the same error as a
// value outside 16 bits.
qint16 readPortSelection(const QString &parsePath, const QString &fktLogo)
{
    const QString name = fktLogo + QStringLiteral("_PortSelection");
    const QString text = ReadConf(parsePath + u'/' + fktLogo, name);
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < -32768 || value > 32767)
        throw RaisedError(Config_InvValue, QString(),
                          QStringLiteral("The port selection \"") + text + QStringLiteral("\" of ") + fktLogo
                              + QStringLiteral(" is not a number"));
    return qint16(value);
}

QList<Variant> textList(const QStringList &texts)
{
    return TextValues(texts);
}

// Lives for one defineProt call and refers to that call's run, so it must not be kept longer. Each
// value item overwrites result, which is why only the last one's outcome is returned.
struct ProtCall
{
    DefinitionRun &run;
    QString objName;
    QString protPath;
    QString fktLogo;
    QString layer1;
    QString layer2;
    qint32 result = 0;
};

// Needs layer2 filled in and SetProtDefaults already run for this object; otherwise the defaults
// would be those of the object before it.
void declareCommonItems(ProtCall &call)
{
    DefinitionRun &run = call.run;
    const QString &path = call.protPath;
    const QString common = ProtDefaultsCommon;
    auto ending = [&](const QString &help, const Variant &value) {
        return WithDefaultEnding(help, call.fktLogo, value);
    };

    const Variant checkSum = GetProtDefault(common, QStringLiteral("CheckSum"));
    call.result = run.item(textList(GetChecksumList()), QStringLiteral("CheckSum"), path, 0x14,
                           ending(QStringLiteral("The CheckSum type --> set this to one of the suggested values"),
                                  checkSum),
                           checkSum, Variant(), Variant(), true);

    call.result = run.item(NumberValues({64000, 32000, 128000}), QStringLiteral("RecMaxLength"), path, 0x14,
                           QStringLiteral("The maximum RecordLength  --> the default is 64000"),
                           GetProtDefault(common, QStringLiteral("RecMaxLength")), 0, Variant(), false);

    const Variant recBuff = GetProtDefault(common, QStringLiteral("RecBuffTimeOut"));
    call.result = run.item(NumberValues({250, 500, 1000}), QStringLiteral("RecBuffTimeOut"), path, 0x14,
                           ending(QStringLiteral("The receive TimeOut --> the longest wait in msec. for the next "
                                                 "byte of a record being received"),
                                  recBuff),
                           recBuff, 0, 64000, false);

    const Variant stack = GetProtDefault(common, QStringLiteral("MaxStackCount"));
    const int stackCount = int(stack.integerValue());
    // Offers the default, its half and its double: a default of 32 suggests 32, 16 and 64. The
    // lower limit is 1.
    call.result = run.item(NumberValues({stackCount, stackCount / 2, stackCount * 2}), QStringLiteral("MaxStackCount"),
                           path, 0x14,
                           QStringLiteral("The maximum protocol stack count --> lower this value to prevent "
                                          "\"Stack overflow\" errors (default=32)"),
                           stack, 1, Variant(), true);

    // The three plain letters come first, then X10 to X60, Y10 to Y60 and N10 to N60 in steps of
    // ten, 21 suggestions in all.
    QStringList reInit = {QStringLiteral("N"), QStringLiteral("Y"), QStringLiteral("X")};
    for (const char *letter : {"X", "Y", "N"}) {
        for (int wait = 10; wait <= 60; wait += 10)
            reInit.append(QString::fromLatin1(letter) + QString::number(wait));
    }
    const Variant reInitDef = GetProtDefault(common, QStringLiteral("ReInit_On_ExpEnq"));
    call.result = run.item(textList(reInit), QStringLiteral("ReInit_On_ExpEnq"), path, 0x14,
                           ending(QStringLiteral("Re-initialise the link on \"Enquiry expired\" --> \"N\" never, "
                                                 "\"X\" only while the link is alive, \"Y\" always; a number behind "
                                                 "the letter adds a wait in seconds before the retry"),
                                  reInitDef),
                           reInitDef, Variant(), Variant(), true);

    // For a framing that does not wait for a free line the item is not declared, and the result
    // stays that of ReInit_On_ExpEnq.
    if (FramingWaitsForFreeLine(call.layer2)) {
        const Variant lineBusy = GetProtDefault(common, QStringLiteral("LineBusyTimeOut"));
        call.result = run.item(NumberValues({30000, 60000, 300000}), QStringLiteral("LineBusyTimeOut"), path, 0x14,
                               ending(QStringLiteral("The line-busy TimeOut --> the longest wait in msec. for the "
                                                     "device to free the line before a record is sent; past it the "
                                                     "record is not sent"),
                                      lineBusy),
                               lineBusy, int(LineBusyTimeOutMinMs), int(LineBusyTimeOutMaxMs), false);
    }
}

// Which items of the default character framing a name declares.
bool defaultFramingDeclares(const ProtCall &call, const QString &item)
{
    // Tests the framing name as chosen, not its table key, since the names that share the default
    // framing's key differ in the items they take. Under "STD" the start and end characters are
    // declared but EnqAckHandling is not; an item not named here is declared for every name.
    const QString &name = call.layer2;
    if (item == QStringLiteral("StxChar") || item == QStringLiteral("EtxChar"))
        return name == QStringLiteral("STD") || name == QStringLiteral("N");
    if (item == QStringLiteral("EnqAckHandling"))
        return name == QStringLiteral("N");
    // All four must agree: framing N, a device object, type XML and transport TCP/C. The same
    // object on TCP/S gets no SohId.
    if (item == QStringLiteral("SohId"))
        return name == QStringLiteral("N") && call.objName.left(3) == QStringLiteral("QOR")
            && call.fktLogo == QStringLiteral("XML") && call.layer1 == QStringLiteral("TCP/C");
    return true;
}

void declareOwnItems(ProtCall &call, const QString &key)
{
    // An empty framing name would make the folder path end in a bare slash, so nothing is declared
    // for it.
    if (!FramingHasFolder(key) || call.layer2.isEmpty())
        return;
    // The folder bears the chosen name while the items are looked up by key, so two names with one
    // key still have separate folders.
    const QString ownPath = call.protPath + u'/' + call.layer2;
    call.run.folder(call.layer2, ownPath,
                    QStringLiteral("The special \"") + call.layer2 + QStringLiteral("\" Protocol layer setup"));
    const bool isDefault = key == ProtDefaultsDefault;
    for (const FramingItem &item : FramingItemsOf(key)) {
        if (isDefault && !defaultFramingDeclares(call, item.name))
            continue;
        call.result = DeclareFramingItem(call.run, key, item, ownPath, call.fktLogo);
    }
    // An object that no longer meets the SohId conditions, for instance after a change of
    // transport, may still have the attribute from before. It is removed here because the loop
    // above merely skips the item.
    if (isDefault && call.layer2 == QStringLiteral("N") && !defaultFramingDeclares(call, QStringLiteral("SohId")))
        GetConfDoc().RemoveItemSelection(ownPath + QStringLiteral("/@SohId"));
}

// A null poProt means declarations only: no framing is created, and a framing without a class is
// then no error. Otherwise poProt is emptied at the start and filled as the last step, so the
// caller gets either a finished framing or none.
qint32 defineProt(std::unique_ptr<ProtMainClass> *poProt, ObjPropertyCol &poObjCol, ConfDeclarer &declarer,
                  QString &psErrDesc, bool pbRaiseErr)
{
    psErrDesc.clear();
    if (poProt)
        poProt->reset();
    const QString objName = poObjCol.value(QStringLiteral("ObjName")).toString();
    DefinitionRun run(declarer, psErrDesc, pbRaiseErr, objName);
    ProtCall call{run, objName, QString(), QString(), QString(), QString()};
    try {
        call.protPath = GetProtPath(poObjCol);
        const QString parsePath = GetParsePath(poObjCol);
        call.fktLogo = ReadConf(parsePath, QStringLiteral("FktLogo"));
        const QString stem = GetParserName(call.fktLogo);
        const QString commPath = GetCommPath(poObjCol);
        // Without a stored transport layer1 stays empty, so the COM test below and the SohId test
        // both fail.
        if (ConfExist(commPath, QStringLiteral("Layer1")))
            call.layer1 = ReadConf(commPath, QStringLiteral("Layer1"));

        run.folder(QStringLiteral("Protocol Layer"), call.protPath, QStringLiteral("The Protocol layer setup"));

        QStringList allowed;
        QString defaultName;
        GetProtLayerList(poObjCol, allowed, defaultName);

        // Stays 0 for drivers without the option, and SetProtDefaults then evaluates "port"
        // conditions against 0.
        qint16 portSelection = 0;
        if (portSelectionDrivers().contains(stem)) {
            portSelection = readPortSelection(parsePath, call.fktLogo);
            // Selection 1 replaces the list's default by LLC_UNI. For ParseA26 the selection still
            // reaches SetProtDefaults but leaves the default framing alone.
            if (stem != QStringLiteral("ParseA26") && portSelection == 1)
                defaultName = QStringLiteral("LLC_UNI");
        } else if (stem == QStringLiteral("ParseM1G") && call.layer1 == QStringLiteral("COM")) {
            defaultName = QStringLiteral("LLC_BMP");
        }

        // Has to follow the driver cases above, since both the help text and the declared default
        // use the adjusted name.
        call.result = run.item(TextValues(allowed), QStringLiteral("Layer2"), call.protPath, 0x18,
                               WithDefaultEnding(QStringLiteral("The protocol layer --> set this to one of the "
                                                                "suggested values"),
                                                 call.fktLogo, defaultName),
                               defaultName, Variant(), Variant(), true);
        // Read back rather than taken from defaultName, because the configuration may hold another
        // framing than the default. Everything below follows this value.
        call.layer2 = ReadConf(call.protPath, QStringLiteral("Layer2"));

        // Has to stand between reading Layer2 and declaring the items: the rules need the framing,
        // and the items need the finished set.
        SetProtDefaults(call.layer2, call.fktLogo, call.layer1, portSelection);
        declareCommonItems(call);

        const QString key = FramingKey(call.layer2);
        declareOwnItems(call, key);

        std::unique_ptr<ProtMainClass> framing;
        const FramingCreator *create = FramingFactory::instance().find(key);
        // The framing is held locally until the remaining steps have passed, so an error in
        // between destroys it instead of handing it out.
        if (poProt && create)
            framing = (*create)();

        // Runs before the check for a missing class, so the clean-up takes place even when that
        // check raises an error.
        RemoveStaleChildNodes(call.protPath, call.layer2);

        if (poProt && !create) {
            // The call's own error: the text of an earlier repair must not
            // stand in for it.
            psErrDesc = QStringLiteral("No framing class is built yet for the framing \"") + call.layer2
                + QStringLiteral("\" of the interface type \"") + call.fktLogo + u'"';
            throw RaisedError(Prot_Global, QString(), psErrDesc);
        }
        if (poProt)
            *poProt = std::move(framing);
    } catch (...) {
        if (poProt)
            poProt->reset();
        // Errors from any step of the block, including unreadable options and the missing class,
        // leave through here and get the same source name.
        run.rethrow(Source);
    }
    return call.result;
}

} // namespace

qint32 DefProtObject(std::unique_ptr<ProtMainClass> &poProt, ObjPropertyCol &poObjCol, ConfDeclarer &poPropertyForm,
                     QString &psErrDesc, bool pbRaiseErr)
{
    return defineProt(&poProt, poObjCol, poPropertyForm, psErrDesc, pbRaiseErr);
}

// Passes no place for a framing, so a type whose framing has no class yet can still be configured.
qint32 DeclareProtObject(ObjPropertyCol &poObjCol, ConfDeclarer &poPropertyForm, QString &psErrDesc,
                         bool pbRaiseErr)
{
    return defineProt(nullptr, poObjCol, poPropertyForm, psErrDesc, pbRaiseErr);
}

} // namespace qor
