// The workstation error object.
#include "qorbusi/BusiErrorClass.h"

#include "core/QorErrorModule.h"

namespace qor::busi {

QString BusiErrorClass::NumDescr() const
{
    if (m_number == 0)
        return QStringLiteral("OK");
    return GetErrName(m_number);
}

bool BusiErrorClass::GetEventOff(bool &pbEventOff) const
{
    pbEventOff = m_eventsOff;
    return true;
}

bool BusiErrorClass::SetEventOff(bool pbEventOff)
{
    if (pbEventOff != m_eventsOff) {
        m_eventsOff = pbEventOff;
        return true;
    }
    SetError(Err_Global, QStringLiteral("QorError/SetEventOff"),
             QStringLiteral("The EventOff is already=\"%1\"").arg(pbEventOff ? u"True" : u"False"),
             QStringLiteral("EventOff not changed!"));
    return false;
}

QString BusiErrorClass::ErrMsg() const
{
    QString text = QStringLiteral("Error:\r\n\t-Code: %1 (%2) \r\n\t-Source: %3\r\n\t-Description: %4")
                       .arg(QString::number(m_number), NumDescr(), m_source, m_description);
    if (!m_action.isEmpty())
        text += QStringLiteral("\r\n\t-Action: ") + m_action;
    return text;
}

bool BusiErrorClass::SetError(qint32 piNumber, const QString &psSorce, const QString &psDescr, const QString &psAction,
                              bool pbMsgBox)
{
    m_number = piNumber;
    m_source = psSorce;
    m_description = psDescr;
    m_action = psAction;
    if (piNumber == 0)
        return false;
    if (!m_eventsOff && m_onOccurred)
        m_onOccurred(m_number, pbMsgBox);
    return true;
}

QString SystemErrText(qint32 number, const QString &description)
{
    return QStringLiteral("(SystemErrNum:%1) , Description:%2").arg(number).arg(description);
}

} // namespace qor::busi
