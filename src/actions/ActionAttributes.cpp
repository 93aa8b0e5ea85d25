// Attributes of action records by name, item lists and the record copy.
#include "actions/ActionAttributes.h"

#include "core/EventLoop.h"
#include "actions/ActionAttributeList.h"
#include "actions/ActionNames.h"
#include "core/RegionalSettings.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/Rounding.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace qor {

namespace {

// The run time's "Invalid use of Null".
constexpr qint32 System_InvalidUseOfNull = 94;

// The names that GetItemList, SetItemList and CopyActionRec treat as lists. A name added here also
// gets its "Qor_Out_Action_...()" form in GetItemList.
const QStringList itemListNames = {QStringLiteral("PostListItem"), QStringLiteral("GuestBillItem"),
                                   QStringLiteral("GuestMessTextItem")};

QString itemTypeOfList(const QString &listName)
{
    return ActionOutPrefix + listName;
}

// A date given by year, month and day, where a day beyond the end of the
// month rolls over into the next one.
QDate dateSerial(int year, int month, int day)
{
    // Counting from the first of the month keeps the date valid: for 2025, 2, 29 it is 1 February
    // plus 28 days, so 1 March 2025, where a direct QDate of those numbers would be invalid.
    return QDate(year, month, 1).addDays(day - 1);
}

// Resolves a sample from the table. A text without a leading "@" is the sample itself; otherwise
// the first word selects the rule and the following words are its arguments. An unknown kind comes
// back unchanged, with its "@". The clock is that of the event loop, so the date and time samples
// follow its time.
QString computedSample(const QString &sample, const QString &requestedName)
{
    if (!sample.startsWith(u'@'))
        return sample;
    const QStringList words = sample.mid(1).split(u' ');
    const QString &kind = words.first();
    const QDateTime now = EventLoop::current().now();
    const QDate today = now.date();
    if (kind == u"name_Value")
        return requestedName + QStringLiteral("_Value");
    if (kind == u"today")
        return today.toString(QStringLiteral("yyMMdd"));
    if (kind == u"tomorrow")
        return today.addDays(1).toString(QStringLiteral("yyMMdd"));
    // Only year and month are printed, so the rollover shows on a leap day: on 29 February 2024
    // the result is "2503", not "2502".
    if (kind == u"expiry")
        return dateSerial(today.year() + 1, today.month(), today.day()).toString(QStringLiteral("yyMM"));
    // Only the time is kept, so an hour after 23:30:00 reads "003000" with no sign of the next
    // day.
    if (kind == u"hourLater")
        return now.addSecs(3600).time().toString(QStringLiteral("HHmmss"));
    // The two words are the parts before and after the separator: "@amount 12 50" gives "12,50"
    // where the local separator is a comma.
    if (kind == u"amount")
        return words.value(1) + RegionalSettings::current().decimalSeparator + words.value(2);
    // Pads with blanks on the right up to the width in the second word. A longer text is not cut,
    // and a missing width counts as 0.
    if (kind == u"padded")
        return words.value(1).leftJustified(words.value(2).toInt(), u' ');
    return sample;
}

// Both the type name and the ActionName must match exactly, letter case included; a record of
// another type never answers samples.
bool isGetDefaults(const ActionValue &record)
{
    if (!record.isRecord() || record.record().typeName() != GlobalActionType)
        return false;
    const auto actionName = record.record().member(QStringLiteral("ActionName"));
    return actionName && actionName->isText() && actionName->toString() == u"GetDefaults";
}

// Reads the whole member for a single attribute or one element for a family. The reference must be
// a found one, as ref.def is used untested. The array in the record may be shorter than the
// table's family size, so the index is checked again against the real length.
std::optional<Variant> readAttribute(const ActionValue &record, const ActionAttributeRef &ref)
{
    if (!record.isRecord())
        return std::nullopt;
    const auto value = record.record().member(ref.def->name);
    if (!value || ref.index < 0)
        return value;
    if (!value->isArray() || ref.index >= value->elements().size())
        return std::nullopt;
    return value->elements().at(ref.index);
}

// The value as a 32-bit integer, rounded half to even; nullopt when it is not
// numeric or does not fit.
std::optional<qint32> integerForm(const Variant &value)
{
    // Dates are refused before their numeric form is asked for, so a date never becomes a day
    // count.
    if (value.kind() == Variant::Kind::Date)
        return std::nullopt;
    const auto number = value.numericForm();
    if (!number)
        return std::nullopt;
    return RoundToInteger<qint32>(*number);
}

// The counterpart of readAttribute. A family element is stored by reading the array, replacing the
// one element and setting the whole array again; without the last step the record would keep its
// old element. Returns false when the member is missing, is no array or is too short.
bool storeAttribute(ActionRecord &record, const ActionAttributeRef &ref, const Variant &value)
{
    if (ref.index < 0)
        return record.setMember(ref.def->name, value);
    auto family = record.member(ref.def->name);
    if (!family || !family->isArray() || ref.index >= family->elements().size())
        return false;
    family->elementsRef()[ref.index] = value;
    return record.setMember(ref.def->name, *family);
}

void copyMember(const ActionRecord &source, ActionRecord &target, const QString &name)
{
    if (const auto value = source.member(name); value && target.hasMember(name))
        target.setMember(name, *value);
}

} // namespace

