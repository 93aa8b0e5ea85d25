// The GSV pay-TV driver: the record family with register numbers, extended
// check-ins and guest records, message clear records and credit marks.
#include "drivers/paytv/ParseGSVClass.h"

#include "actions/XmlLogicModule.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/paytv/PayTvProfile.h"
#include "embedded/GsvDriverTable.h"

namespace qor {

namespace {

// The resynchronisation an INIT starts: check-outs, room states and
// extensions, and check-ins when the swap sends them.
constexpr qint32 SwapRequest = 0x130;
constexpr qint32 SwapGuestIn = 0x08;

const DriverTable &gsvTable()
{
    static const DriverTable table(QStringLiteral("GSV"), data::GsvDriverTable, data::GsvDriverTableSize);
    return table;
}

DriverProfile gsvProfile()
{
    DriverProfile profile = PayTvProfile(QStringLiteral("ParseGSVClass"), QStringLiteral("3.0"), false);
    // Acknowledgements and refusals come back through the send road.
    profile.dataThrough = true;
    return profile;
}

PayTvRecordForm gsvForm()
{
    PayTvRecordForm form;
    form.nameWithLamp = true;
    form.infoGuestFill = QStringLiteral("0");
    form.infoFromOne = true;
    form.messageClear = true;
    form.billCreditMark = true;
    form.billTooWideCode = QStringLiteral("4");
    form.billChecksStatus = false;
    form.lookStatAlwaysNotFound = true;
    form.remoteCheckoutNgCode = QStringLiteral("3");
    form.lampByText = true;
    return form;
}

} // namespace

ParseGSVClass::ParseGSVClass(QObject *parent) : PayTvRecordDriver(gsvProfile(), gsvTable(), gsvForm(), parent) {}

ParseGSVClass::~ParseGSVClass() = default;

void ParseGSVClass::initMemberOptions()
{
    m_extendedCheckin = option(QStringLiteral("_Use_Extended_Checkin")) != QLatin1String("N");
    const QString maginet = option(QStringLiteral("_RegNum_Length_Maginet"));
    bool numeric = false;
    m_maginet = maginet.trimmed().toInt(&numeric);
    if (!numeric)
        throw RaisedError(Parse_Global, QString(),
                          m_fktLogo + QStringLiteral("_RegNum_Length_Maginet is no number: \"") + maginet + u'"');
    m_form.guestWidth = m_maginet == 1 ? 10 : 6;
    m_form.billTextWidth = m_maginet == 1 ? 24 : 12;
}

QString ParseGSVClass::checkInBody(const ActionRecord &guest, bool change)
{
    // A check-in that a database swap brings is sent only when asked for.
    if (!change && Text(guest, "SwapFlag") == QLatin1String("Y")
        && option(QStringLiteral("_Send_Swap_Checkin")) != QLatin1String("Y"))
        return QString();
    const QString tvright = Text(guest, "Tvright");
    // A right that is no number gets no guessed record.
    const qint64 right = HasValue(Variant(tvright)) ? WholeValue(QStringLiteral("Tvright"), tvright) : 3;
    const QString room = AlignLeft(Text(guest, "RoomNum"), QStringLiteral(" "), 6, true);
    if (right != 0 && right != 1)
        return QStringLiteral("CHKI") + room;
    if (m_fktLogo == QLatin1String("PPV"))
        return QStringLiteral("XCKI") + room + AlignLeft(QStringLiteral("NN"), QStringLiteral(" "), 20);
    const bool adult = StripStar(GetRecAttr(guest, QStringLiteral("VideoRight"))).toString() == QLatin1String("2");
    return QStringLiteral("XCKI") + room
           + AlignLeft(QStringLiteral("NN") + (adult ? u'Y' : u'N'), QStringLiteral(" "), 21);
}

qint32 ParseGSVClass::resyncOnInit()
{
    if (option(QStringLiteral("_DBSwap_Option")) != QLatin1String("0"))
        return 0;
    return option(QStringLiteral("_Send_Swap_Checkin")) == QLatin1String("Y") ? SwapRequest | SwapGuestIn
                                                                              : SwapRequest;
}

QString ParseGSVClass::nameRecordType() const
{
    return m_extendedCheckin ? QStringLiteral("ECKI") : QStringLiteral("NAME");
}

QString ParseGSVClass::nameRecordTail() const
{
    return m_extendedCheckin ? QString(24, u'0') + QStringLiteral("  ") : QString();
}

void ParseGSVClass::receiveMessageDelete(const QString &record, const QString &seqNum)
{
    if (record.mid(12, 6).trimmed().isEmpty()) {
        sendRefusal(QStringLiteral("3"), seqNum);
        throw RaisedError(Parse_Global, QString(), QStringLiteral("Invalid guest number"));
    }
    ActionRecord deleted = inAction(QStringLiteral("GuestMessDelete"));
    auto field = [&record](qint32 position, qint32 width) {
        return TrimLeadZeros(record.mid(position - 1, width).trimmed());
    };
    if (m_maginet == 1) {
        SetRecAttr(deleted, QStringLiteral("RoomNum"), field(13, 6));
        SetRecAttr(deleted, QStringLiteral("GuestNum"), field(19, 10));
        SetRecAttr(deleted, QStringLiteral("MessageId"), field(29, 6));
    } else {
        SetRecAttr(deleted, QStringLiteral("GuestNum"), field(13, 6));
        SetRecAttr(deleted, QStringLiteral("MessageId"), field(19, 6));
    }
    raiseOrRefuse(deleted, seqNum);
    sendAcknowledge(seqNum);
}

} // namespace qor
