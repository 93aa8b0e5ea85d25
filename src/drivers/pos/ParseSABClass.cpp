// The Sable 100NT point-of-sale driver.
#include "drivers/pos/ParseSABClass.h"

#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/DateTimeFormat.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/pos/PosProfile.h"
#include "embedded/SabDriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

// Turns fixed-position text records into PMS actions and the PMS's answers back into records. A
// received record passes the sequence check, then becomes an inquiry or, through post, a posting.
// Both put the type letter and sequence indicator at the start of PostNum; the answer methods read
// them back from there to choose the reply, so no request is kept in between. What lasts between
// records is the last indicator and the options read by initOptions.
const DriverTable &sabTable()
{
    static const DriverTable table(QStringLiteral("SAB"), data::SabDriverTable, data::SabDriverTableSize);
    return table;
}

DriverProfile sabProfile()
{
    DriverProfile profile = PosProfile(QStringLiteral("ParseSABClass"), QStringLiteral("1.1"), false);
    return profile;
}

QString withoutInvoicePrefix(const QString &value)
{
    // Trimming comes first so that a padded field is still recognised: " I/4711 " gives "4711".
    // One prefix in capitals is cut, and "I/" alone gives an empty text.
    const QString trimmed = value.trimmed();
    return trimmed.startsWith(QLatin1String("I/")) ? trimmed.mid(2) : trimmed;
}

// An amount: leading zeros cut, empty for zeros.
QString amount(const QString &record, qint32 position)
{
    // The position counts from 1 while mid counts from 0, hence the minus one. Nine characters are
    // read: "000001250" gives "1250".
    return TrimLeadZeros(record.mid(position - 1, 9).trimmed());
}

QString upperField(const QString &value, qint32 length)
{
    // Upper case comes before the alignment because it can lengthen a text (a German sharp s
    // becomes SS); the other order could push the following fields out of place.
    return AlignLeft(value.toUpper(), QStringLiteral(" "), length, true);
}

} // namespace

ParseSABClass::ParseSABClass(QObject *parent) : DeviceDriverClass(sabProfile(), sabTable(), parent) {}

ParseSABClass::~ParseSABClass() = default;

void ParseSABClass::initOptions()
{
    m_sendCreditLimit = option(QStringLiteral("_SendCreditlimit")) == QLatin1String("Y");
    const QString base = option(QStringLiteral("_RequestType")).trimmed();
    // These are base values: inquiry and posting both send them plus 8, so the PMS gets 12, 24 or
    // 28. An option other than 2 or 3, or an empty one, gives 4.
    m_requestType = base == QLatin1String("2") ? 16 : base == QLatin1String("3") ? 20 : 4;
    // Blank stands for no indicator yet, so the next record passes whatever its indicator is.
    m_lastSequence = u' ';
}

void ParseSABClass::receiveRecord(const QString &record)
{
    const QChar sequence = record.size() > 1 ? record.at(1) : QChar(u' ');
    // Blank indicators are exempt, so records without one are not dropped. Just the last indicator
    // is compared: 1, 1 drops the second record, while 1, 2, 1 passes all three, and so does 1,
    // blank, 1.
    if (sequence != u' ' && sequence == m_lastSequence) {
        monitor(MonMessLvl2, QStringLiteral("Message will be ignored (out of sequence)."));
        return;
    }
    // Stored before the type is looked at, so a record of an unsupported type counts as the last
    // one too.
    m_lastSequence = sequence;
    const QChar type = record.at(0);
    if (type == u'A' || type == u'B') {
        ActionRecord inquiry = inAction(QStringLiteral("PostInquiry"));
        SetRecAttr(inquiry, QStringLiteral("PostInformation"),
                   withoutInvoicePrefix(record.mid(2, type == u'A' ? 8 : 12)));
        SetRecAttr(inquiry, QStringLiteral("MaximumGuestsNum"), Variant(qint16(6)));
        SetRecAttr(inquiry, QStringLiteral("RequestType"), Variant(m_requestType + 8));
        // The whole record travels as PostNum because answerList echoes the indicator and the
        // information from it; a posting needs just the first two characters.
        SetRecAttr(inquiry, QStringLiteral("PostNum"), record);
        raiseAction(inquiry);
    } else if (type == u'F' || type == u'G') {
        post(record);
    }
}

void ParseSABClass::post(const QString &record)
{
    const bool g = record.at(0) == u'G';
    // G has 12 characters of information instead of 8 but no digit for the chosen guest, so what
    // follows lies 4 - 1 = 3 places further on: the first subtotal starts at position 25 in F and
    // at 28 in G.
    const qint32 shift = g ? 3 : 0;
    ActionRecord posting = inAction(QStringLiteral("PostRequest"));
    SetRecAttr(posting, QStringLiteral("Date"), ExtractYymmdd(record, 9, 3, 6, true, QString()));
    SetRecAttr(posting, QStringLiteral("Time"), ExtractHhnnss(record, 11, 14, 0));
    SetRecAttr(posting, QStringLiteral("PostInformation"), withoutInvoicePrefix(record.mid(15, g ? 12 : 8)));
    SetRecAttr(posting, QStringLiteral("PostListItemNum"),
               g ? QStringLiteral("1") : TrimLeadZeros(record.mid(23, 1).trimmed()));
    // Ten amounts of nine characters stand side by side, in F at positions 25, 34 and so on to
    // 106; the total follows at 115.
    for (int i = 0; i < 10; ++i)
        SetRecAttr(posting, QStringLiteral("Subtotal%1").arg(i + 1), amount(record, 25 + shift + i * 9));
    SetRecAttr(posting, QStringLiteral("TotalAmount"), GetFieldEx(record, 115 + shift, 9, true, true));
    SetRecAttr(posting, QStringLiteral("Tax1"), amount(record, 124 + shift));
    SetRecAttr(posting, QStringLiteral("Tip"), amount(record, 133 + shift));
    SetRecAttr(posting, QStringLiteral("ServiceCharge1"), amount(record, 142 + shift));
    SetRecAttr(posting, QStringLiteral("Covers"), GetFieldEx(record, 151 + shift, 2, true, true));
    // From here on the numbers are indexes from 0, unlike the positions from 1 above: in F the
    // covers end at position 152, which is index 151, so the outlet starts at index 152.
    SetRecAttr(posting, QStringLiteral("SalesOutlet"), record.mid(152 + shift, 2).trimmed());
    SetRecAttr(posting, QStringLiteral("UserID"), record.mid(154 + shift, 10).trimmed());
    SetRecAttr(posting, QStringLiteral("CheckNum"), record.mid(164 + shift, 5).trimmed());
    SetRecAttr(posting, QStringLiteral("PostType"), QStringLiteral("C"));
    SetRecAttr(posting, QStringLiteral("RequestType"), Variant(m_requestType + 8));
    SetRecAttr(posting, QStringLiteral("PostNum"), record.left(2));
    raiseAction(posting);
}

