// The call-accounting range dialog's state: range, count and caption.
#include "dbsconf/IctsRangeDialog.h"

namespace qor {

const QList<IctsRangeDialog::Field> &IctsRangeDialog::Fields()
{
    static const QList<Field> fields = {
        {"frmIcttId", "ICTT_ID", "cboIcttId", "The reffernce to the TarifGroup in ICTT (ICTS_ICTT_ID)"},
        {"frmGrace", "GraceTime", "txtGrace", "GraceTime period in sec. (ICTS_CAS_GRACE)"},
        {"frmTime", "UnitTime", "txtTime", "Time per Unit in sec. (ICTS_CAS_TIME)"},
        {"frmType", "ExtType", "cboType", "Define the relation to extension type (IRMS_EXT_TYPE)"},
        {"frmVip", "Vip", "txtVip", "Filter for VipCode (ICTS_VIP)"},
        {"frmPrfx", "Prfx", "txtPrfx",
         "Add the access code for external line as received from the PBX (ICTS_CAS_PRFX)"},
        {"frmTrunk", "Trunk", "txtTrunk", "Filter for TrunkId(PostRoute attr.) (ICTS_CAS_TRUNK)"},
        {"frmCasType", "CasType", "cboCasType", "The call accounting type (ICTS_CAS_TYPE)"},
        {"frmDialStart", "DialNum Start", "cboDialStart", ""},
        {"frmDialStop", "DialNum Stop", "cboDialStop", ""},
    };
    return fields;
}

// The caption has no row count until Init() or a change of the range builds it anew.
IctsRangeDialog::IctsRangeDialog()
    : casTypeItems{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")},
      m_caption(QStringLiteral("ICTS CAS configuration --> modify selection"))
{
}

// Replacing the whole object also drops the lists, the texts and the applied flag, so the dialog
// must be filled again before its next use.
void IctsRangeDialog::CloseRequested()
{
    *this = IctsRangeDialog();
}

// Both ends go to the first item, or to -1 for an empty list. The row count and the caption are
// not renewed here.
void IctsRangeDialog::setDialItems(const QStringList &items)
{
    m_dialItems = items;
    m_dialStart = items.isEmpty() ? -1 : 0;
    m_dialStop = m_dialStart;
}

void IctsRangeDialog::setDialStart(int index)
{
    // -1 is accepted and means no choice; an index outside the list changes nothing.
    if (index < -1 || index >= m_dialItems.size())
        return;
    m_dialStart = index;
    UpdateRowCount();
}

void IctsRangeDialog::setDialStop(int index)
{
    if (index < -1 || index >= m_dialItems.size())
        return;
    m_dialStop = index;
    UpdateRowCount();
}

void IctsRangeDialog::UpdateRowCount()
{
    // The stop wins: with start 7 and stop 3 the start becomes 3 and the count 1. To move a range
    // up, set the stop first, or the new start is pulled back to the old stop.
    if (m_dialStop < m_dialStart)
        m_dialStart = m_dialStop;
    // Both ends belong to the range, so items 2 to 4 make three rows.
    miRowCount = m_dialStop - m_dialStart + 1;
    SetRangeCaption();
}

void IctsRangeDialog::SetRangeCaption()
{
    m_caption = QStringLiteral("ICTS CAS configuration -->");
    switch (miConfMode) {
    case AddRange:
        m_caption += QStringLiteral(" add range");
        break;
    case ModifySelection:
        m_caption += QStringLiteral(" modify selection");
        break;
    case DuplicateSelection:
        m_caption += QStringLiteral(" duplicate selection");
        break;
    // An unknown mode gets a caption without an action.
    default:
        break;
    }
    m_caption += QStringLiteral(" of ") + QString::number(miRowCount) + QStringLiteral(" row");
    if (miRowCount > 1)
        m_caption += QLatin1Char('s');
}

void IctsRangeDialog::Init(int &rowCount, int mode)
{
    miConfMode = mode;
    // Only the add mode overwrites the caller's count; in the other modes the prefix range has no
    // influence on it.
    if (mode == AddRange)
        rowCount = m_dialStop - m_dialStart + 1;
    miRowCount = rowCount;
    SetRangeCaption();
}

} // namespace qor
