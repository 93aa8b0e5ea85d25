// The device side's double-posting check on the receive road.
#include "monitor/MonLineTags.h"
#include "ControllerRig.h"

#include "core/QorErrorModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

const QString kPosting = QStringLiteral("<PostSimple RoomNum=\"101\" TotalAmount=\"100\" PostType=\"1\"/>");

class DblPostTest : public ControllerTest
{
protected:
    void aliveWith(const char *size, const char *fixAttr = "")
    {
        ASSERT_TRUE(make(QStringLiteral("QOR1"),
                         ObjectConf({{"CSB", "DoublePostingSize", size}, {"CSB", "DoublePostingFixAttr", fixAttr}})));
        bringAlive();
        host.toPms.clear();
        driver().sent.clear();
        errors.clear();
    }
    size_t routedPostings() const
    {
        size_t n = 0;
        for (const RecordingHost::Routed &r : host.toPms)
            n += ElementOf(r.xml) == u"PostSimple";
        return n;
    }
};

TEST_F(DblPostTest, ARepeatedPostingIsNotPassedOnWhileTheAnswerIsPending)
{
    aliveWith("3");
    driver().Received(kPosting);
    EXPECT_EQ(routedPostings(), 1u);
    EXPECT_TRUE(errors.empty());

    driver().Received(kPosting);
    EXPECT_EQ(routedPostings(), 1u);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].number, Parse_DblPost);
    EXPECT_EQ(errors[0].descr, u"Re-Posting detected for / ParseRec(0), (PostAnswer pending)");
    EXPECT_EQ(errors[0].action, u"Posting ignored");
    EXPECT_TRUE(driver().sent.empty()) << "no answer is owed yet";
}

TEST_F(DblPostTest, AfterThePmsAnsweredTheDeviceGetsALocalAnswer)
{
    aliveWith("3");
    driver().Received(kPosting);
    form->Send(QStringLiteral("<PostAnswer AnswerStat=\"OK\" RoomNum=\"101\"/>"), 0);
    loop.pump(100);
    ASSERT_EQ(sentNames(), std::vector<QString>{"PostAnswer"});
    errors.clear();

    driver().Received(kPosting);
    EXPECT_EQ(routedPostings(), 1u);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].descr, u"Re-Posting detected for / ParseRec(0), (PostAnswer done)");
    EXPECT_EQ(errors[0].action, u"Posting ignored, PostAnswer created by QOR5Form.DblPstQueueChk");
    loop.pump(100);
    ASSERT_EQ(sentNames().size(), 2u);
    EXPECT_EQ(sentNames()[1], u"PostAnswer");
    EXPECT_EQ(AttrOf(driver().sent[1], QStringLiteral("AnswerStat")), u"OK");
}

TEST_F(DblPostTest, WithANegativeSizeARepetitionIsOnlyReported)
{
    aliveWith("-3");
    driver().Received(kPosting);
    mon.clear();
    driver().Received(kPosting);
    EXPECT_EQ(routedPostings(), 2u);
    EXPECT_TRUE(errors.empty());
    bool reported = false;
    for (const MonLine &m : mon)
        reported |= m.type == MonErrMsg && m.value.toString().startsWith(u"Re-Posting detected");
    EXPECT_TRUE(reported);
}

TEST_F(DblPostTest, PostingsThatDifferOnlyInTheFixAttributeAreOne)
{
    const std::pair<const char *, size_t> cases[] = {{"Check", 1u}, {"-Check", 2u}};
    for (const auto &[fixAttr, routed] : cases) {
        SCOPED_TRACE(fixAttr);
        aliveWith("3", fixAttr);
        driver().Received(QStringLiteral("<PostSimple RoomNum=\"101\" Check=\"124\" PostType=\"1\"/>"));
        driver().Received(QStringLiteral("<PostSimple RoomNum=\"101\" Check=\"125\" PostType=\"1\"/>"));
        EXPECT_EQ(routedPostings(), routed);
    }
}

TEST_F(DblPostTest, OnlyTheLastPostingsOfAnOriginAreKept)
{
    aliveWith("3");
    for (int i = 1; i <= 4; ++i)
        driver().Received(QStringLiteral("<PostSimple RoomNum=\"%1\" PostType=\"1\"/>").arg(i));
    EXPECT_EQ(routedPostings(), 4u);
    // The first one was pushed out: it counts as new again.
    driver().Received(QStringLiteral("<PostSimple RoomNum=\"1\" PostType=\"1\"/>"));
    EXPECT_EQ(routedPostings(), 5u);
    driver().Received(QStringLiteral("<PostSimple RoomNum=\"4\" PostType=\"1\"/>"));
    EXPECT_EQ(routedPostings(), 5u);
}

