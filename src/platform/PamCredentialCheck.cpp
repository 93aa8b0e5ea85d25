// The PAM conversation: the user name for echoed prompts, the password for
// hidden ones; the password copy is wiped once the check is over.
#include "platform/PamCredentialCheck.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <security/pam_appl.h>

#include <cstdlib>
#include <cstring>

namespace qor {

namespace {

// Answers one credential check by letting PAM ask for what it needs. check() puts UTF-8 copies of
// the name and password into an Answers and passes its address with converse, which PAM calls back
// while the check runs, so the struct must outlive the handle. A failed start raises an error; a
// refused login returns false.
struct Answers
{
    QByteArray user;
    QByteArray password;
};

char *duplicate(const QByteArray &text)
{
    // The extra zeroed byte ends the string: a 6-byte password takes 7 bytes.
    char *copy = static_cast<char *>(std::calloc(std::size_t(text.size()) + 1, 1));
    if (copy)
        std::memcpy(copy, text.constData(), std::size_t(text.size()));
    return copy;
}

int converse(int count, const struct pam_message **messages, struct pam_response **responses, void *data)
{
    if (count <= 0 || count > PAM_MAX_NUM_MSG)
        return PAM_CONV_ERR;
    const Answers *answers = static_cast<const Answers *>(data);
    // PAM releases the array and its strings with free(), hence calloc; zeroing also leaves resp
    // null for messages without an answer.
    auto *reply = static_cast<pam_response *>(std::calloc(std::size_t(count), sizeof(pam_response)));
    if (!reply)
        return PAM_BUF_ERR;
    for (int i = 0; i < count; ++i) {
        switch (messages[i]->msg_style) {
        case PAM_PROMPT_ECHO_OFF: reply[i].resp = duplicate(answers->password); break;
        case PAM_PROMPT_ECHO_ON: reply[i].resp = duplicate(answers->user); break;
        default: break; // information and error texts need no answer
        }
    }
    *responses = reply;
    return PAM_SUCCESS;
}

void wipe(QByteArray &bytes)
{
    // Writes through volatile cannot be optimised away as dead stores.
    volatile char *p = bytes.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        p[i] = 0;
}

} // namespace

PamCredentialCheck::PamCredentialCheck(const QString &service) : m_service(service) {}

bool PamCredentialCheck::check(const QString &user, const QString &domain, const QString &password)
{
    Q_UNUSED(domain);
    if (user.isEmpty())
        return false;
    Answers answers{user.toUtf8(), password.toUtf8()};
    const pam_conv conversation{converse, &answers};
    pam_handle_t *handle = nullptr;
    const QByteArray service = m_service.toUtf8();
    const int started = pam_start(service.constData(), answers.user.constData(), &conversation, &handle);
    if (started != PAM_SUCCESS) {
        wipe(answers.password);
        throw RaisedError(Err_Global, QStringLiteral("PamCredentialCheck/check"),
                          QStringLiteral("The credential check could not be started (PAM error %1)").arg(started));
    }
    int result = pam_authenticate(handle, PAM_DISALLOW_NULL_AUTHTOK);
    // A correct password is not enough: an expired account, for example, is refused here.
    if (result == PAM_SUCCESS)
        result = pam_acct_mgmt(handle, PAM_DISALLOW_NULL_AUTHTOK);
    // The last result goes to pam_end because module cleanup handlers receive it.
    pam_end(handle, result);
    wipe(answers.password);
    return result == PAM_SUCCESS;
}

} // namespace qor
