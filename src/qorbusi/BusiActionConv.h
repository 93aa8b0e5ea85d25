// The two ways of an action inside the workstation library: a typed action
// record (Qor_Out_Action_<Name>) becomes the parser's current action, and
// the current action fills a typed record. Both walk the parameters that the
// server's schema declares, so the schema decides which exist and which are
// required.
#pragma once

namespace qor {
class ActionRecord;
}

namespace qor::busi {

class BusiErrorClass;
class ParseBusiClass;

// False (reported, "ParseServ/ActionSetToXml") when the schema is missing
// or a required parameter has no value in the record.
bool ActionSetToXml(const ActionRecord &record, ParseBusiClass &parse, BusiErrorClass &error);
// False (reported, "ParseServ/XmlToActionSet") when a required parameter
// has no value in the current action.
bool XmlToActionSet(ActionRecord &record, ParseBusiClass &parse, BusiErrorClass &error);

} // namespace qor::busi
