// The core drivers' option groups and the common tail in the driver factory.
#include "definitions/CoreDriverOptions.h"
#include "definitions/DriverFactory.h"
#include "layers/ParseMainClass.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

TEST(CoreDriverOptions, GroupsKeepTheCreatorsEnteredBeforeAndAfter)
{
    DriverFactory factory;
    RegisterCoreDrivers(factory);
    factory.setCreator(QStringLiteral("ParseXML"), [] { return std::make_unique<ParseMainClass>(); });
    RegisterCoreDriverOptions(factory);
    factory.setCreator(QStringLiteral("ParseSIM"), [] { return std::make_unique<ParseMainClass>(); });

    EXPECT_TRUE(factory.hasCreator(QStringLiteral("ParseXML")));
    EXPECT_TRUE(factory.hasCreator(QStringLiteral("ParseSIM")));
    EXPECT_TRUE(static_cast<bool>(factory.commonTail()));
    // Every core stem but the two field-position drivers has its group.
    for (const QString &stem : CoreDriverStems()) {
        const DriverEntry *entry = factory.find(stem);
        ASSERT_NE(entry, nullptr) << stem.toStdString();
        const bool fieldPosition = stem == QStringLiteral("ParseUNI") || stem == QStringLiteral("ParsePRN");
        EXPECT_EQ(static_cast<bool>(entry->declareOptions), !fieldPosition) << stem.toStdString();
    }
    EXPECT_EQ(factory.stems(), CoreDriverStems());
}

} // namespace
