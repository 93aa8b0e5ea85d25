// The PMS link while it closes: the PMS's answer to a request still owed is
// passed on to the devices as any answer, whatever else the PMS sends then is
// refused.
#include "ControllerRig.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qor;
using namespace qortest;

namespace {

class PmsLinkClosingTest : public ControllerTest
{
};

} // namespace

TEST_F(PmsLinkClosingTest, AnAnswerThatArrivesWhileTheLinkEndsIsPassedOnAndNothingElseIs)
{
    struct Case
    {
        const char *record;
        bool passedOn;
    };
    const Case cases[] = {
        {"<PostAnswer AnswerStat=\"OK\" RoomNum=\"101\" Date=\"260101\" Time=\"120000\" PostNum=\"7\"/>", true},
        {"<PostAnswer AnswerStat=\"NG\" RoomNum=\"102\" Date=\"260101\" Time=\"120000\" PostNum=\"8\"/>", true},
        {"<GuestIn RoomNum=\"101\" GuestNum=\"4711\"/>", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.record);
        ASSERT_TRUE(make(QStringLiteral("PMS1")));
        bringAlive();
        ASSERT_EQ(form->LinkState(), LinkAlive);
        form->SetLinkAllow(LinkEnd);
        loop.pump(0);
        ASSERT_EQ(form->LinkState(), LinkEndReq) << "our LinkEnd waits for the PMS's";
        host.toDevice.clear();
        errors.clear();
        const QString record = QString::fromUtf8(c.record);
        driver().Received(record);
        loop.pump(100);
        const QString name = ElementOf(record);
        const bool routed = std::any_of(host.toDevice.begin(), host.toDevice.end(),
                                        [&](const RecordingHost::Routed &r) { return ElementOf(r.xml) == name; });
        EXPECT_EQ(routed, c.passedOn);
        EXPECT_EQ(errors.empty(), c.passedOn) << (errors.empty() ? "" : errors[0].descr.toStdString());
        form.reset();
    }
}
