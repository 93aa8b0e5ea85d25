// What the end-to-end tests of the card-payment drivers share: the serial
// BMP framing node they run on, the card request of the PMS side, and the
// replies of one action that reached the PMS side.
#pragma once

#include "drivers/common/DriverRig.h"

#include <QString>
#include <QStringList>
#include <string>

namespace qortest {

// The framing node of a BMP link with its default block check and no ENQ.
inline const char *const BmpFramingNode
    = "<PROT Layer2=\"LLC_BMP\" CheckSum=\"CKS_XOR\" ReInit_On_ExpEnq=\"N\"><LLC_BMP BMP_SendENQ=\"0\" "
      "BMP_SendLeadingZero=\"0\" BMP_SendTrailingZero=\"0\" BMP_CheckSumPos=\"0\" BMP_UseETXforChecksum=\"Y\" "
      "BMP_UseSTXforChecksum=\"N\" BMP_STXSelector=\"0\" BMP_ETXSelector=\"0\" "
      "BMP_AddDLEtoCtrlChars=\"N\"/></PROT>";

// What the scripted serial payment systems start with (after the pty
// stage's own start): wait_record(seconds), the text of the next framed
// record, ending the script (failed) when none comes.
inline const char *const SerialPaymentScriptStart = R"PY(
def wait_record(seconds=10):
    end = time.time() + seconds
    while time.time() < end:
        data = next_record()
        if data is not None:
            return data.decode('latin-1')
    print('NOTHING', flush=True); sys.exit(2)
)PY";

// A card request of workstation 12 and guest 0815 over 150.00.
inline QString CardRequest(const QString &action, const QString &card, const QString &sequence,
                           const QString &more = QString())
{
    return QStringLiteral("<%1 xmlns=\"x-schema:%1Schema_O\" CreditcardNum=\"%2\" ExpyDate=\"2612\" "
                          "TotalAmount=\"150.00\" GuestNum=\"0815\" SequenceNum=\"%3\" WSNum=\"12\" PathId=\"1\" %4/>")
        .arg(action, card, sequence, more);
}

// The documents of that action among those sent to the PMS side, in the
// tables' form.
inline QStringList RepliesOf(const QStringList &toPms, const QString &action)
{
    QStringList found;
    for (const QString &xml : toPms)
        if (xml.startsWith(QLatin1Char('<') + action + QLatin1Char(' ')))
            found.append(ActionText(xml));
    return found;
}

} // namespace qortest
