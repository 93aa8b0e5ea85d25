// The simulated block-check framing.
#include "simulator/ProtSimClass.h"

#include "monitor/MonLineTags.h"
#include "core/Checksum.h"
#include "core/ObjPropertyCol.h"
#include "xml/XmlConfigModule.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

namespace qor {

namespace {

// Frames simulated records by adding and removing trailing check characters. Init reads the
// check's name and length and whether a mismatch is tolerated, and both directions rely on these
// values. Received cuts the check off, compares it and hands the bare record to OnReceived, while
// Send appends a fresh check and passes the result to OnSend. A RaisedError in either direction is
// caught and reported through OnError instead of reaching the caller.
const QString ClassName = QStringLiteral("ProtSimClass");
// A single bit, ORed into piResult by Send so that bits already set there survive.
constexpr qint32 ResultFramingFailed = 8;

} // namespace

ProtSimClass::ProtSimClass(QObject *parent) : ProtMainClass(parent) {}

ProtSimClass::~ProtSimClass() = default;

// A failing configuration read leaves Init as an error for the link
// controller's initialisation of the object.
bool ProtSimClass::Init(ObjPropertyCol &poComm)
{
    BusyScope busy(this);
    m_col = &poComm;
    const QString protPath = GetProtPath(ConfObjRef(poComm));
    m_checkName = ReadConf(protPath, QStringLiteral("CheckSum"));
    // Only an exact "Y" tolerates a wrong check; any other text, "y" included, keeps the test on.
    m_ignoreCheck = ReadConf(protPath + QStringLiteral("/LLC_SIM"), QStringLiteral("LLC_IgnoreChecksum"))
                    == QLatin1String("Y");
    bool numeric = false;
    // The number is only tested, not kept; an empty text counts as no number and ends Init with
    // the error.
    ReadConf(protPath, QStringLiteral("RecMaxLength")).trimmed().toDouble(&numeric);
    if (!numeric)
        throw RaisedError(Config_InvValue, ClassName + QStringLiteral("/Init"),
                          QStringLiteral("RecMaxLength of ") + protPath + QStringLiteral(" is not a number"));
    m_checkLen = GetChecksumLen(m_checkName);
    OnMonDisplay(MonMessLvl3, QStringLiteral("Init ProtSimClass-->done"));
    return true;
}

void ProtSimClass::Received(const QString &psBuffer)
{
    BusyScope busy(this);
    const QString ownSource = ClassName + QStringLiteral("/Received");
    try {
        // Keeps the length passed to left() below from going negative, as with one character
        // received and a check of two.
        if (psBuffer.size() < m_checkLen)
            throw RaisedError(Prot_CheckSum, ownSource,
                              QStringLiteral("Record shorter than its CheckSum (%1 characters):\"%2\"")
                                  .arg(m_checkLen)
                                  .arg(psBuffer));
        // Stored before the comparison, so lastCheck() also shows a check that is then rejected.
        m_lastCheck = psBuffer.right(m_checkLen);
        const QString record = psBuffer.left(psBuffer.size() - m_checkLen);
        const QString expected = CalcChecksum(m_checkName, record, m_checkLen);
        if (expected != m_lastCheck && !m_ignoreCheck)
            throw RaisedError(Prot_CheckSum, ownSource,
                              QStringLiteral("Invalid CheckSum Expected:\"") + expected + QStringLiteral("\"/Received:\"")
                                  + m_lastCheck + QLatin1Char('"'));
        // Called inside the try, so a RaisedError from the receiving side is reported by the
        // handler below as well.
        OnReceived(record, false);
    } catch (const RaisedError &error) {
        const QString source =
            error.source() == ownSource ? error.source() : ClassName + QStringLiteral("/Received/") + error.source();
        OnError(error.number(), source, error.description(), QString(), -1);
    }
}

bool ProtSimClass::Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer)
{
    BusyScope busy(this);
    try {
        // An empty buffer sends nothing, not even a check, and still counts as success.
        if (!Buffer.isEmpty())
            OnSend(AppendCheckChars(Buffer), piResult, psMonBuffer);
        return true;
    } catch (const RaisedError &error) {
        OnError(error.number(), ClassName + QStringLiteral("/Send/") + error.source(), error.description(), QString(),
                -1);
        piResult |= ResultFramingFailed;
        return false;
    }
}

QString ProtSimClass::AppendCheckChars(const QString &record)
{
    m_lastCheck = CalcChecksum(m_checkName, record, m_checkLen);
    return record + m_lastCheck;
}

} // namespace qor
