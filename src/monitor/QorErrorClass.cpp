// The error object: holding, reporting and mailing the last error, and the
// stop request that the fatal answers lead to.
#include "monitor/QorErrorClass.h"

#include "core/UserPrompt.h"
#include "monitor/ErrorMailer.h"
#include "monitor/ErrorOwnerForm.h"
#include "monitor/ProgramStop.h"
#include "core/QorErrorModule.h"

namespace qor {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool isStopAnswer(qint32 answer)
{
    return answer == UserPrompt::Ok || answer == UserPrompt::Cancel || answer == UserPrompt::Abort;
}

} // namespace

QorErrorClass::QorErrorClass(QObject *parent)
    : QObject(parent)
{
}

QString QorErrorClass::NumDescr() const
{
    return GetErrName(LastErrorNum());
}

qint32 QorErrorClass::LastErrorNum() const
{
    // Number lies between -262144 and 187, so the sum stays in range.
    return ErrBase + m_number;
}

bool QorErrorClass::GetEventOff(bool &pbEventOff) const
{
    pbEventOff = m_eventOff;
    return true;
}

bool QorErrorClass::SetEventOff(bool pbEventOff)
{
    if (pbEventOff != m_eventOff) {
        m_eventOff = pbEventOff;
        return true;
    }
    SetError(Err_Global, QStringLiteral("QorErrorClass/SetEventOff"),
             QStringLiteral("The EventOff is already=\"%1\"")
                 .arg(pbEventOff ? QStringLiteral("True") : QStringLiteral("False")),
             QStringLiteral("EventOff not changed!"));
    return false;
}

QString QorErrorClass::ErrMsg() const
{
    QString text = QStringLiteral("-Code: ") + QString::number(m_number) + QStringLiteral(" (") + NumDescr()
        + QStringLiteral(") ") + kCrLf + QStringLiteral("-Source: ") + m_source + kCrLf
        + QStringLiteral("-Description: ") + m_description;
    if (!m_action.isEmpty())
        text += kCrLf + QStringLiteral("-Action: ") + m_action;
    return text;
}

bool QorErrorClass::SetError(qint32 piNumber, const QString &psSource, const QString &psDescr,
                             const QString &psAction, qint32 &piMsgBox)
{
    m_number = piNumber;
    m_source = psSource;
    m_description = psDescr;
    if (m_description.endsWith(kCrLf))
        m_description.chop(kCrLf.size());
    m_action = psAction;
    if (piNumber == 0)
        return false;

    if (piNumber > Err_Global) {
        // A foreign error: reported as the global one, its own number kept
        // in the text.
        m_description.prepend(QStringLiteral("(SystemErrNum:%1) ").arg(piNumber));
        m_number = ErrGlobalRelNum;
    } else {
        m_number = piNumber - ErrBase;
    }

    ErrorMailer &mailer = ErrorMailer::current();
    if (mailer.IsErrorEMailOn(true))
        mailer.SendErrorEMail(m_ownerForm.data(), piNumber, ErrMsg(), QString(), QString(), QString());

    if (!m_eventOff) {
        qint32 number = m_number;
        emit Occurred(number, piMsgBox);
    }

    if (isStopAnswer(piMsgBox)) {
        if (ErrorOwnerForm *owner = qobject_cast<ErrorOwnerForm *>(m_ownerForm.data()))
            owner->CloseMon(false);
        ProgramStop::current().requestStop(ErrMsg());
    }
    return true;
}

bool QorErrorClass::SetError(qint32 piNumber, const QString &psSource, const QString &psDescr,
                             const QString &psAction)
{
    qint32 noBox = UserPrompt::NoBox;
    return SetError(piNumber, psSource, psDescr, psAction, noBox);
}

bool QorErrorClass::SetObjForm(QObject *form)
{
    m_ownerForm = qobject_cast<ErrorOwnerForm *>(form) ? form : nullptr;
    return false;
}

void QorErrorClass::AskUser(qint32 &msgBoxType, const QString &title) const
{
    if (msgBoxType < 0)
        return;
    msgBoxType = UserPrompt::current().messageBox(ErrMsg(), msgBoxType, title);
}

} // namespace qor
