// Loading the answer texts and filling the ClearText of answers.
#include "server/SvrErrorTexts.h"

#include "actions/ActionAttributes.h"
#include "actions/ActionNames.h"
#include "actions/AnswerStatus.h"
#include "actions/GuestLanguages.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RegionalSettings.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "layers/CommMainClass.h"
#include "layers/ParseMainClass.h"
#include "monitor/MonLineTags.h"
#include "server/CommDbsClass.h"

#include <QRegularExpression>

namespace qor {

namespace {

// Keeps the configured answer texts of an interface and uses them to fill the ClearText of
// answers. GetIERR loads the rows in an order that SetIerrText depends on: it runs through them
// all, and a later match replaces an earlier one. The text of a matching row is a small template
// that EvalTxtDef expands with attributes of the answer. Where no row gives a text, or a template
// is malformed, the standard text of the answer status is used, so an answer does not fail over
// its wording.
bool absent(const Variant &v)
{
    return v.isEmpty() || v.isNull() || (v.isText() && v.toString().isEmpty());
}

// A whole positive number of a SUBSTR argument, else 0; one beyond 32 bits
// is refused as the text routines refuse it.
qsizetype positive(const QString &text)
{
    // A missing argument, text that is no number and a negative value end as 0, which EvalTxtDef
    // reads as not given.
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && value > 0 ? qsizetype(RoundToIntegerOrOverflow<qint32>(value)) : 0;
}

} // namespace

// Absent values equal each other and also a numeric 0, but not the text 0. If at least one side is
// a number and both have a numeric form, they are compared as numbers; otherwise as text, so the
// texts 05 and 5 differ.
bool SvrErrorTexts::SameValue(const Variant &a, const Variant &b)
{
    if (absent(a) || absent(b)) {
        const Variant &other = absent(a) ? b : a;
        if (absent(other))
            return true;
        const std::optional<double> number = other.isNumber() ? other.numericForm() : std::nullopt;
        return number && *number == 0;
    }
    if (a.isNumber() || b.isNumber()) {
        const std::optional<double> x = a.numericForm();
        const std::optional<double> y = b.numericForm();
        if (x && y)
            return *x == *y;
    }
    return a.toString() == b.toString();
}

// Reads the rows over the previous list and cuts it to the number read, so nothing of an earlier
// load remains. If reading fails midway, the rows read so far are kept and the fallback row is
// added behind them.
void SvrErrorTexts::GetIERR(CommMainClass &comm, qint32 qorNum, ParseMainClass &driver)
{
    QList<IerrRow> rows = moIerr.value_or(QList<IerrRow>());
    qsizetype count = 0;
    bool loaded = false;
    try {
        // Oracle sorts nulls first in descending order, so rows with open columns come before
        // specific ones. SetIerrText needs this, because there the later match wins.
        if (comm.Query(QStringLiteral("SELECT * FROM IERR WHERE IERR_ICFG_ID = %1 ORDER BY IERR_ACT_TYPE DESC, "
                                      "IERR_ANS_STAT DESC, IERR_REQ_TYPE DESC")
                           .arg(qorNum))) {
            auto *dbs = qobject_cast<CommDbsClass *>(&comm);
            const bool hasRow = dbs ? dbs->RecCount(0) > 0 : HasValue(comm.ReadField(Variant(QStringLiteral("IERR_ID"))));
            if (hasRow && HasValue(comm.ReadField(Variant(QStringLiteral("IERR_ID"))))) {
                // The query already stands on its first row, so that row is read before moving on.
                do {
                    IerrRow row{comm.ReadField(Variant(QStringLiteral("IERR_ACT_TYPE"))),
                                comm.ReadField(Variant(QStringLiteral("IERR_ANS_STAT"))),
                                comm.ReadField(Variant(QStringLiteral("IERR_REQ_TYPE"))),
                                comm.ReadField(Variant(QStringLiteral("IERR_TXT_DEF")))};
                    if (count < rows.size())
                        rows[count] = row;
                    else
                        rows.append(row);
                    ++count;
                } while (comm.NextRec());
                loaded = true;
            }
        }
    } catch (const RaisedError &) {
        loaded = false;
    }
    rows.resize(count);
    if (!loaded) {
        // A reference to no attribute: it never yields a text.
        rows.append({Variant(), Variant(), Variant(), Variant(QStringLiteral("Error not defined"))});
        driver.OnError(DataBase_NotFound, QStringLiteral("GetIERR"), QStringLiteral("Missing IERR table definition"),
                       QStringLiteral("QOR5 will use ClearText default definition"), -1);
    }
    moIerr = rows;
}

// Expands a template of quoted literals, attribute names and SUBSTR calls. With RoomNum 101, the
// definition "Room " RoomNum "/" SUBSTR(RoomNum,2,2) gives Room 101/01. A reference runs up to the
// next quote, so two references need a literal between them, if only an empty one.
QString SvrErrorTexts::EvalTxtDef(const QString &definition, const ActionValue &answer)
{
    static const QRegularExpression substr(QStringLiteral("^SUBSTR\\s*\\((.*)\\)$"),
                                           QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::DotMatchesEverythingOption);
    QString text;
    qsizetype i = 0;
    while (i < definition.size()) {
        if (definition.at(i) == u'"') {
            const qsizetype close = definition.indexOf(u'"', i + 1);
            if (close < 0)
                throw RaisedError(DataBase_InvValue, QStringLiteral("SetIerrText"),
                                  QStringLiteral("A literal part lacks its closing double quote"));
            text += definition.mid(i + 1, close - i - 1);
            i = close + 1;
            continue;
        }
        qsizetype next = definition.indexOf(u'"', i);
        if (next < 0)
            next = definition.size();
        // Blanks around a reference are dropped; those inside a literal are kept.
        const QString reference = definition.mid(i, next - i).trimmed();
        i = next;
        if (reference.isEmpty())
            continue;
        const QRegularExpressionMatch call = substr.match(reference);
        if (!call.hasMatch()) {
            text += GetActionAttr(answer, Variant(reference)).toString();
            continue;
        }
        QString inside = call.captured(1);
        // Closing brackets are removed before splitting, so a surplus one does not end up in an
        // argument.
        inside.remove(u')');
        const QStringList args = inside.split(u',');
        const QString value = GetActionAttr(answer, Variant(args.value(0).trimmed())).toString();
        // The start counts from 1. Without a start the whole value is taken, even if a length is
        // given; without a length the rest of the value is taken.
        const qsizetype start = positive(args.value(1));
        const qsizetype length = positive(args.value(2));
        if (start == 0)
            text += value;
        else if (length == 0)
            text += value.mid(start - 1);
        else
            text += value.mid(start - 1, length);
    }
    return text;
}

// Returns true when ClearText comes from a row or was already filled, false when the standard text
// was set.
bool SvrErrorTexts::SetIerrText(ActionValue &answer, ParseMainClass &driver) const
{
    const QString action = GetActionName(answer);
    const Variant status = GetActionAttr(answer, Variant(QStringLiteral("AnswerStat")));
    const Variant requestAttr = GetActionAttr(answer, Variant(QStringLiteral("RequestType")));
    // A request type that is no number, or does not fit 32 bits, counts as absent and then matches
    // only rows whose type is open or 0.
    const std::optional<qint32> requestBits
        = HasNumber(requestAttr, true) ? RoundToInteger<qint32>(*requestAttr.numericForm()) : std::nullopt;
    const Variant request = requestBits ? Variant(*requestBits) : Variant();
    const QString clearText = QStringLiteral("ClearText");
    try {
        // Caught below, so an answer made before GetIERR has run still gets the standard text.
        if (!moIerr)
            throw RaisedError(DataBase_NotFound, QStringLiteral("SetIerrText"), QStringLiteral("No IERR rows loaded"));
        QString text = GetActionAttr(answer, Variant(clearText)).toString();
        for (const IerrRow &row : *moIerr) {
            // A row with an open action or status applies only while there is no text yet, so it
            // cannot replace an existing ClearText. A row that names both can, and the last such
            // match stays.
            const bool actionMatch = SameValue(row.ActType, Variant(action)) || (absent(row.ActType) && text.isEmpty());
            const bool statusMatch = SameValue(row.AnsStat, status) || (absent(row.AnsStat) && text.isEmpty());
            const bool requestMatch = absent(row.ReqType) || SameValue(row.ReqType, request);
            if (actionMatch && statusMatch && requestMatch)
                text = EvalTxtDef(row.TxtDef.toString(), answer);
        }
        if (!text.isEmpty()) {
            Variant value(text);
            SetActionAttr(answer, Variant(clearText), value);
        }
        if (HasValue(GetActionAttr(answer, Variant(clearText))))
            return true;
    } catch (const RaisedError &) {
        driver.OnMonDisplay(MonMessLvl2, QStringLiteral("Invalid IERR table definition for ActionType=\"%1\"/AnswerStat=\"%2\""
                                                        "/RequestType=\"%3\"\r\nQOR5 will use ClearText default definition")
                                             .arg(action, status.toString(), requestAttr.toString()));
    }
    // Also reached after an error, where it replaces a ClearText the answer already had.
    Variant standard(GetAnswerStatusText(StrToAnswerStatus(status.toString()), GetLangNum(GetLangAbbrev())));
    SetActionAttr(answer, Variant(clearText), standard);
    return false;
}

} // namespace qor
