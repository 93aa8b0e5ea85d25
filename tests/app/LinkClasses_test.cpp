// What the program can create by name after its start-up registration. The
// numbers go down as drivers, framings and transports are built, until the
// lists are empty.
#include "app/LinkClasses.h"
#include "definitions/DriverFactory.h"
#include "definitions/FktLogoBuilders.h"
#include "definitions/DriverStems.h"
#include "definitions/FramingFactory.h"
#include "definitions/TransportFactory.h"

#include <gtest/gtest.h>
#include <iostream>

using namespace qor;

namespace {

// Prints the count and the names even when nothing is missing, as "Framings without a creator (0):
// ", so a passing run shows its progress too. It checks nothing itself.
void show(const char *what, const QStringList &missing)
{
    std::cout << what << " without a creator (" << missing.size() << "): " << missing.join(u' ').toStdString()
              << std::endl;
}

TEST(LinkClassesProgress, NamesWithoutACreator)
{
    // Compared for equality below, so a count that falls fails the test just as one that rises;
    // the number has to move together with the registrations.
    constexpr qsizetype StemsStillWithoutDriver = 0;
    constexpr qsizetype FramingsStillWithoutCreator = 0;
    InitFktLogoList();
    // Emptied first so that drivers another test left in this shared instance cannot hide one that
    // RegisterLinkClasses misses. The framing and transport factories are not emptied here.
    DriverFactory::instance().clear();
    RegisterLinkClasses();

    const QStringList stems = StemsWithoutCreator(DriverFactory::instance());
    show("Driver stems", stems);
    EXPECT_EQ(stems.size(), StemsStillWithoutDriver);
    // These checks go on after a wrong count, since EXPECT does not end the test, and tell which
    // of these stems is missing.
    EXPECT_FALSE(stems.contains(QStringLiteral("ParseKOVA")));
    EXPECT_FALSE(stems.contains(QStringLiteral("ParseSvrVXC")));
    EXPECT_FALSE(stems.contains(QStringLiteral("ParseSvrEft")));
    EXPECT_FALSE(stems.contains(QStringLiteral("ParseSERV")));
    EXPECT_FALSE(stems.contains(QStringLiteral("ParseA4L")));
    EXPECT_FALSE(stems.contains(QStringLiteral("ParseDP3")));
    EXPECT_FALSE(stems.contains(QStringLiteral("ParseHON")));

    const QStringList framings = FramingNamesWithoutCreator(FramingFactory::instance());
    show("Framings", framings);
    EXPECT_EQ(framings.size(), FramingsStillWithoutCreator);
    for (const char *name : {"LLC_BMP", "LLC_SIM", "LLC_JIS", "LLC_ACOM", "LLC_DTW", "LLC_UNI", "LLC_NKT", "LLC_SAE",
                             "LLC_SLVCDR", "LLC_SLB", "LLC_EBP", "LLC_HSK", "LLC_CME",
                             "LLC_BGT", "LLC_ERI", "LLC_MTX", "LLC_TP2", "LLC_NCS", "LLC_MNS", "LLC_AOM",
                             "LLC_M18", "LLC_M1G", "LLC_N2I",
                             "LLC_PEG", "LLC_WSW",
                             "LLC_NHC", "LLC_HCZ", "LLC_PRN"})
        EXPECT_FALSE(framings.contains(QString::fromLatin1(name))) << name;

    const QStringList transports = TransportNamesWithoutCreator(TransportFactory::instance());
    show("Transports", transports);
    // Transports have no expected count: one outside this list that lacks a creator is printed
    // above but fails nothing.
    for (const char *name : {"TCP/S", "COM", "FILE", "FTP", "HTTP", "SIM", "WCF/S", "WCF/C", "WCF", "DBS"})
        EXPECT_FALSE(transports.contains(QString::fromLatin1(name))) << name;
}

// Every stem of the catalogue declares its options: through a group of
// the factory, or, for the core stems, through the driver-node declaration.
TEST(LinkClassesProgress, EveryStemHasAnOptionGroup)
{
    // Same set-up as in the test above, so that this one also holds when run alone or in another
    // order.
    InitFktLogoList();
    DriverFactory::instance().clear();
    RegisterLinkClasses();
    const QStringList core = CoreDriverStems();
    QStringList missing;
    for (const QString &stem : GetParserNameList()) {
        const DriverEntry *entry = DriverFactory::instance().find(stem);
        // A core stem passes even without an entry. For the others a null entry is tested before
        // its declareOptions is read, and either lack puts the stem on the list.
        if (!core.contains(stem) && (!entry || !entry->declareOptions))
            missing.append(stem);
    }
    // Checked once after the loop, so one failure names every stem concerned.
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u' ').toStdString();
}

} // namespace
