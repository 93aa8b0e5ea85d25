// The credential question that guards the configuration editor and the
// object window's configuration menu: the user gives a system account's
// name and password, which the credential check must accept. User name and
// domain are remembered for the next question; the password never is.
#pragma once

#include <QString>

namespace qor {

// Refused entries after which the question ends unanswered.
constexpr int MaxCredentialTries = 3;

// Asks until the entries are accepted (true), the prompt is closed or
// MaxCredentialTries entries were refused (false). A check that cannot be
// carried out throws to the caller.
bool AskWinCredentials();

// The user name and domain last entered; empty at start.
QString RememberedCredentialUser();
QString RememberedCredentialDomain();
// Forgets them (a new session of the program, and tests).
void ForgetCredentials();

} // namespace qor
