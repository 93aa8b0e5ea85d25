// The SMTP sender on libcurl that the program installs: envelope, header
// lines, a MIME body with the text and the attached files.
#pragma once

#include "monitor/SmtpMail.h"

namespace qor {

class CurlSmtpSender : public SmtpSender
{
public:
    SmtpResult send(const SmtpServerSettings &server, const SmtpMessage &message,
                    const std::atomic<bool> *cancel) override;
    QString libraryVersion() override;
};

} // namespace qor