// A till whose first posting got lost on the way and whose next one was
// answered: the answer completes only the posting it is for, so the lost
// one sent again is not answered "OK" by the program without the PMS.
TEST_F(DblPostTest, AnAnswerCompletesOnlyThePostingItAnswers)
{
    aliveWith("3");
    driver().Received(QStringLiteral(
        "<PostSimple xmlns=\"x-schema:PostSimpleSchema_I\" RoomNum=\"101\" TotalAmount=\"100\" PostType=\"1\"/>"));
    driver().Received(QStringLiteral(
        "<PostSimple xmlns=\"x-schema:PostSimpleSchema_I\" RoomNum=\"102\" TotalAmount=\"200\" PostType=\"1\"/>"));
    // Answers and postings carry their schema binding, as from a driver.
    form->Send(QStringLiteral("<PostAnswer xmlns=\"x-schema:PostAnswerSchema_O\" AnswerStat=\"OK\" RoomNum=\"102\" "
                              "Date=\"261219\" Time=\"101501\"/>"),
               0);
    loop.pump(100);
    driver().sent.clear();
    errors.clear();

    driver().Received(QStringLiteral(
        "<PostSimple xmlns=\"x-schema:PostSimpleSchema_I\" RoomNum=\"101\" TotalAmount=\"100\" PostType=\"1\"/>"));
    loop.pump(100);
    EXPECT_TRUE(driver().sent.empty()) << "the PMS never answered the first posting";
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].descr, u"Re-Posting detected for / ParseRec(0), (PostAnswer pending)");

    // The answered one is known as answered.
    errors.clear();
    driver().Received(QStringLiteral(
        "<PostSimple xmlns=\"x-schema:PostSimpleSchema_I\" RoomNum=\"102\" TotalAmount=\"200\" PostType=\"1\"/>"));
    loop.pump(100);
    ASSERT_FALSE(errors.empty());
    EXPECT_TRUE(errors[0].descr.endsWith(u", (PostAnswer done)")) << errors[0].descr.toStdString();
    EXPECT_EQ(routedPostings(), 2u);
}

// The stored postings outlive the object: built again (all objects
// restarted, or the program killed and started again), it still knows a
// posting that reached the PMS and does not pass it on a second time. One
// that still waited for its answer can no longer get it (the request went
// with the old objects): sent again, it is answered as having had no
// response instead of being ignored for good.
TEST_F(DblPostTest, StoredPostingsOutliveTheObject)
{
    aliveWith("3");
    driver().Received(kPosting);
    driver().Received(QStringLiteral("<PostSimple RoomNum=\"102\" TotalAmount=\"7\" PostType=\"1\"/>"));
    form->Send(QStringLiteral("<PostAnswer AnswerStat=\"OK\" RoomNum=\"102\"/>"), 0);
    loop.pump(100);
    EXPECT_EQ(routedPostings(), 2u);

    ASSERT_TRUE(rebuild());
    bringAlive();
    host.toPms.clear();
    driver().sent.clear();
    errors.clear();

    // Still waiting for its answer when the objects went: not passed on
    // again, answered with a failure.
    driver().Received(kPosting);
    loop.pump(100);
    EXPECT_EQ(routedPostings(), 0u);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].descr.toStdString(), "Re-Posting detected for / ParseRec(0), (PostAnswer done)");
    ASSERT_EQ(sentNames(), std::vector<QString>{"PostAnswer"});
    EXPECT_EQ(AttrOf(driver().sent[0], QStringLiteral("AnswerStat")), u"NR");
    // And so every time it comes again.
    driver().sent.clear();
    driver().Received(kPosting);
    loop.pump(100);
    EXPECT_EQ(routedPostings(), 0u);
    ASSERT_EQ(sentNames(), std::vector<QString>{"PostAnswer"});
    EXPECT_EQ(AttrOf(driver().sent[0], QStringLiteral("AnswerStat")), u"NR");
    // Answered before: the program answers it as the PMS did.
    driver().sent.clear();
    errors.clear();
    driver().Received(QStringLiteral("<PostSimple RoomNum=\"102\" TotalAmount=\"7\" PostType=\"1\"/>"));
    loop.pump(100);
    EXPECT_EQ(routedPostings(), 0u);
    ASSERT_EQ(sentNames(), std::vector<QString>{"PostAnswer"});
    EXPECT_EQ(AttrOf(driver().sent[0], QStringLiteral("AnswerStat")), u"OK");
}

// An answer of the PMS that finds the device link down never reaches the
// terminal; it is kept with its posting, so the terminal that sends the
// posting again once the objects are built anew gets that answer, whether
// it booked the posting or refused it, and the PMS does not get it twice.
TEST_F(DblPostTest, AnAnswerThatMetTheDeviceLinkDownIsGivenToTheRepetition)
{
    for (const char *status : {"OK", "NP"}) {
        SCOPED_TRACE(status);
        aliveWith("3");
        driver().Received(kPosting);
        EXPECT_EQ(routedPostings(), 1u);
        form->SetLinkAllow(LinkCommOff);
        loop.pump(0);
        form->Send(QStringLiteral("<PostAnswer AnswerStat=\"%1\" RoomNum=\"101\"/>").arg(QLatin1String(status)), 0);
        loop.pump(100);
        EXPECT_TRUE(driver().sent.empty()) << "the link is down";

        ASSERT_TRUE(rebuild());
        bringAlive();
        host.toPms.clear();
        driver().sent.clear();
        errors.clear();
        driver().Received(kPosting);
        loop.pump(100);
        EXPECT_EQ(routedPostings(), 0u);
        ASSERT_EQ(sentNames(), std::vector<QString>{"PostAnswer"});
        EXPECT_EQ(AttrOf(driver().sent[0], QStringLiteral("AnswerStat")), QLatin1String(status));
        form.reset();
    }
}

} // namespace
