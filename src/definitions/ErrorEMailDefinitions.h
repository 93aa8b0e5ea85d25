// The definitions of the error e-mail settings: the mailer item of the
// general node and, while the feature is on, its ErrorEMail node with the
// subject, the SMTP data, the test and compression items and one recipient
// item per error name.
#pragma once

namespace qor {

class DefinitionRun;

// Declares the error e-mail settings. Incomplete SMTP data raise
// EMail_InvAccount whatever the raise flag says.
void DefErrorEMail(DefinitionRun &run);

} // namespace qor
