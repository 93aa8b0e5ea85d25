// Finding a driver's host in its collection: the answer kept from an earlier
// look must follow every change of the collection and the end of the host.
#include "support/FakeDriverHost.h"

#include "core/ObjPropertyCol.h"
#include "layers/DriverHost.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>

using namespace qor;
using namespace qortest;

namespace {

TEST(DriverHostOf, FollowsTheCollectionAndTheHostsLife)
{
    EXPECT_EQ(DriverHostOf(nullptr), nullptr);
    ObjPropertyCol col;
    EXPECT_EQ(DriverHostOf(&col), nullptr);

    auto first = std::make_unique<FakeDriverHost>();
    FakeDriverHost second;
    QObject plain;
    col.set(QStringLiteral("ObjForm"), Variant::object(first.get()));
    EXPECT_EQ(DriverHostOf(&col), first.get());
    EXPECT_EQ(DriverHostOf(&col), first.get());

    // A copy holds the same items; other collections do not disturb it.
    const ObjPropertyCol copy = col;
    ObjPropertyCol other;
    other.set(QStringLiteral("ObjForm"), Variant::object(&second));
    EXPECT_EQ(DriverHostOf(&copy), first.get());
    EXPECT_EQ(DriverHostOf(&other), &second);
    EXPECT_EQ(DriverHostOf(&col), first.get());

    // Replaced, by a host or an object that is none, and removed.
    col.set(QStringLiteral("ObjForm"), Variant::object(&second));
    EXPECT_EQ(DriverHostOf(&col), &second);
    col.set(QStringLiteral("ObjForm"), Variant::object(&plain));
    EXPECT_EQ(DriverHostOf(&col), nullptr);
    col.set(QStringLiteral("objform"), Variant::object(first.get()));
    EXPECT_EQ(DriverHostOf(&col), first.get());
    EXPECT_EQ(DriverHostOf(&copy), first.get());

    // The host ends while the collections stay as they are.
    first.reset();
    EXPECT_EQ(DriverHostOf(&col), nullptr);
    EXPECT_EQ(DriverHostOf(&copy), nullptr);
    EXPECT_TRUE(col.remove(QStringLiteral("ObjForm")));
    EXPECT_EQ(DriverHostOf(&col), nullptr);
    EXPECT_EQ(DriverHostOf(&other), &second);
}

} // namespace
