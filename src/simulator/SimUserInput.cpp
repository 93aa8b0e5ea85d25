// The headless user input of the simulated partner.
#include "simulator/SimUserInput.h"

namespace qor {

namespace {

// Answers the simulation's prompts without windows: a record comes back unedited and a swipe is
// declined, unless another input has been installed.
SimUserInput *g_installed = nullptr;

} // namespace

QString SimUserInput::EditRecord(const QString &text)
{
    return text;
}

bool SimUserInput::ShowSwipe(const QString &)
{
    return false;
}

QString SimUserInput::SwipeTrack() const
{
    return QString();
}

void SimUserInput::ClearSwipeTrack() {}

void SimUserInput::SetSwipeProgress(int) {}

void SimUserInput::HideSwipe() {}

SimUserInput &SimUserInput::current()
{
    static SimUserInput headless;
    return g_installed ? *g_installed : headless;
}

SimUserInput *SimUserInput::install(SimUserInput *input)
{
    // Handed back so that the caller can reinstall it later; nothing is deleted here.
    SimUserInput *previous = g_installed;
    g_installed = input;
    return previous;
}

} // namespace qor