bool ParseSABClass::sendAction(const QString &action, qint32 &piResult)
{
    // The result tells whether the driver knows the action. LinkPmsConf counts as known although
    // nothing is sent for it.
    if (action == QLatin1String("PostList"))
        answerList(piResult);
    else if (action == QLatin1String("PostAnswer"))
        answerPosting(piResult);
    else
        return action == QLatin1String("LinkPmsConf");
    return true;
}

// Gives nine digits for one guest. The nines stand unless the option is on and the PMS gave a
// number; a negative limit, or one that AmountToField rejects, becomes 000000000, so a faulty
// amount does not fall back to the nines.
QString ParseSABClass::creditLimitField(const ActionRecord &item)
{
    QString field = QStringLiteral("999999999");
    const Variant limit = GetRecAttr(item, QStringLiteral("CreditLimit"));
    if (m_sendCreditLimit && HasNumber(limit)) {
        const QString value = limit.toString().trimmed();
        if (value.startsWith(u'-')) {
            field = QStringLiteral("0");
        } else {
            QString digits;
            if (AmountToField(value, digits, 9, 2, false)) {
                field = digits;
            } else {
                field = QStringLiteral("0");
                monitor(MonMessLvl3, QStringLiteral("Invalid credit limit amount."));
            }
        }
    }
    return AlignRight(field, QStringLiteral("0"), 9);
}

void ParseSABClass::answerList(qint32 &piResult)
{
    const ActionRecord list = outAction(QStringLiteral("PostList"));
    const QString postNum = PosText(list, "PostNum");
    const bool b = postNum.startsWith(u'B');
    // The answer echoes the indicator and the information of the inquiry, which is why the width
    // below is one more than the information.
    const qint32 infoLength = b ? 12 : 8;
    QString answer = (b ? QStringLiteral("D") : QStringLiteral("C"))
                     + AlignLeft(postNum.mid(1), QStringLiteral(" "), infoLength + 1);
    bool numeric = false;
    postNum.mid(2, infoLength).trimmed().toLongLong(&numeric);
    const QList<ActionRecord> items = list.itemList(QStringLiteral("PostListItem")).value_or(QList<ActionRecord>());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ActionRecord &item = items.at(i);
        // A number as information leaves the room out of the names; otherwise, for an empty
        // information too, they start with "room/". A guest with neither name gets a blank, which
        // also replaces the room put in front.
        QString name = numeric ? QString() : PosText(item, "RoomNum") + u'/';
        const QString formatted = PosText(item, "GuestFormattedname");
        const QString guest = PosText(item, "GuestName");
        if (!formatted.isEmpty())
            name += formatted;
        else if (!guest.isEmpty())
            name += guest;
        else
            name = QStringLiteral(" ");
        // The room goes into the last 10 places for the first guest of a D answer and stays blank
        // elsewhere. An empty list sends the echo alone.
        answer += creditLimitField(item) + upperField(name, 29) + u'$'
                  + AlignLeft(b && i == 0 ? PosText(item, "RoomNum") : QString(), QStringLiteral(" "), 10, true);
    }
    sendRecord(answer, piResult);
}

void ParseSABClass::answerPosting(qint32 &piResult)
{
    const ActionRecord answer = outAction(QStringLiteral("PostAnswer"));
    const QString postNum = PosText(answer, "PostNum");
    const QString sequence = postNum.mid(1, 1);
    const bool accepted = PosText(answer, "AnswerStat") == QLatin1String("OK");
    // An empty PostNum gives a null character that matches no type, so nothing is sent.
    const QChar type = postNum.isEmpty() ? QChar() : postNum.at(0);
    if (type == u'A' || type == u'B') {
        // An accepted inquiry gets no record here, since its guests go out through answerList.
        if (!accepted)
            sendRecord(u'E' + sequence + upperField(PosText(answer, "ClearText"), 20), piResult);
    } else if (type == u'F' || type == u'G') {
        // A posting the PMS refuses is refused to the system.
        const QString shown
            = accepted ? PosText(answer, "RoomNum") + QStringLiteral("/CHECK # ") + PosText(answer, "CheckNum")
                       : PosText(answer, "ClearText");
        // The digit after the indicator is 1 for accepted and 0 for refused; the text looks like
        // "101/CHECK # 4711".
        sendRecord(u'O' + sequence + (accepted ? u'1' : u'0') + upperField(shown, 20), piResult);
    }
}

} // namespace qor
