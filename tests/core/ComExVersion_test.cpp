#include "core/ComExVersion.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

TEST(ComExVersion, VersionAtLeastTheMinimumPasses)
{
    for (const char *good : {"7.6.6.0", "8.0.0.0", "7.6.6.1", "7.10.0.0"}) {
        QString message = QStringLiteral("unchanged");
        EXPECT_TRUE(CheckComExVer(QString::fromUtf8(good), message)) << good;
        EXPECT_EQ(message, QStringLiteral("unchanged"));
    }
    QString message;
    EXPECT_FALSE(CheckComExVer(QStringLiteral("7.6.5.9"), message));
    EXPECT_EQ(message, QStringLiteral("Not matching Qor5ComEx.dll(V7.6.5.9) version detected, the currently valid "
                                      "version is V7.6.6.0."));
    // The program's own layer passes its own check.
    EXPECT_TRUE(CheckComExVer(GetComExVersion(), message));
}

} // namespace
