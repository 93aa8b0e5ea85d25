// General node definitions.
#include "definitions/GeneralDefinitions.h"

#include "core/ValueTests.h"
#include "xml/XmlConfigModule.h"
#include "definitions/ConfDeclarer.h"
#include "definitions/DefinitionPlatform.h"
#include "definitions/DefinitionRun.h"
#include "definitions/ErrorEMailDefinitions.h"
#include "definitions/FktLogoBuilders.h"
#include "definitions/FktLogoCatalogue.h"
#include "definitions/GlobalDbsDefinitions.h"

namespace qor {

namespace {

// The types whose vendor product name may follow the program caption.
const QStringList CaptionTypes = {
    QStringLiteral("KOVA_PBX"),       QStringLiteral("KOVA"),       QStringLiteral("KOVA_POS"),
    QStringLiteral("KOVA_VSS"),       QStringLiteral("KOVA_KSS"),   QStringLiteral("KOVA_BMS"),
    QStringLiteral("KOVA_EFT"),       QStringLiteral("KOVA_MBS"),   QStringLiteral("KOVA_MSC"),
    QStringLiteral("KOVA_VEN"),       QStringLiteral("KOVA_WWW"),   QStringLiteral("KOVA_PstInqOff"),
    QStringLiteral("KOVA_RsOut"),     QStringLiteral("KOVA_RsInOut"), QStringLiteral("XML"),
    QStringLiteral("XML_POS"),        QStringLiteral("XML_DLS"),    QStringLiteral("XML_EFT"),
    QStringLiteral("SIM"),            QStringLiteral("SIM_EFT"),
};

// Starts from what the node already holds: each stored attribute is declared again with its own
// value as both the only suggestion and the default, so user-entered sample values survive. An
// empty node yields just the folder. The folder's result is examined, while those of the single
// items are ignored.
void declareSimAttributes(DefinitionRun &run)
{
    const QString path = GetSimAttrPath();
    run.folder(QStringLiteral("SimMode Attributes"), path,
               QStringLiteral("The default values for Attributes in SimulationMode"), ResultUse::Examined);
    for (const QString &name : NodeAttributeNames(path)) {
        const QString value = ReadConf(path, name, true);
        // Splitting at the last underscore lets the attribute name contain underscores itself:
        // "A_B_7" gives "A_B" and request type "7".
        const qsizetype cut = name.lastIndexOf(QLatin1Char('_'));
        const QString requestType = cut > 0 ? name.mid(cut + 1) : QString();
        QString help;
        // A suffix counts as a request type only if it has a decimal form and something stands
        // before the underscore. "Card_Type" and "_5" (cut is 0) both take the other branch, which
        // shows the whole name in the help.
        if (cut > 0 && Variant(requestType).decimalForm()) {
            help = QStringLiteral("The default simulation mode value for \"<AttrName>\" in case of request type "
                                  "\"<RequestType>\" ");
            help.replace(QStringLiteral("<AttrName>"), name.left(cut));
            help.replace(QStringLiteral("<RequestType>"), requestType);
        } else {
            help = QStringLiteral("The default simulation mode value for \"<AttrName>\" ");
            help.replace(QStringLiteral("<AttrName>"), name);
        }
        run.item({Variant(value)}, name, path, 4, help, value, Variant(), Variant(), true, ResultUse::Ignored);
    }
}

// The type stored for QOR1 decides whether a vendor product name is offered as well. In both cases
// the plain caption stays the first suggestion and the default, so the longer form applies only
// when it is chosen.
void declareCaption(DefinitionRun &run, const QString &path)
{
    // The double quotes are part of the stored value, because the format joins quoted parts with
    // "|" and no blanks.
    const QString caption = QStringLiteral("\"QOR5\"");
    const QString type = ReadConf(GetParsePath(QStringLiteral("QOR1")), QStringLiteral("FktLogo"), true);
    QList<Variant> values = {Variant(caption)};
    QString help;
    if (CaptionTypes.contains(type)) {
        // Gives "QOR5"|"<description of the type>", in the format that the help text describes.
        values.append(Variant(caption + QStringLiteral("|\"") + GetFktLogoDesc(type) + QLatin1Char('"')));
        help = QStringLiteral("Define an individual program name / add vendor product name - Format "
                              "sample:\"QOR5\"|\"VENDOR PRODUCT NAME\" - (use | as separator, each string part with "
                              "double-quotes, no blanks between separator and double-quote), default = \"QOR5\"");
    } else {
        help = QStringLiteral("Define an individual program name for the QOR5MDIForm.Caption (max. 20 character, "
                              "default=\"QOR5\")");
    }
    run.item(values, QStringLiteral("PrgCaption"), path, 20, help, caption);
}

// Each item overrides one regional setting of the current user. The default stays empty, which
// means that the user's own setting applies; the current value is offered only as a suggestion.
void declareRegionalItems(DefinitionRun &run, const QString &path)
{
    // Ties the setting that the platform is asked for to the attribute that stores the override
    // and to the label in the help. A further override needs just one more row in the table below.
    struct Regional
    {
        RegionalItem item;
        const char16_t *name;
        const char16_t *label;
    };
    static const Regional items[] = {
        {RegionalItem::CurrSymbol, u"Regio_CurrSymbol", u"Currency Symbol"},
        {RegionalItem::CurrSeparator, u"Regio_CurrSeparator", u"Currency Separator"},
        {RegionalItem::CurrDigits, u"Regio_CurrDigits", u"Currency Digits"},
        {RegionalItem::NumSeparator, u"Regio_NumSeparator", u"Numeric Separator"},
        {RegionalItem::NumDigits, u"Regio_NumDigits", u"Numeric Digits"},
    };
    for (const Regional &regional : items) {
        const QString name = QString::fromUtf16(regional.name);
        const QString current = DefinitionPlatform::current().regionalValue(regional.item);
        const QString stored = ReadConf(path, name, true);
        // The stored override is added only if it has a value and differs from the current
        // setting, so that no suggestion appears twice. With "," current and "." stored the list
        // is "", "," and "."; with "," stored it is "" and ",".
        QList<Variant> values = {Variant(QString()), Variant(current)};
        if (HasValue(stored) && stored != current)
            values.append(Variant(stored));
        const QString help = QStringLiteral("Modify the current user \"Regional Settings\"/")
            + QString::fromUtf16(regional.label)
            + QStringLiteral(", default=\"\" -> the current user settings will be used (configuration only necessary "
                             "in case of service installation)");
        run.item(values, name, path, 20, help, QString());
    }
}

// The platform's answer, not the stored value, decides here. The actual state is placed first and
// is the default too, so an installed service gives "Y", "N" and a missing one "N", "Y".
void declareServiceInst(DefinitionRun &run, const QString &path)
{
    const bool installed = DefinitionPlatform::current().serviceInstalled();
    const QString first = installed ? QStringLiteral("Y") : QStringLiteral("N");
    const QString second = installed ? QStringLiteral("N") : QStringLiteral("Y");
    const QString name = QStringLiteral("ServiceInst");
    run.item(TextValues({first, second}), name, path, 32, QStringLiteral("Install and configure Qor5 as service"),
             first, Variant(), Variant(), true);
    // The stored value always tells whether the service is installed.
    if (ReadConf(path, name) != first) {
        // Done after the declaration, because the item must exist before its stored value can be
        // compared. If the service is installed but "N" is stored, "Y" is written and the run is
        // told of the correction.
        WriteConf(path, name, true, first);
        run.corrected(path, name, first);
    }
}

} // namespace

// The catalogue is set up first, before declareCaption asks for the description of a type. The
// form is then initialised before the run uses it, and the general folder is declared before the
// items and child nodes that belong under it.
void DefGeneralObject(ConfDeclarer &poPropertyForm, bool pbRaiseErr)
{
    InitFktLogoList();
    poPropertyForm.Init();
    // The text has no way back to the caller through a parameter. It is declared before the run
    // and therefore outlives it.
    QString errDesc;
    // The object name is empty because these settings are program-wide and belong to no single
    // interface object.
    DefinitionRun run(poPropertyForm, errDesc, pbRaiseErr, QString());
    const QString path = GetGeneralPath();

    run.folder(QStringLiteral("General Properties"), path, QStringLiteral("The General setup"));
    DefGlobalDbsConnections(run);
    declareSimAttributes(run);
    run.item(TextValues({QStringLiteral("N"), QStringLiteral("Y")}), QStringLiteral("ConfAllowed"), path, 4,
             QStringLiteral("The \"Configuration Allowed\" property  --> set this to \"Y\" to allow changable values "
                            "in this Formular"),
             QStringLiteral("Y"), Variant(), Variant(), true);
    declareCaption(run, path);
    declareRegionalItems(run, path);
    // The value is in minutes and 0 switches the check off. The upper limit of 1439 is one minute
    // less than a full day (24 * 60 = 1440).
    run.item(NumberValues({0, 60, 120, 360, 1439}), QStringLiteral("LinkAlive_TimeOutErr"), path, 20,
             QStringLiteral("Define a time out for the interface LinkAlive connectivity (in minutes, default=\"0\" -> "
                            "disabled). This error is only handled by ErrorEMail feature."),
             0, 0, 1439);
    DefErrorEMail(run);
    // Unlike the other declarations here, this one may overwrite a stored value, namely when it
    // contradicts the actual service state.
    declareServiceInst(run, path);
}

} // namespace qor
