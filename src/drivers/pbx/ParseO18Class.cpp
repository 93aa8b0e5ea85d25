// The O18 driver.
#include "drivers/pbx/ParseO18Class.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "embedded/O18DriverTable.h"

#include <cmath>

namespace qor {

namespace {

// The table is built on the first call and then lives as long as the program, so the reference
// given to the base class constructor stays valid for every driver object.
const DriverTable &o18Table()
{
    static const DriverTable table(QStringLiteral("O18"), data::O18DriverTable, data::O18DriverTableSize);
    return table;
}

DriverProfile o18Profile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseO18Class");
    profile.version = QStringLiteral("1.5");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.linkRecordsInXmlIn = true;
    profile.dataThrough = false;
    return profile;
}

} // namespace

ParseO18Class::ParseO18Class(QObject *parent) : DeviceDriverClass(o18Profile(), o18Table(), parent) {}

ParseO18Class::~ParseO18Class() = default;

void ParseO18Class::initOptions()
{
    m_unitLength = numberOption(QStringLiteral("_UnitLength"), std::nullopt);
    bool numeric = false;
    // toFloat reads the C locale, so "0.5" is a number while "0,5" or an empty option is not.
    const float multiplier = option(QStringLiteral("_Minibar_Multiplier")).trimmed().toFloat(&numeric);
    // A multiplier that is no number posts every minibar charge as 0.
    m_minibarMultiplier = numeric ? multiplier : 0;
}

// Characters that are no ASCII digit are skipped rather than ending the scan: "12.50" gives "12"
// and " 1 2" gives "12". Leading zeros stay, and ".5" gives "0".
QString ParseO18Class::O18IntegerDigits(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c == u'.')
            break;
        if (c.isDigit() && c.unicode() <= u'9')
            digits += c;
    }
    return digits.isEmpty() ? QStringLiteral("0") : digits;
}

// Unlike O18IntegerDigits, the scan ends at the first character that is no digit, so "12.5" gives
// "12". The sign is looked up in the whole text, wherever the "*" stands: "0250*" gives "-250".
QString ParseO18Class::O18SignedNumber(const QString &text)
{
    const QString rest = TrimLeadZeros(text.trimmed());
    QString digits;
    for (const QChar c : rest) {
        if (!c.isDigit() || c.unicode() > u'9')
            break;
        digits += c;
    }
    if (digits.isEmpty())
        return QStringLiteral("0");
    return text.contains(u'*') ? u'-' + digits : digits;
}

// Reads from the action that sendAction stored last. A missing member and an empty one both come
// back as an empty string, so callers cannot tell them apart.
QString ParseO18Class::value(const QString &name) const
{
    if (!m_action)
        return QString();
    const std::optional<Variant> member = m_action->member(name);
    return member ? member->toString() : QString();
}

