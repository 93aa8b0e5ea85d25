// The NRA paging driver.
#include "drivers/messaging/ParseNRAClass.h"

#include "actions/XmlLogicModule.h"
#include "embedded/NraDriverTable.h"

namespace qor {

namespace {

// Turns guest check-ins, data changes, check-outs and pager commands into "Page" records, at most
// one for an action. sendAction is the entry: it reads the attributes of the action, settles the
// state and the paging flag and calls sendPage, for DataThrough by way of sendPagerCommand. The
// driver table and the record layout are built once, on first use, and shared by all instances.
// The outcome of a send travels back through piResult, while the return value tells just whether
// the driver knows the action.
const DriverTable &nraTable()
{
    static const DriverTable table(QStringLiteral("NRA"), data::NraDriverTable, data::NraDriverTableSize);
    return table;
}

const FixedRecordTable &nraRecords()
{
    static const FixedRecordTable records(nraTable());
    return records;
}

DriverProfile nraProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseNRAClass");
    profile.version = QStringLiteral("1.0");
    profile.interfaceFamily = QStringLiteral("MS");
    profile.dataThrough = false;
    profile.startRequestInXmlIn = true;
    profile.keepUnhandled = true;
    return profile;
}

QString orDefault(const QString &value, const QString &fallback)
{
    return value.isEmpty() ? fallback : value;
}

// The paging commands: state and paging flag.
struct PagerCommand
{
    const char *name;
    const char *state;
    const char *paging;
};
constexpr PagerCommand PagerCommands[] = {
    {"PAGER_CHECKIN_PAGE", "I", "Y"},   {"PAGER_CHECKIN_NOPAGE", "I", "N"}, {"PAGER_CHECKOUT_PAGE", "O", "Y"},
    {"PAGER_CHECKOUT_NOPAGE", "O", "N"}, {"PAGER_TEXT_SET", "I", "Y"},
};

// An empty text is refused first, since the loop alone would accept it. QChar::isDigit takes the
// decimal digits of any script, not just 0 to 9.
bool isDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}

} // namespace

ParseNRAClass::ParseNRAClass(QObject *parent) : DeviceDriverClass(nraProfile(), nraTable(), parent)
{
}

ParseNRAClass::~ParseNRAClass() = default;

void ParseNRAClass::sendPage(const QString &number, const QString &state, const QString &paging, const QString &name,
                             const QString &formattedName, const QString &title, qint32 &piResult)
{
    // A formatted name of blanks still wins over the plain name.
    const QString nameText = !formattedName.isEmpty() ? formattedName : (!name.isEmpty() ? name : QStringLiteral(" "));
    const QHash<QString, QString> values{{QStringLiteral("Number"), number}, {QStringLiteral("State"), state},
                                         {QStringLiteral("Paging"), paging}, {QStringLiteral("Name"), nameText},
                                         {QStringLiteral("Title"), title}};
    sendRecord(nraRecords().write(QStringLiteral("Page"), values, 0), piResult);
}

bool ParseNRAClass::sendAction(const QString &action, qint32 &piResult)
{
    const QString room = attr(QStringLiteral("RoomNum"));
    if (action == QLatin1String("GuestIn")) {
        // SwapFlag "Y" turns the paging flag off; any other text, an empty one included, leaves it
        // on.
        const QString paging = attr(QStringLiteral("SwapFlag")) == QLatin1String("Y") ? QStringLiteral("N")
                                                                                     : QStringLiteral("Y");
        sendPage(room, QStringLiteral("I"), paging, attr(QStringLiteral("GuestName")),
                 attr(QStringLiteral("GuestFormattedname")), attr(QStringLiteral("GuestTitle")), piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        // An empty class of service counts as "3", so it takes a real "0" to give state "O". The
        // paging flag of a data change is "N" whatever the class.
        const QString classOfService =
            StripStar(Variant(orDefault(attr(QStringLiteral("ClassofService")), QStringLiteral("3")))).toString();
        sendPage(room, classOfService == QLatin1String("0") ? QStringLiteral("O") : QStringLiteral("I"),
                 QStringLiteral("N"), attr(QStringLiteral("GuestName")), attr(QStringLiteral("GuestFormattedname")),
                 attr(QStringLiteral("GuestTitle")), piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const QString share = orDefault(attr(QStringLiteral("GuestShareflag")), QStringLiteral("N"));
        const QString swap = orDefault(attr(QStringLiteral("SwapFlag")), QStringLiteral("N"));
        // With a share flag other than "N" the record goes out just when SwapFlag is "Y".
        // Otherwise nothing is sent and piResult stays as it was, but the action still counts as
        // handled.
        if (share == QLatin1String("N") || swap == QLatin1String("Y"))
            sendPage(room, QStringLiteral("O"), QStringLiteral("N"), QString(), QString(), QString(), piResult);
    } else if (action == QLatin1String("DataThrough")) {
        sendPagerCommand(piResult);
    } else {
        return false;
    }
    return true;
}

void ParseNRAClass::sendPagerCommand(qint32 &piResult)
{
    const QString target = attr(QStringLiteral("DefRef3"));
    if (target.trimmed().isEmpty() || attr(QStringLiteral("DefRef1")) != QLatin1String("PAGER"))
        return;
    // The first slash parts pager and text: "123/Call home" gives "123" and "Call home". Later
    // slashes stay in the text; without a slash the whole target is the pager.
    const qsizetype slash = target.indexOf(u'/');
    const QString pager = slash < 0 ? target : target.left(slash);
    const QString text = slash < 0 ? QString() : target.mid(slash + 1);
    if (!isDigits(pager.trimmed()))
        return;
    // A command that is not in the table ends the loop without a record, and sendAction still
    // returns true for it.
    const QString command = attr(QStringLiteral("DefRef2"));
    for (const PagerCommand &c : PagerCommands) {
        if (command != QLatin1String(c.name))
            continue;
        // The text takes the place of the name in the record. The other commands pass an empty
        // name, which sendPage writes as one blank.
        const bool withText = command == QLatin1String("PAGER_TEXT_SET");
        sendPage(pager, QLatin1String(c.state), QLatin1String(c.paging), withText ? text : QString(), QString(),
                 QString(), piResult);
        return;
    }
}

} // namespace qor
