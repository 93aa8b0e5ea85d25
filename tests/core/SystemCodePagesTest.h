// A fixture for the code-page tests: the system's code pages of an English
// (United States) Windows, and a prompt that records the message boxes.
#pragma once

#include "core/CodePage.h"
#include "core/UserPrompt.h"

#include <gtest/gtest.h>

namespace qortest {

class SystemCodePagesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        qor::SystemCodePages::setCurrent(qor::SystemCodePages());
        m_previous = qor::UserPrompt::install(&prompt);
    }
    void TearDown() override
    {
        qor::UserPrompt::install(m_previous);
        qor::SystemCodePages::setCurrent(qor::SystemCodePages());
    }

    qor::HeadlessPrompt prompt;

private:
    qor::UserPrompt *m_previous = nullptr;
};

} // namespace qortest
