// Action records to the current action and back.
#include "qorbusi/BusiActionConv.h"

#include "actions/ActionAttributes.h"
#include "actions/ActionRecord.h"
#include "core/QorErrorModule.h"
#include "core/ValueTests.h"
#include "qorbusi/BusiErrorClass.h"
#include "qorbusi/ParseBusiClass.h"

#include <functional>

namespace qor::busi {

namespace {

const QString NotAccepted = QStringLiteral("Action Not Accepted");

QString actionNameOf(const ActionRecord &record)
{
    return record.typeName().mid(15);
}

QString missingText(const QString &param, const QString &action)
{
    return QStringLiteral("ReqParam:\"%1\" is not set in ActionType:\"%2\"").arg(param, action);
}

// Walks the parameters of the current action; false when the walk fails or
// the step refuses a parameter.
bool walkParams(ParseBusiClass &parse, const std::function<bool(const QString &name, bool required)> &step)
{
    bool eot = false;
    while (!eot) {
        QString name;
        bool required = false;
        if (!parse.ParamGetNext(name, required, eot) || !step(name, required))
            return false;
    }
    return true;
}

} // namespace

bool ActionSetToXml(const ActionRecord &record, ParseBusiClass &parse, BusiErrorClass &error)
{
    const QString actionName = actionNameOf(record);
    // The schema test is quiet: its error stays in the error object without
    // an event, and the host's own choice of events is kept.
    bool wasOff = false;
    error.GetEventOff(wasOff);
    if (!wasOff)
        error.SetEventOff(true);
    const bool set = parse.ActionSet(actionName);
    if (!wasOff)
        error.SetEventOff(false);
    if (!set)
        return false;
    return walkParams(parse, [&](const QString &name, bool required) {
        Variant value = GetActionAttr(ActionValue(record), Variant(name));
        if (HasValue(value))
            return parse.ParamSet(name, value);
        if (!required)
            return true;
        error.SetError(Parse_InvAttrValue, QStringLiteral("ParseServ/ActionSetToXml"), missingText(name, actionName),
                       NotAccepted);
        return false;
    });
}

bool XmlToActionSet(ActionRecord &record, ParseBusiClass &parse, BusiErrorClass &error)
{
    const QString actionName = actionNameOf(record);
    if (!parse.ParamListReset())
        return false;
    return walkParams(parse, [&](const QString &name, bool required) {
        Variant value;
        parse.ParamGetExist(name, value);
        if (!HasValue(value) && required) {
            error.SetError(Parse_InvAttrValue, QStringLiteral("ParseServ/XmlToActionSet"),
                           missingText(name, actionName), NotAccepted);
            return false;
        }
        if (value.isNull() || value.isEmpty())
            value = Variant(QString::fromLatin1(""));
        SetActionAttr(record, Variant(name), value);
        return true;
    });
}

} // namespace qor::busi
