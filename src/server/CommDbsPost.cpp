// PostSimple of the database transport: one posting line to the posting
// component.
#include "server/CommDbsClass.h"

#include "actions/ActionNames.h"
#include "actions/ActionRecord.h"
#include "actions/AnswerStatus.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "core/DateTimeFormat.h"
#include "core/FileVersion.h"
#include "core/ObjPropertyCol.h"
#include "core/RecordFields.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "server/CommDbsGlobalClass.h"
#include "server/DbPostingRecord.h"
#include "server/DbsTexts.h"
#include "server/PmsPostings.h"

#include <QDir>

namespace qor {

namespace {

Variant attr(const ActionRecord &record, const char *name)
{
    return record.member(QString::fromLatin1(name)).value_or(Variant());
}

Variant defRef(const ActionRecord &record, int index)
{
    const Variant list = attr(record, "DefRef");
    return list.isArray() ? list.elements().value(index - list.lowerBound()) : Variant();
}

// The line's element of a per-line list; the caller's bounds hold.
Variant &lineOf(Variant &list, qint32 index)
{
    if (!list.isArray() || index < list.lowerBound() || index - list.lowerBound() >= list.elements().size())
        throw RaisedError(qint32(0x80020009u), QStringLiteral("DbPostingRecord"),
                          QStringLiteral("Subscript out of range"));
    return list.elementsRef()[index - list.lowerBound()];
}

void emptyUnlessValue(Variant &value)
{
    if (!HasValue(value))
        value = Variant();
}

void emptyUnlessValue(ActionRecord &record, const char *name)
{
    if (!HasValue(attr(record, name)))
        record.setMember(QString::fromLatin1(name), Variant());
}

bool older(const QString &version, const char *limit)
{
    return CompareVersion(version, QString::fromLatin1(limit)) < 0;
}

// Copies the results into the answer values when they came back as a list.
void takeResults(const QList<Variant> &results, Variant &first, Variant &second)
{
    if (!results.isEmpty())
        first = results.at(0);
    if (results.size() >= 2)
        second = results.at(1);
}

} // namespace

bool CommDbsClass::PostSimple(DbPostingRecord &poDb, qint32 piDbIdx, ActionRecord &poQor)
{
    BusyScope busy(this);
    const QString savedDir = QDir::currentPath();
    QString label = QStringLiteral("MorPosting");
    const QString start = GetTimeStr(QStringLiteral("ss.00"));
    try {
        Variant &zdco = lineOf(poDb.ZdcoId, piDbIdx);
        Variant &psac = lineOf(poDb.PsacId, piDbIdx);
        Variant &amount = lineOf(poDb.TotalAmount, piDbIdx);
        emptyUnlessValue(zdco);
        emptyUnlessValue(psac);
        emptyUnlessValue(amount);
        for (const char *name : {"GuestNum", "MinibarArtNum", "SalesOutlet", "Covers"})
            emptyUnlessValue(poQor, name);
        poDb.SupplementDef = Variant(poDb.SupplementDef.toString().left(60));
        poDb.SupplementTel = Variant(poDb.SupplementTel.toString().left(30));
        if (!moPostings)
            throw RaisedError(DataBase_Global, QStringLiteral("MorPostings"),
                              QStringLiteral("The posting component is not created"));

        const QString v = m_col ? m_col->value(QStringLiteral("MorPostingsInfo")).toString() : QString();
        const QString postType = poDb.PostType.toString();
        // The type as the posting carries it, in 64 bits.
        const qint64 destType = RoundToInteger<qint64>(poDb.DestType).value_or(-99);
        qint32 failure = 0;
        QString coversArg;
        bool coversShown = false;

        const auto commonList = [&](const QString &function) {
            QList<Variant> p = {Variant(function), poDb.PostType, poDb.DestId, poDb.DestType, attr(poQor, "GuestNum"),
                                defRef(poQor, 0), attr(poQor, "GuestName"), poDb.DateTime, attr(poQor, "Track2"),
                                poDb.SupplementTel, poDb.SupplementDef, poDb.Cashier, zdco, psac, amount,
                                attr(poQor, "SalesOutlet"), attr(poQor, "WSNum"), attr(poQor, "PostRoute"),
                                attr(poQor, "ServingTime"), poDb.Article, attr(poQor, "MinibarArtNum"),
                                attr(poQor, "Covers"), lineOf(poDb.CoversLine, piDbIdx), attr(poQor, "CheckNum"),
                                attr(poQor, "CurrencyAvailableFlag")};
            if (function == QStringLiteral("PostVoucher"))
                p.append(attr(poQor, "PostInformation"));
            p.append(Variant(mlQorNum));
            return p;
        };

        const bool voucher = (RoundToInteger<qint32>(attr(poQor, "RequestType")).value_or(0) & 1024) == 1024;
        if (voucher) {
            if (older(v, "8.9.0.4")) {
                if (postType == QStringLiteral("CheckVoucher")) {
                    label += QStringLiteral(".CheckVoucher");
                    show(MonMessLvl2, QStringLiteral("Voucher validity check not supported in MorvanePostings.Dll V") + v);
                } else {
                    label += QStringLiteral(".PostVoucher");
                    show(MonMessLvl2, QStringLiteral("Voucher posting not supported in MorvanePostings.Dll V") + v);
                }
            } else if (postType == QStringLiteral("CheckVoucher")) {
                label += QStringLiteral(".CheckVoucher");
                QList<Variant> results = {poDb.AnswerStat, poDb.VoucherBalance};
                moPostings->PostGlobal({Variant(QStringLiteral("CheckVoucher")), poDb.DestId, poDb.DestType, amount,
                                        attr(poQor, "PostInformation")},
                                       results, failure);
                takeResults(results, poDb.AnswerStat, poDb.VoucherBalance);
            } else {
                label += QStringLiteral(".PostVoucher");
                QList<Variant> results = {poDb.AnswerStat, poDb.PostId};
                moPostings->PostGlobal(commonList(QStringLiteral("PostVoucher")), results, failure);
                takeResults(results, poDb.AnswerStat, poDb.PostId);
            }
        } else if (!older(v, "8.8.0.0") || postType == QStringLiteral("E") || destType == 3) {
            label += QStringLiteral(".PostGlobal");
            if (postType == QStringLiteral("E") && older(v, "8.6.1.2")) {
                show(MonMessLvl2, QStringLiteral("Posting via AreaAcces data not supported in MorvanePostings.Dll V") + v);
            } else if (destType == 3 && older(v, "8.10.0.0")) {
                show(MonMessLvl2, QStringLiteral("A/R-Posting not supported in MorvanePostings.Dll V") + v);
            } else {
                QList<Variant> results = {poDb.AnswerStat, poDb.PostId};
                moPostings->PostGlobal(commonList(QStringLiteral("PostSimple")), results, failure);
                takeResults(results, poDb.AnswerStat, poDb.PostId);
            }
        } else {
            label += QStringLiteral(".PostingSimple");
            const bool v872 = !older(v, "8.7.2.0");
            QString guestArg = attr(poQor, "GuestNum").toString();
            if (v872 && HasValue(defRef(poQor, 0)))
                guestArg += u'|' + defRef(poQor, 0).toString();
            QString checkArg = attr(poQor, "CheckNum").toString();
            if (v872 && HasValue(attr(poQor, "SalesOutlet")))
                checkArg += u'|' + attr(poQor, "SalesOutlet").toString();
            coversArg = attr(poQor, "Covers").toString();
            if (!older(v, "8.6.0.0")) {
                coversArg += u'|' + lineOf(poDb.CoversLine, piDbIdx).toString();
                if (!HasNumber(Variant(GetListItem(coversArg, 1, QStringLiteral("|"))), true))
                    coversArg = GetListItem(coversArg, 0, QStringLiteral("|")) + QStringLiteral("|0");
            }
            coversShown = true;
            poDb.AnswerStat = Variant();
            poDb.PostId = Variant();
            moPostings->PostingSimple(zdco, amount, poDb.DestId, poDb.DestType, guestArg, attr(poQor, "GuestName"),
                                      poDb.DateTime, attr(poQor, "MinibarArtNum"), poDb.Article, coversArg,
                                      poDb.SupplementTel, poDb.SupplementDef, poDb.Cashier, checkArg, poDb.AnswerStat,
                                      poDb.PostId, failure);
        }

        // The monitor text of the call.
        QString text = label + QStringLiteral(":\r\n");
        const auto line = [&text](const char *caption, const Variant &value) {
            if (HasValue(value))
                text += QString::fromLatin1(caption) + value.toString() + QStringLiteral("\r\n");
        };
        line("PostType:", poDb.PostType);
        line("Cashier:", poDb.Cashier);
        line("ZdcoId:", zdco);
        line("PsacId:", psac);
        line("TotalAmount:", amount);
        line("DestId:", poDb.DestId);
        line("DestType:", poDb.DestType);
        line("GuestNum:", attr(poQor, "GuestNum"));
        line("DefRef(0):", defRef(poQor, 0));
        line("GuestName:", attr(poQor, "GuestName"));
        line("DateTime:", poDb.DateTime);
        line("ArticleNum:", attr(poQor, "MinibarArtNum"));
        line("Article:", poDb.Article);
        if (coversShown)
            line("Covers:", Variant(coversArg));
        line("SupplementDef:", poDb.SupplementDef);
        line("SupplementTel:", poDb.SupplementTel);
        line("CheckNum:", attr(poQor, "CheckNum"));
        line("PostId:", poDb.PostId);
        text += QStringLiteral("AnswerStat:") + poDb.AnswerStat.toString();

        const bool unsuccessful =
            !HasValue(poDb.AnswerStat) || (!HasValue(poDb.PostId) && postType != QStringLiteral("CheckVoucher"));
        if (unsuccessful) {
            text.replace(label + u':', FormatElapsed(start, label, 0) + u':');
            show(MonMessLvl2, QStringLiteral("Unsuccessful MorvanePosting.Dll call for ") + text);
        } else {
            show(MonDbAction, text);
            QString summary = label + QStringLiteral("=\"") + poDb.AnswerStat.toString() + QStringLiteral("\"(PostId:") +
                              poDb.PostId.toString() + QStringLiteral(") for ") + GetDestKeyField(destType) +
                              QStringLiteral("=\"") + poDb.DestId.toString() + u'"';
            if (HasNumber(amount)) {
                summary += QStringLiteral(" TotalAmount=\"") + amount.toString() + u'"';
                if (HasValue(zdco))
                    summary += QStringLiteral(" ZdcoId=\"") + zdco.toString() + u'"';
            } else if (HasValue(poDb.Article)) {
                if (HasValue(attr(poQor, "MinibarArtNum")))
                    summary += u' ' + attr(poQor, "MinibarArtNum").toString() + u'*';
                summary += QStringLiteral(" Article=\"") + poDb.Article.toString() + u'"';
            } else if (HasValue(psac)) {
                summary += QStringLiteral(" PsacId=\"") + psac.toString() + u'"';
            }
            show(MonMessLvl2, FormatElapsed(start, summary, 0));
        }
        if (!HasValue(poDb.PostId))
            poDb.PostId = Variant(-1);
        if (!HasValue(poDb.AnswerStat))
            poDb.AnswerStat = Variant(AnswerStatusToStr(18));
        if (failure != 0)
            throw RaisedError(DataBase_Global, DbsTypeName(moPostings), morErr());
        QDir::setCurrent(savedDir);
        return true;
    } catch (const RaisedError &error) {
        report(error.number(), QStringLiteral("CommDbs/PostSimple/") + error.source(),
               error.description() + QStringLiteral(". By Posting DEST_TYPE|DEST_ID:\"") + poDb.DestType.toString() +
                   u'|' + poDb.DestId.toString() + u'"');
        QDir::setCurrent(savedDir);
        return false;
    }
}

} // namespace qor