// The result starts as an empty Variant, which is what a listed attribute gives when the record
// lacks it. The sample is worked out for every listed name, but answered only for the GetDefaults
// record.
Variant GetActionAttr(const ActionValue &record, const Variant &name)
{
    const QString attrName = name.toString();
    const ActionAttributeRef ref = FindActionAttribute(attrName);
    Variant result;
    Variant sample;
    if (ref) {
        if (const auto value = readAttribute(record, ref))
            result = *value;
        sample = Variant(computedSample(ref.def->isFamily() ? ref.def->sampleOf(ref.index) : ref.def->sample,
                                        attrName));
    } else if (attrName.toUpper() == u"XMLNS") {
        // Returns ahead of the GetDefaults test, so the answer is empty for that record too.
        return Variant();
    } else {
        result = Variant::null();
        sample = Variant::null();
    }
    return isGetDefaults(record) ? sample : result;
}

// Converts by the stored form of the attribute or family element, then stores. The result of the
// store is dropped, so a caller can't tell a skipped store from a done one.
void SetActionAttr(ActionRecord &record, const Variant &name, Variant &value)
{
    const ActionAttributeRef ref = FindActionAttribute(name.toString());
    if (!ref || !record.isValid())
        return;
    const ActionStoredForm form = ref.def->isFamily() ? ref.def->formOf(ref.index) : ref.def->form;
    Variant stored = value;
    switch (form) {
    case ActionStoredForm::Integer:
        // A date or a value that is not numeric skips the conversion and is stored as it came.
        // Numbers round half to even, so 2.5 becomes 2 and 3.5 becomes 4.
        if (value.kind() != Variant::Kind::Date && value.numericForm()) {
            const auto integer = integerForm(value);
            if (!integer)
                return;  // overflow: the store is skipped
            // Writes the integer back to the caller as well, who sees the value as it is stored.
            value = Variant(*integer);
            stored = value;
        }
        break;
    case ActionStoredForm::Amount:
        // AmountToLocalSep throws for a value without a text form, so it is stopped here and the
        // attribute keeps its old value.
        if (!value.textForm())
            return;
        stored = Variant(AmountToLocalSep(value));
        break;
    case ActionStoredForm::AsIs:
        break;
    }
    storeAttribute(record, ref, stored);
}

void SetActionAttr(ActionValue &record, const Variant &name, Variant &value)
{
    if (record.isRecord())
        SetActionAttr(record.record(), name, value);
}

QString AmountToLocalSep(const Variant &value)
{
    const auto text = value.textForm();
    if (!text)
        throw RaisedError(System_InvalidUseOfNull, QStringLiteral("ActionAttributes/AmountToLocalSep/"),
                          QStringLiteral("Invalid use of Null"));
    // The separators are those of the regional settings: a text that is
    // already a local number without grouping stays, a text in the plain
    // form of records and documents (digits and one point) gets the local
    // separator. Anything else is left for the local reading, so a grouped
    // "1,234" is never taken for 1.234.
    const RegionalSettings &settings = RegionalSettings::current();
    const QString trimmed = text->trimmed();
    // Where both separators are the same or no group separator is set, grouping can't be told
    // apart, and the text counts as ungrouped.
    const bool grouped = !settings.groupSeparator.isEmpty() && settings.groupSeparator != settings.decimalSeparator
                         && trimmed.contains(settings.groupSeparator);
    // Tested before the plain form. Here the text goes back with its surrounding blanks, while the
    // converted text below is the trimmed one.
    if (!grouped && settings.plainNumber(trimmed))
        return *text;
    // Needs at least one digit behind the point, but none before it. With a decimal comma "12.50"
    // becomes "12,50" and ".5" becomes ",5", while "5." and "1.234.567" do not match and stay.
    static const QRegularExpression plainForm(QStringLiteral("^-?[0-9]*\\.[0-9]+$"));
    if (plainForm.match(trimmed).hasMatch()) {
        QString local = trimmed;
        local.replace(QLatin1Char('.'), settings.decimalSeparator);
        return local;
    }
    return *text;
}

