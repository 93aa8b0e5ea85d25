// Payment driver options declared by code.
#include "definitions/PaymentDriverOptions.h"

#include "core/DeclarationDefaults.h"
#include "core/RegionalSettings.h"
#include "xml/XmlConfigModule.h"
#include "definitions/DefinitionRun.h"
#include "definitions/DriverFactory.h"

namespace qor {

namespace {

// A CC9 driver served over HTTP runs its requests one at a time.
qint32 cc9SingleThread(DefinitionRun &, DriverNodeRun &node)
{
    const QString transport = ReadConf(GetCommPath(ConfObjRef(node.objName)), QStringLiteral("Layer1"), true);
    SetSingleThreadDef(transport == QStringLiteral("HTTP") ? 1 : 3);
    return 0;
}

// The POS id is 1000 plus the object number (QOR12 gives 1012).
qint32 caxPosId(DefinitionRun &run, DriverNodeRun &node)
{
    const int number = node.objName.mid(3).toInt();
    return run.item(NumberValues({1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009}),
                    node.fktLogo + QStringLiteral("_PosId"), node.typePath, 18,
                    QStringLiteral("Define the c.a.r.u.s. POSID for this Qor object"),
                    QString::number(1000 + number));
}

// The ISO 4217 number of the user's currency; 0 when it is unknown.
qint32 caxCurrencyCode(DefinitionRun &run, DriverNodeRun &node)
{
    const int number = GetCurrencyNum();
    return run.item({Variant(number)}, QStringLiteral("CurrencyCode"), node.typePath, 18,
                    QStringLiteral("Define the c.a.r.u.s. numeric CurrencyCode(TrxCurrC) according to ISO 4217"
                                   " (default OS setting is ")
                        + GetCurrencyCode() + QStringLiteral("=\"") + QString::number(number) + QStringLiteral("\")"),
                    number, 1, 999);
}

const QString AidHelp = QStringLiteral("Define the Davez-AID<AID> --> CardType(FrontOffice) translation");

// The stored AID translations first, then the nine fixed applications.
qint32 caxAidItems(DefinitionRun &run, DriverNodeRun &node)
{
    QStringList cardTypes = CaxAidCardTypes();
    qint32 result = 0;
    const auto note = [&result](qint32 value) {
        if (value != 0)
            result = value;
    };
    for (const QString &name : NodeAttributeNames(node.typePath)) {
        if (!name.startsWith(QStringLiteral("AID_")))
            continue;
        const QString value = ReadConf(node.typePath, name, true);
        if (!cardTypes.contains(value))
            cardTypes[9] = value;
        QString help = AidHelp;
        help.replace(QStringLiteral("AID<AID>"), QString(name).replace(QLatin1Char('_'), QStringLiteral("=\""))
                                                     + QLatin1Char('"'));
        note(run.item(TextValues(cardTypes), name, node.typePath, 2, help, value, Variant(), Variant(), false,
                      ResultUse::Ignored));
    }
    static const struct
    {
        const char16_t *aid;
        const char16_t *card;
    } fixed[] = {
        {u"A000000025010104", u"(Chip&Pin/AMEX)"},     {u"A0000000041010", u"(Chip&Pin/MasterCard)"},
        {u"A0000000043060", u"(Chip&Pin/Maestro)"},    {u"A0000000101030", u"(Chip&Pin/EcCard)"},
        {u"A0000000031010", u"(Chip&Pin/VISA)"},       {u"A0000000032010", u"(Chip&Pin/VisaElectron)"},
        {u"A0000000651010", u"(Chip&Pin/JCB)"},        {u"A0000001110101", u"(Chip&Pin/PostCard)"},
        {u"A0000001884443", u"(Chip&Pin/Diners)"},
    };
    for (const auto &application : fixed) {
        QString help = AidHelp;
        help.replace(QStringLiteral("<AID>"), QString::fromUtf16(application.card));
        note(run.item(TextValues(cardTypes), QStringLiteral("AID_") + QString::fromUtf16(application.aid),
                      node.typePath, 2, help, cardTypes.at(9)));
    }
    return result;
}

} // namespace

QStringList CaxAidCardTypes()
{
    return {QStringLiteral("AX"), QStringLiteral("DI"), QStringLiteral("VA"), QStringLiteral("EC"),
            QStringLiteral("MC"), QStringLiteral("MA"), QStringLiteral("JC"), QStringLiteral("XX"),
            QStringLiteral("XY"), QStringLiteral("??")};
}

QMap<QString, DriverOptionRoutine> PaymentDriverOptionRoutines()
{
    return {{QStringLiteral("Cc9SingleThread"), cc9SingleThread},
            {QStringLiteral("CaxPosId"), caxPosId},
            {QStringLiteral("CaxCurrencyCode"), caxCurrencyCode},
            {QStringLiteral("CaxAidItems"), caxAidItems}};
}

} // namespace qor