bool ParseO18Class::sendAction(const QString &action, qint32 &piResult)
{
    // Both lambdas read m_action when they are called, not here, so each branch must store its
    // action before it builds the record; otherwise the fields of the previous action would be
    // sent.
    const auto room = [this] { return AlignLeft(value(QStringLiteral("RoomNum")), QStringLiteral(" "), 6, true); };
    const auto name = [this] {
        QString text = value(QStringLiteral("GuestFormattedname"));
        if (!HasValue(Variant(text)))
            text = value(QStringLiteral("GuestName"));
        if (!HasValue(Variant(text)))
            text = QStringLiteral(" ");
        return AlignLeft(text, QStringLiteral(" "), 19, true);
    };
    if (action == QLatin1String("GuestIn")) {
        m_action = outAction(action);
        sendRecord(QStringLiteral("ZZAE;4;") + room() + u';' + name(), piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        m_action = outAction(action);
        const QString cos = StripStar(Variant(value(QStringLiteral("ClassofService")))).toString().trimmed();
        bool numeric = false;
        const double v = cos.toDouble(&numeric);
        // An empty class or one that is numerically zero ("0", "00", "0.0") sends 0; any other
        // value, a non-numeric one included, sends 4. An action without the member counts as
        // empty.
        const bool barred = cos.isEmpty() || (numeric && v == 0);
        sendRecord(QStringLiteral("ZZAE;") + (barred ? u'0' : u'4') + u';' + room() + u';' + name(), piResult);
    } else if (action == QLatin1String("GuestOut")) {
        m_action = outAction(action);
        // Only an empty flag or exactly "N" sends the check-out. With any other flag nothing is
        // written, yet the action still counts as handled.
        const QString share = value(QStringLiteral("GuestShareflag"));
        if (share.isEmpty() || share == QLatin1String("N"))
            sendRecord(QStringLiteral("ZZAE;0;") + room() + QStringLiteral("; "), piResult);
    } else {
        return false;
    }
    return true;
}

void ParseO18Class::receiveCharge(const QString &record)
{
    ActionRecord action = inAction(QStringLiteral("PostSimple"));
    action.setMember(QStringLiteral("RoomNum"), GetField(record, 14, 6, true));
    action.setMember(QStringLiteral("Date"), ExtractYymmdd(record, 34, 31, 28, true, QString()));
    action.setMember(QStringLiteral("Time"), ExtractHhnnss(record, 37, 40, 0));
    action.setMember(QStringLiteral("Duration"), ExtractHhnnss(record, 43, 46, 49));
    action.setMember(QStringLiteral("DialedDigits"), GetField(record, 86, 20));
    action.setMember(QStringLiteral("PostRoute"), GetField(record, 64, 2));
    // Both layouts end at position 110, so length 2 reads the last two characters of the
    // four-character field: "0512" yields "12", and with any other length "0512".
    const QString units = m_unitLength == 2 ? GetField(record, 109, 2, true) : GetField(record, 107, 4, true);
    action.setMember(QStringLiteral("MeterPulse"), O18IntegerDigits(units));
    action.setMember(QStringLiteral("PostType"), QStringLiteral("T"));
    raiseAction(action);
}

void ParseO18Class::receiveRecord(const QString &record)
{
    // Charge records are told apart first because they have a different layout and would not pass
    // the separator checks below.
    if (record.mid(1, 2) == QLatin1String("AG")) {
        receiveCharge(record);
        return;
    }
    // The size check must come first: at() needs a valid index, and the type at index 22 plus one
    // data character at index 23 take 24 characters. Records without the "." and ":" in place are
    // dropped silently. The field helpers count positions from 1 while at() and mid() count from
    // 0, so the ":" at index 11 lies between the time parts at positions 10 and 13.
    if (record.size() < 24 || record.at(2) != u'.' || record.at(11) != u':')
        return;
    const QString room = GetField(record, 16, 6, true);
    const QString date = ExtractYymmdd(record, 7, 4, 1, true, QString());
    const QString time = ExtractHhnnss(record, 10, 13, 0);
    const QChar type = record.at(22);
    // Starts a posting with the fields that item and charge records share; the caller adds the
    // rest and raises it.
    const auto posting = [&](const QString &postType) {
        ActionRecord action = inAction(QStringLiteral("PostSimple"));
        action.setMember(QStringLiteral("PostType"), postType);
        action.setMember(QStringLiteral("RoomNum"), room);
        action.setMember(QStringLiteral("Date"), date);
        action.setMember(QStringLiteral("Time"), time);
        return action;
    };
    if (type == u'0') {
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        action.setMember(QStringLiteral("RoomNum"), room);
        action.setMember(QStringLiteral("RoomStatus"), record.mid(23, 1));
        raiseAction(action);
    } else if (type == u'9') {
        // Up to four items of five characters follow: count, "*", two article characters, then "#"
        // for a posting or "*" for a reversal. "2*07#" gives count 2 of article 07, "1*12*" gives
        // -1 of article 12. The first item that does not fit ends the loop; those before it are
        // already raised.
        for (int n = 0; n < 4; ++n) {
            const QString item = record.mid(23 + 5 * n, 5);
            if (item.size() < 5 || item.at(1) != u'*')
                break;
            QString quantity;
            if (item.at(4) == u'#')
                quantity = item.left(1);
            else if (item.at(4) == u'*')
                quantity = u'-' + item.left(1);
            else
                break;
            ActionRecord action = posting(QStringLiteral("M"));
            // The count goes into MinibarArtNum and the article into MinibarArticle.
            action.setMember(QStringLiteral("MinibarArtNum"), quantity);
            action.setMember(QStringLiteral("MinibarArticle"), item.mid(2, 2).trimmed());
            raiseAction(action);
        }
    } else {
        // Every type other than 0 and 9 lands here. With a multiplier of 10, "0250*" becomes -250
        // and is posted as -2500.
        const float amount = O18SignedNumber(record.mid(23)).toFloat() * m_minibarMultiplier;
        ActionRecord action = posting(QStringLiteral("C"));
        action.setMember(QStringLiteral("TotalAmount"), QString::number(RoundToIntegerOrOverflow<qint32>(amount)));
        raiseAction(action);
    }
}

} // namespace qor
