// The workstation error object.
#include "qorbusi/BusiErrorClass.h"

#include "core/QorErrorModule.h"
#include "core/RunGuarded.h"

#include <utility>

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

// Asking for the current value goes through SetError, which looks at the same flag: a second
// SetEventOff(true) stores its error but does not announce it, while a second SetEventOff(false)
// can reach the handler.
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
    // All four fields are stored before the handler runs, so it can read the new error through the
    // getters.
    m_number = piNumber;
    m_source = psSorce;
    m_description = psDescr;
    m_action = psAction;
    if (piNumber == 0)
        return false;
    if (m_eventsOff || !m_onOccurred)
        return true;
    // With no event-loop road running there is a caller above, so what the handler raises travels
    // up to it.
    if (m_roads == 0) {
        m_onOccurred(m_number, pbMsgBox);
        return true;
    }
    // The handler may report errors itself and overwrite m_source. The copy keeps the source of
    // this report for the failure.
    const QString source = m_source;
    if (const std::optional<RaisedError> failure = RunGuarded([&] { m_onOccurred(m_number, pbMsgBox); }))
        storeInTurn(failure->number(), source, failure->description());
    return true;
}

void BusiErrorClass::storeInTurn(qint32 number, const QString &source, const QString &description)
{
    m_number = number;
    m_source = source;
    m_description = description;
    // The action belonged to the earlier report and would not fit the failure stored here.
    m_action.clear();
    if (number != 0 && !m_eventsOff && m_onOccurred)
        RunGuarded([&] { m_onOccurred(m_number, false); });
}

void BusiErrorClass::Guarded(const QString &source, const std::function<void()> &step)
{
    if (const std::optional<RaisedError> failure = RunGuarded(step))
        storeInTurn(failure->number(), source, failure->description());
}

// A counter and not a flag, so roads may nest. A null error object is accepted and marks nothing.
BusiErrorClass::EventLoopRoad::EventLoopRoad(BusiErrorClass *error) : m_error(error)
{
    if (m_error)
        ++m_error->m_roads;
}

BusiErrorClass::EventLoopRoad::~EventLoopRoad()
{
    if (m_error)
        --m_error->m_roads;
}

BusiErrorClass::OwnerCall::OwnerCall(BusiErrorClass *error) : m_error(error)
{
    // Sets the count aside: with two roads running it becomes 0 for the call, and the destructor
    // puts 2 back, also when the call is left by a raise.
    if (m_error)
        m_roads = std::exchange(m_error->m_roads, 0);
}

BusiErrorClass::OwnerCall::~OwnerCall()
{
    if (m_error)
        m_error->m_roads = m_roads;
}

QString SystemErrText(qint32 number, const QString &description)
{
    // The number is filled in first, so a "%1" inside the description stays as text.
    return QStringLiteral("(SystemErrNum:%1) , Description:%2").arg(number).arg(description);
}

} // namespace qor::busi
