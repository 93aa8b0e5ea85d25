// Steps run for callers that cannot take an exception: whatever the step
// throws comes back as a numbered error, and a guarded result falls back to
// its error value after the failure was reported, even when the report
// itself fails.
#include "core/QorErrorModule.h"
#include "core/RunGuarded.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

using namespace qor;

namespace {

struct ThrowCase
{
    const char *what;
    std::function<void()> step;
    qint32 number;
    QString description;
};

TEST(RunGuarded, EveryKindOfThrowComesBackAsANumberedError)
{
    const ThrowCase cases[] = {
        {"raised", [] { throw RaisedError(Parse_InvAttrValue, QStringLiteral("Crypt/"), QStringLiteral("short")); },
         Parse_InvAttrValue, QStringLiteral("short")},
        {"standard", [] { throw std::runtime_error("broken"); }, Err_Global, QStringLiteral("broken")},
        {"memory", [] { throw std::bad_alloc(); }, Err_Global, QString::fromLocal8Bit(std::bad_alloc().what())},
        {"other", [] { throw 42; }, Err_Global, QStringLiteral("Unknown failure")},
    };
    for (const ThrowCase &c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<RaisedError> failure;
        EXPECT_NO_THROW(failure = RunGuarded(c.step));
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->number(), c.number);
        EXPECT_EQ(failure->description(), c.description);
    }
    EXPECT_FALSE(RunGuarded([] {}).has_value());
}

TEST(RunGuarded, AGuardedResultFallsBackOnceTheFailureIsReported)
{
    QStringList reports;
    const auto report = [&](const RaisedError &failure) { reports << failure.description(); };
    EXPECT_EQ(GuardedResult(-1, [] { return 7; }, report), 7);
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_EQ(GuardedResult(
                  -1, []() -> int { throw std::runtime_error("broken"); }, report),
              -1);
    EXPECT_EQ(reports, QStringList{QStringLiteral("broken")});
    // A report that fails in turn is dropped; the error value still comes.
    int answer = 0;
    EXPECT_NO_THROW(answer = GuardedResult(
                        0, []() -> int { throw 1; }, [](const RaisedError &) { throw 2; }));
    EXPECT_EQ(answer, 0);
}

} // namespace
