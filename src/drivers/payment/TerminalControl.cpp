// The factory of the payment-terminal control.
#include "drivers/payment/TerminalControl.h"

namespace qor {

namespace {

TerminalControlFactory &factory()
{
    static TerminalControlFactory installed;
    return installed;
}

} // namespace

TerminalControlFactory SetTerminalControlFactory(TerminalControlFactory next)
{
    TerminalControlFactory previous = std::move(factory());
    factory() = std::move(next);
    return previous;
}

std::unique_ptr<TerminalControl> CreateTerminalControl()
{
    return factory() ? factory()() : nullptr;
}

} // namespace qor
