// Global database connection definitions.
#include "definitions/GlobalDbsDefinitions.h"

#include "core/CryptMethods.h"
#include "core/Rounding.h"
#include "xml/XmlConfigModule.h"
#include "definitions/DefinitionPlatform.h"
#include "definitions/DefinitionRun.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <cmath>

namespace qor {

namespace {

// Marks a slot of the connection list that holds no connection. DefGlobalDbsConnections skips such
// slots.
constexpr qint64 NoConnection = -1;
const QString NodePrefix = QStringLiteral("GlobalDbsConnect");

// Takes what remains of the node name without the prefix, reads it as a number and rounds it to 32
// bits: "GlobalDbsConnect3" gives 3. Text that is no number and a number that cannot be converted
// end in the same error, which names the node.
qint64 connectionNumber(const QString &nodeName)
{
    // The removal works on a copy, since it changes the string in place and the full name is still
    // needed for the error text.
    const std::optional<double> number = Variant(QString(nodeName).remove(NodePrefix)).numericForm();
    const std::optional<qint32> whole = number ? RoundToInteger<qint32>(*number) : std::nullopt;
    if (!whole)
        throw RaisedError(System_IncompatibleType, QString(),
                          QStringLiteral("Type mismatch: no connection number in ") + nodeName);
    return *whole;
}

// The list always ends with a placeholder, so it is never empty and its first and last entries can
// be accessed without a test.
QList<qint64> connectionList()
{
    QList<qint64> list = {NoConnection};
    for (const QString &name : NodeChildNames(GetGeneralPath())) {
        if (name.startsWith(NodePrefix)) {
            // Fills the trailing placeholder and appends a new one. Children 1 and 4 turn {-1}
            // into {1, -1} and then into {1, 4, -1}.
            list.last() = connectionNumber(name);
            list.append(NoConnection);
        }
    }
    // The first slot is still the placeholder when no connection child was found; only then does
    // the fallback for database mode apply.
    if (list.first() == NoConnection && DefinitionPlatform::current().dbsMode()) {
        // In database mode a PMS object without a type is the interface server.
        for (const QString &name : NodeChildNames(GetRootPath())) {
            if (!name.startsWith(QStringLiteral("PMS")))
                continue;
            const QString parsePath = GetParsePath(name);
            // The existence test comes first, so a missing type is accepted without being read.
            // Several matching PMS objects all write 0 to the same slot, so at most one connection
            // 0 results.
            if (!ConfExist(parsePath, QStringLiteral("FktLogo"))
                || ReadConf(parsePath, QStringLiteral("FktLogo")) == QStringLiteral("SERV"))
                list.first() = 0;
        }
    }
    return list;
}

void declareConnection(DefinitionRun &run, qint64 number)
{
    const QString n = QString::number(number);
    // Narrowing loses nothing, because the numbers come from a 32-bit conversion or are the 0 of
    // the fallback.
    const QString path = GetGlobalDbsPath(qint32(number));
    run.folder(NodePrefix + n, path, QStringLiteral("The GlobalDbsConnect") + n + QStringLiteral(" configuration"));
    const QString config = QStringLiteral("ICFG(0)");
    run.item({Variant(config)}, QStringLiteral("DbsConfig"), path, 48,
             QStringLiteral("The global \"BusinessLogic\" Database Setup"), config, Variant(), Variant(), true);
    const QString user = QStringLiteral("D6Adir");
    run.item({Variant(user)}, QStringLiteral("User"), path, 20, QStringLiteral("The DataBase User name"), user);
    const QString alias = QStringLiteral("Y6");
    run.item({Variant(alias)}, QStringLiteral("Alias"), path, 20, QStringLiteral("The DataBase Alias name"), alias);
    // The built-in login password stays the default, but it is stored
    // enciphered like every password and never offered or shown in clear.
    const QString password = QStringLiteral("<nvcz uufh luqodvdl bwap>");
    run.item({Variant(password)}, QStringLiteral("Pwd"), path, 20, QStringLiteral("The DataBase Password"), password,
             Variant(), Variant(), false, ResultUse::Examined, ConfValueKind::Secret);
    // The empty entry comes first and is the default: it leaves the choice of driver to the
    // program.
    QStringList drivers = {QString()};
    for (const QString &driver : DefinitionPlatform::current().odbcDrivers()) {
        // Only the first nine characters count, in any case, so different driver versions with the
        // same beginning are all offered.
        if (driver.left(9).toUpper() == QStringLiteral("TARVEL IN"))
            drivers.append(driver);
    }
    run.item(TextValues(drivers), QStringLiteral("OdbcDriverName"), path, 4,
             QStringLiteral("Force the ODBC driver name for TARVEL database connection, set this to \"\"(default) if "
                            "Qor5 should be select the driver automatically"),
             QString());
    run.item({Variant(QString())}, QStringLiteral("VpdHotelId"), path, 20,
             QStringLiteral("The HOTEL_ID for a VPD database context"), QString());
}

} // namespace

// The list is complete before the loop declares anything, so an unreadable node name cannot leave
// some of the connections declared. If there is neither a child nor a fallback, the list holds
// just the placeholder and nothing is declared.
void DefGlobalDbsConnections(DefinitionRun &run)
{
    for (qint64 number : connectionList()) {
        if (number != NoConnection)
            declareConnection(run, number);
    }
}

} // namespace qor