ActionValue GetItemList(const ActionValue &record, const QString &listName)
{
    if (itemListNames.contains(listName)) {
        const auto items = record.record().itemList(listName);
        if (!items)
            throw RaisedError(System_MemberNotFound, QStringLiteral("ActionAttributes/GetItemList/"),
                              QStringLiteral("Object doesn't support this property or method (%1.%2)")
                                  .arg(record.typeName(), listName));
        return ActionValue::itemList(record.record().itemTypeOf(listName), *items);
    }
    for (const QString &list : itemListNames) {
        const QString itemType = itemTypeOfList(list);
        // The trailing "()" asks for a new list rather than the record's own; the record passed in
        // plays no part in it.
        if (listName == itemType + QStringLiteral("()"))
            return ActionValue::itemList(itemType, {*ActionRecord::create(itemType)});
    }
    return record;
}

void SetItemList(ActionValue &record, const QString &listName, const ActionValue &items)
{
    if (!itemListNames.contains(listName)) {
        record = items;
        return;
    }
    ActionRecord &target = record.record();
    if (!target.hasItemList(listName))
        throw RaisedError(System_MemberNotFound, QStringLiteral("ActionAttributes/SetItemList/"),
                          QStringLiteral("Object doesn't support this property or method (%1.%2)")
                              .arg(target.typeName(), listName));
    // The type is compared before anything is stored, so a mismatch leaves the old list in place.
    // A store that the record itself refuses raises the same error.
    if (!items.isItemList() || items.itemType() != target.itemTypeOf(listName)
        || !target.setItemList(listName, items.items()))
        throw RaisedError(System_IncompatibleType, QStringLiteral("ActionAttributes/SetItemList/"),
                          QStringLiteral("Type mismatch"));
}

bool CopyActionRec(const ActionValue &source, ActionValue &target)
{
    // Both type names are tested before the first write, so a refused copy leaves the target as it
    // was.
    auto supported = [](const QString &type) { return type.startsWith(u"Qor_") || type.startsWith(u"Db_"); };
    if (!supported(source.typeName()) || !supported(target.typeName()))
        // The record-copy error has the first number of the program's own range.
        throw RaisedError(EMail_InvAccount, QStringLiteral("QorAction"),
                          QStringLiteral("Unsupported ActionType:\"%1\"").arg(source.typeName()));
    // Supported names on values that are not single records, such as item lists, count as success
    // with nothing copied.
    if (!source.isRecord() || !target.isRecord())
        return true;

    const ActionRecord &from = source.record();
    ActionRecord &to = target.record();
    if (to.typeName() == GlobalActionType) {
        QString actionName = from.typeName();
        // Only the first "Db_" is replaced, so a source type "Db_Out_Action_GuestIn" is entered as
        // "Qor_Out_Action_GuestIn".
        if (const qsizetype at = actionName.indexOf(u"Db_"); at >= 0)
            actionName.replace(at, 3, QStringLiteral("Qor_"));
        to.setMember(QStringLiteral("ActionName"), Variant(actionName));
    }
    for (const QString &list : itemListNames) {
        // A list that the source lacks leaves the target's own list of that name untouched.
        if (const auto items = from.itemList(list); items && to.hasItemList(list))
            to.setItemList(list, *items);
    }
    for (const ActionAttributeDef &def : ActionAttributeList()) {
        if (def.name == u"DefRef") {
            // Element 0 first, so that it arrives even where the whole array cannot.
            const auto sourceFamily = from.member(def.name);
            auto targetFamily = to.member(def.name);
            // Both arrays need at least one element, as element 0 is read from one and written to
            // the other.
            if (sourceFamily && targetFamily && sourceFamily->isArray() && targetFamily->isArray()
                && !sourceFamily->elements().isEmpty() && !targetFamily->elements().isEmpty()) {
                targetFamily->elementsRef()[0] = sourceFamily->elements().first();
                to.setMember(def.name, *targetFamily);
            }
        }
        copyMember(from, to, def.name);
    }
    return true;
}

} // namespace qor
