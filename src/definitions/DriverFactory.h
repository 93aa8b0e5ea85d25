// The driver factory: a registry from driver class stem ("ParseKOVA",
// "ParseA44") to the function that creates the driver and the function that
// declares the options of its group on the driver node. It is filled once at
// start by RegisterDrivers, which the program and the configuration-definition
// library both call; the driver-node declaration looks stems up here.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace qor {

class ConfDeclarer;
class ObjPropertyCol;
class ParseMainClass;

// What a driver group's declaration works with: the driver created, the
// object's collection, the declarer, the error text and raise flag of the
// call, and the working values of the driver node.
struct DriverNodeRun
{
    std::unique_ptr<ParseMainClass> &driver;
    ObjPropertyCol &properties;
    ConfDeclarer &declarer;
    QString &errDesc;
    bool raise;
    QString side;      // "QOR" or "PMS"
    QString objName;
    QString parsePath; // the driver node
    QString fktLogo;   // the type code
    QString stem;      // its driver class stem
    QString typePath;  // the type node
};

using DriverCreator = std::function<std::unique_ptr<ParseMainClass>()>;
// Declares the group's options; returns the error number of its last
// recorded declaration.
using DriverOptionDeclarer = std::function<qint32(DriverNodeRun &run)>;

struct DriverEntry
{
    QString stem;
    DriverCreator create;               // empty while the driver is not built
    DriverOptionDeclarer declareOptions; // empty when the group has no options yet
};

class DriverFactory
{
public:
    // The program's one factory.
    static DriverFactory &instance();

    // Adds or replaces the entry of a stem.
    void add(const QString &stem, DriverCreator create, DriverOptionDeclarer declareOptions = {});
    // Sets the creator of a stem and keeps its option group.
    void setCreator(const QString &stem, DriverCreator create);
    // The entry of exactly that stem (letter case counts); nullptr for none.
    const DriverEntry *find(const QString &stem) const;
    bool hasCreator(const QString &stem) const;
    QStringList stems() const;
    void clear();

    // The options common to every driver node after its group's (the tail);
    // empty until they are built.
    void setCommonTail(DriverOptionDeclarer tail) { m_tail = std::move(tail); }
    const DriverOptionDeclarer &commonTail() const { return m_tail; }

private:
    QList<DriverEntry> m_entries;
    DriverOptionDeclarer m_tail;
};

// The twelve stems that the driver-node declaration serves itself, in the
// order it compares them.
QStringList CoreDriverStems();
// Enters the core stems (with the drivers built so far).
void RegisterCoreDrivers(DriverFactory &factory);
// Fills the program's factory with every driver built; called once at start.
void RegisterDrivers();

// The stems of the catalogue that no driver can be created for yet.
QStringList StemsWithoutCreator(const DriverFactory &factory);

} // namespace qor
