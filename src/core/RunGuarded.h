// Running a step whose failure must not travel further: the caller gets the
// failure as a numbered error and reports it on its own error path. Events,
// timers and the libraries' C interfaces run their work through it, so no
// exception reaches the event loop or a host program.
#pragma once

#include "core/RaisedError.h"

#include <functional>
#include <optional>

namespace qor {

// Runs fn; a failure comes back as a numbered error (any other exception
// becomes Err_Global with its text, one without a text "Unknown failure");
// nothing when fn ran through.
std::optional<RaisedError> RunGuarded(const std::function<void()> &fn);

// The result of body, or, when it failed, failed once report has been given
// the failure (a report that fails in turn is dropped).
template <typename Result, typename Body, typename Report>
Result GuardedResult(Result failed, Body body, Report report)
{
    Result result = failed;
    const std::optional<RaisedError> failure = RunGuarded([&] { result = body(); });
    if (!failure)
        return result;
    RunGuarded([&] { report(*failure); });
    return failed;
}

} // namespace qor
