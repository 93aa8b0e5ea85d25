// The interface server's incoming records as the action type library
// declares them: the device side's actions (the in-document types) and the
// workstations' (the out-document types), each with the attributes its
// schema declares, an ordinary record of each, and the attributes that hold
// a number. An attribute holds a number when the library's sample of it is
// a number text (a count, an amount, a room, a date or a time in digits) or
// when its stored form is an integer or an amount.
#pragma once

#include "actions/ActionAttributeList.h"
#include "actions/ActionRecordTypes.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <utility>

namespace qor::test {

struct IncomingAction
{
    QString type;        // Qor_In_Action_PostRequest, Qor_Out_Action_GuestIn
    QString name;        // PostRequest
    QString schema;      // PostRequestSchema_I
    bool fromDevice = true;
    // The record's attributes at their ordinary values, in the schema's order.
    QList<std::pair<QString, QString>> ordinary;
    // The declared attributes that hold a number, in the schema's order.
    QStringList numbers;

    // The record's text with `attribute` at `value` (added where the
    // ordinary record lacks it); every other attribute ordinary.
    QString record(const QString &attribute = QString(), const QString &value = QString()) const
    {
        QString xml = u'<' + name + QStringLiteral(" xmlns=\"x-schema:") + schema + u'"';
        bool set = attribute.isEmpty();
        for (const auto &[key, standing] : ordinary) {
            const bool swept = key == attribute;
            set = set || swept;
            xml += u' ' + key + QStringLiteral("=\"") + (swept ? value : standing).toHtmlEscaped() + u'"';
        }
        if (!set)
            xml += u' ' + attribute + QStringLiteral("=\"") + value.toHtmlEscaped() + u'"';
        return xml + QStringLiteral("/>");
    }
    QString ordinaryValue(const QString &attribute) const
    {
        for (const auto &[key, standing] : ordinary)
            if (key == attribute)
                return standing;
        return QString();
    }
};

// The ordinary values of the rig: room 101 of interface 1 and its guest,
// reservation 5001 with profile number 77, workstation 1, a charge of 1234,
// the virtual clock's morning of 19 December 2026.
inline const QHash<QString, QString> &OrdinaryValues()
{
    static const QHash<QString, QString> values = {
        {QStringLiteral("RoomNum"), QStringLiteral("101")},
        {QStringLiteral("RoomOldNum"), QStringLiteral("103")},
        {QStringLiteral("GuestNum"), QStringLiteral("5001")},
        {QStringLiteral("DefRef0"), QStringLiteral("77")},
        {QStringLiteral("GuestName"), QStringLiteral("Smith")},
        {QStringLiteral("WSNum"), QStringLiteral("1")},
        {QStringLiteral("PostType"), QStringLiteral("C")},
        {QStringLiteral("TotalAmount"), QStringLiteral("1234")},
        {QStringLiteral("PostInformation"), QStringLiteral("101")},
        {QStringLiteral("MaximumGuestsNum"), QStringLiteral("3")},
        {QStringLiteral("Date"), QStringLiteral("261219")},
        {QStringLiteral("Time"), QStringLiteral("070000")},
        {QStringLiteral("AnswerStat"), QStringLiteral("OK")},
        {QStringLiteral("GuestShareflag"), QStringLiteral("N")},
        {QStringLiteral("SwapFlag"), QStringLiteral("N")},
        {QStringLiteral("KeyType"), QStringLiteral("N")},
        {QStringLiteral("KeyCoder"), QStringLiteral("1")},
        {QStringLiteral("SequenceNum"), QStringLiteral("1")},
        {QStringLiteral("PathId"), QStringLiteral("1")},
        {QStringLiteral("MessageText"), QStringLiteral("Call home")},
        {QStringLiteral("ClearText"), QStringLiteral("done")},
    };
    return values;
}

// The attributes an action's ordinary record carries beyond its required
// ones, where the record reaches deeper with them.
inline QStringList OrdinaryAttributes(const QString &name)
{
    static const QHash<QString, QStringList> extra = {
        {QStringLiteral("PostSimple"), {QStringLiteral("WSNum"), QStringLiteral("RoomNum"), QStringLiteral("TotalAmount")}},
        {QStringLiteral("PostRequest"), {QStringLiteral("WSNum"), QStringLiteral("RoomNum"), QStringLiteral("GuestNum"),
                                         QStringLiteral("PostType")}},
        {QStringLiteral("PostInquiry"), {QStringLiteral("WSNum"), QStringLiteral("PostInformation"),
                                         QStringLiteral("MaximumGuestsNum")}},
        {QStringLiteral("RoomAssignment"), {QStringLiteral("EquipmentNumber"), QStringLiteral("EquipmentPoolId"),
                                            QStringLiteral("EquipmentStatus")}},
        {QStringLiteral("GuestIn"), {QStringLiteral("RoomNum"), QStringLiteral("GuestName"),
                                     QStringLiteral("GuestShareflag"), QStringLiteral("SwapFlag")}},
        {QStringLiteral("GuestOut"), {QStringLiteral("GuestNum"), QStringLiteral("GuestShareflag")}},
        {QStringLiteral("GuestdataChange"), {QStringLiteral("RoomOldNum"), QStringLiteral("GuestName"),
                                             QStringLiteral("GuestShareflag")}},
    };
    QStringList attributes = extra.value(name);
    // Most records name a room and a guest; the others reach no row.
    for (const char *common : {"RoomNum", "GuestNum", "WSNum", "Date"})
        if (!attributes.contains(QLatin1String(common)))
            attributes.append(QLatin1String(common));
    return attributes;
}

// The library's sample of the attribute, its computed forms as texts.
inline QString SampleOf(const QString &attribute)
{
    const ActionAttributeRef ref = FindActionAttribute(attribute);
    if (!ref)
        return QString();
    const QString sample = ref.index < 0 ? ref.def->sample : ref.def->sampleOf(ref.index);
    if (sample == u"(Date)" || sample == u"@today")
        return QStringLiteral("261219");
    if (sample == u"@tomorrow")
        return QStringLiteral("261220");
    if (sample == u"(Time)" || sample == u"@hourLater")
        return QStringLiteral("070000");
    if (sample == u"@expiry")
        return QStringLiteral("2712");
    if (sample == u"(SequenceNum)")
        return QStringLiteral("1");
    if (sample == u"@name_Value")
        return attribute + QStringLiteral("_Value");
    if (sample.startsWith(u"@amount ")) {
        const QStringList parts = sample.split(u' ');
        return parts.value(1) + u'.' + parts.value(2);
    }
    if (sample.startsWith(u"@padded "))
        return sample.split(u' ').value(1);
    return sample;
}

inline bool HoldsNumber(const QString &attribute)
{
    const ActionAttributeRef ref = FindActionAttribute(attribute);
    if (!ref)
        return false;
    const ActionStoredForm form = ref.index < 0 ? ref.def->form : ref.def->formOf(ref.index);
    static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    return form != ActionStoredForm::AsIs || number.match(SampleOf(attribute)).hasMatch();
}

// Every action the server takes in, from the device side (in-document
// types) and from the workstations (out-document types), that has a schema
// of its own.
inline const QList<IncomingAction> &IncomingActions()
{
    static const QList<IncomingAction> actions = [] {
        QList<IncomingAction> list;
        // An item of a list (PostListItem) travels inside its record.
        QStringList items;
        for (const ActionRecordType &type : ActionRecordTypes())
            if (!type.itemList.isEmpty())
                items.append(type.itemList);
        for (const ActionRecordType &type : ActionRecordTypes()) {
            if (type.schemaName.isEmpty() || items.contains(type.elementName()))
                continue;
            IncomingAction action;
            action.type = type.typeName;
            action.name = type.elementName();
            action.schema = type.schemaName;
            action.fromDevice = !type.isOut();
            const QStringList extra = OrdinaryAttributes(action.name);
            for (const ActionRecordMember &member : type.members) {
                if (!member.declared || FindActionFamily(member.name))
                    continue;
                if (member.required || extra.contains(member.name)) {
                    const QString value = OrdinaryValues().value(member.name, SampleOf(member.name));
                    action.ordinary.append({member.name, value});
                }
                if (HoldsNumber(member.name))
                    action.numbers.append(member.name);
            }
            list.append(action);
        }
        return list;
    }();
    return actions;
}

} // namespace qor::test
