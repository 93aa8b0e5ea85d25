// The extension range dialog's state: the extension rule, its example, the
// range count and the caption.
#include "dbsconf/IrmsRangeDialog.h"

#include "core/Rounding.h"
#include "core/ValueTests.h"

#include <cmath>

namespace qor {

// Keeps the choices for writing extension rows and recomputes a sample and a caption as they
// change. Init sets up a mode with its row count and a callable that supplies the sample number.
// The setters for the number rule store their text and call ShowExtNumExample, which sends the
// sample through GetModifiedExtNum. The range writer applies that same method to its rows, so the
// preview follows the rule that is written. In the add mode the two range setters run Init again
// to recount.
const QString IrmsRangeDialog::ExtToExt = QStringLiteral("ExtNum->ExtNum");
const QString IrmsRangeDialog::ExtToDesc = QStringLiteral("ExtNum->ShortDesc");
const QString IrmsRangeDialog::DescToDesc = QStringLiteral("ShortDesc->ShortDesc");

namespace {

// A whole number above zero that a text reads as; nothing otherwise.
std::optional<qint64> positiveCount(const QString &text)
{
    // "0", an empty text and anything above 1.0e15 give nothing, which callers take as "skip this
    // step" and not as an error.
    const Variant v(text);
    if (!HasNumber(v, false))
        return std::nullopt;
    const double n = v.numericForm().value_or(0);
    if (n <= 0 || n > 1.0e15)
        return std::nullopt;
    return RoundToInteger<qint64>(n);
}

QString textOf(const Variant &v)
{
    return HasValue(v) ? v.toString() : QString();
}

} // namespace

IrmsRangeDialog::IrmsRangeDialog()
    : io(QStringLiteral("I/O")),
      type(QStringLiteral("R")),
      m_caption(QStringLiteral("IRMS import --> modify selection")),
      m_example(QStringLiteral("ExtNum")),
      m_ltrm(QStringLiteral("0")),
      m_rtrm(QStringLiteral("0")),
      m_add(QStringLiteral("0")),
      m_start(QStringLiteral("801")),
      m_end(QStringLiteral("801"))
{
    for (QString &right : rights)
        right = QStringLiteral("Free");
    // A sample is in place from the start, so a setter called before Init still has a number to
    // show.
    mvExtNum = [] { return Variant(QStringLiteral("801")); };
}

QStringList IrmsRangeDialog::RightItems()
{
    return {QStringLiteral("Free"), QStringLiteral("Not"), QStringLiteral("Off"), QStringLiteral("On")};
}

QStringList IrmsRangeDialog::IoItems()
{
    return {QStringLiteral("I/O"), QStringLiteral("In"), QStringLiteral("Out")};
}

QStringList IrmsRangeDialog::TypeItems()
{
    return {QStringLiteral("R"), QStringLiteral("B"), QStringLiteral("H")};
}

QStringList IrmsRangeDialog::MaskItems()
{
    return {QString(), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
}

QStringList IrmsRangeDialog::ModifyDestItems()
{
    return {ExtToExt, ExtToDesc, DescToDesc};
}

QString IrmsRangeDialog::DigitsOnly(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        // Only the ASCII digits pass, so "-12a" becomes "12" and digits of other scripts are
        // dropped.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    return digits;
}

void IrmsRangeDialog::CloseRequested()
{
    *this = IrmsRangeDialog();
}

void IrmsRangeDialog::setLeftTrim(const QString &text)
{
    m_ltrm = DigitsOnly(text);
    ShowExtNumExample();
}

void IrmsRangeDialog::setRightTrim(const QString &text)
{
    m_rtrm = DigitsOnly(text);
    ShowExtNumExample();
}

void IrmsRangeDialog::setAdd(const QString &text)
{
    m_add = DigitsOnly(text);
    ShowExtNumExample();
}

void IrmsRangeDialog::setPrefix(const QString &text)
{
    m_prfx = text;
    ShowExtNumExample();
}

void IrmsRangeDialog::setSuffix(const QString &text)
{
    m_sffx = text;
    ShowExtNumExample();
}

void IrmsRangeDialog::setModifyDest(const QString &text)
{
    m_modifyDest = text;
    ShowExtNumExample();
}

void IrmsRangeDialog::setStart(const QString &text)
{
    // Outside the add mode the range only displays the sample number, so typed text is ignored.
    if (miConfMode != AddRange)
        return;
    m_start = DigitsOnly(text);
    qint64 rows = 0;
    // Running Init again recounts the range and renews caption and example. The empty extension
    // type leaves the user's type as it is, and the count is kept in miRowCount, so the local one
    // can be dropped.
    Init(rows, {}, AddRange, Variant(), Variant());
}

void IrmsRangeDialog::setEnd(const QString &text)
{
    if (miConfMode != AddRange)
        return;
    m_end = DigitsOnly(text);
    qint64 rows = 0;
    Init(rows, {}, AddRange, Variant(), Variant());
}

void IrmsRangeDialog::Init(qint64 &rowCount, std::function<Variant()> roomNum, int mode, const Variant &shortDesc,
                           const Variant &extType)
{
    // The callable reads m_start each time it is called, so the example follows the range's start.
    if (!roomNum && mode == AddRange)
        roomNum = [this] { return Variant(m_start); };
    mvExtNum = roomNum ? std::move(roomNum) : [] { return Variant(); };
    mvShortDesc = shortDesc;
    miConfMode = mode;
    // The first character is the type and the rest its extension: "R2" gives "R" and "2". The
    // writer joins the two again.
    if (HasValue(extType)) {
        const QString t = extType.toString();
        type = t.left(1);
        typeExtension = t.mid(1);
    }
    m_caption = QStringLiteral("IRMS");
    switch (mode) {
    case Import:
    case Duplicate: {
        m_modifyDestVisible = false;
        const QString room = textOf(mvExtNum());
        m_start = room;
        m_end = QString(room.size(), QLatin1Char('?'));
        m_modifyDest = ExtToExt;
        m_rangeEnabled = false;
        m_caption += mode == Import ? QStringLiteral(" import") : QStringLiteral(" duplicate");
        break;
    }
    case Modify:
        // m_modifyDest is not set here, unlike in the other modes, so an earlier choice of
        // destination survives.
        m_modifyDestVisible = true;
        m_rangeEnabled = false;
        m_caption += QStringLiteral(" modify");
        break;
    case AddRange: {
        m_modifyDestVisible = false;
        m_modifyDest = ExtToExt;
        m_rangeEnabled = true;
        m_caption += QStringLiteral(" add");
        // The caller's count is replaced in this mode. It stays 0 when either end is no number or
        // the end lies below the start.
        rowCount = 0;
        const Variant start(m_start);
        const Variant end(m_end);
        if (HasNumber(start, true) && HasNumber(end, true)) {
            // Both ends belong to the range: 801 to 810 has a span of 9 and gives 10 rows.
            const double span = end.numericForm().value_or(0) - start.numericForm().value_or(0);
            if (span >= 0)
                rowCount = *RoundToIntegerWithin<qint64>(span + 1, 0, 9'000'000'000'000'000);
        }
        break;
    }
    default:
        break;
    }
    ShowExtNumExample();
    m_caption += QStringLiteral(" --> modify selection of ") + QString::number(rowCount) + QStringLiteral(" row");
    if (rowCount > 1)
        m_caption += QLatin1Char('s');
    miRowCount = rowCount;
}

Variant IrmsRangeDialog::GetModifiedExtNum(const Variant &extension)
{
    // The steps run in a fixed order: left trim, right trim, prefix, suffix, then the addition.
    // With left trim 1, prefix "9" and an added 5, "0801" becomes "801", "9801" and finally 9806.
    Variant v = extension;
    // A left trim longer than the value is cut down to its length and leaves an empty text.
    if (const std::optional<qint64> n = positiveCount(m_ltrm))
        v = Variant(textOf(v).mid(qsizetype(std::min<qint64>(*n, textOf(v).size()))));
    if (const std::optional<qint64> m = positiveCount(m_rtrm)) {
        const QString t = textOf(v);
        // A trim longer than the value cannot be made: the value stays.
        if (*m <= t.size())
            v = Variant(t.left(t.size() - qsizetype(*m)));
    }
    if (!m_prfx.isEmpty())
        v = Variant(m_prfx + textOf(v));
    if (!m_sffx.isEmpty())
        v = Variant(textOf(v) + m_sffx);
    // The check is made on the text after trims and affixes, so a prefix with letters turns the
    // addition off. This also refreshes m_addEnabled, which is why the method is not const.
    if (HasNumber(v, false)) {
        m_addEnabled = true;
        // With nothing to add the value stays as it is, so leading zeros survive; an addition
        // makes a number of it and drops them.
        if (const std::optional<qint64> a = positiveCount(m_add)) {
            const double n = v.numericForm().value_or(0);
            const double sum = n + double(*a);
            // Below this bound a double holds whole numbers exactly, so the sum can be stored as
            // an integer.
            if (std::floor(sum) == sum && std::fabs(sum) < 9.0e15)
                v = Variant(*RoundToInteger<qint64>(sum));
            else
                v = Variant(sum);
        }
    } else {
        m_addEnabled = false;
    }
    return v;
}

QString IrmsRangeDialog::StartExtNum()
{
    // The typed start is returned without the rule because the writer applies the rule to each
    // number of the range; doing it here too would apply it twice.
    if (miConfMode == AddRange)
        return m_start;
    return textOf(GetModifiedExtNum(mvExtNum ? mvExtNum() : Variant()));
}

void IrmsRangeDialog::ShowExtNumExample()
{
    QString label = QStringLiteral("ShortDesc");
    Variant example;
    // The sample is an extension number although the label says ShortDesc, since the number is the
    // input and the description receives the result.
    if (m_modifyDest == ExtToDesc) {
        example = mvExtNum ? mvExtNum() : Variant();
    } else if (m_modifyDest == DescToDesc) {
        example = mvShortDesc;
    } else {
        // An empty or unknown choice falls back to ExtToExt and is stored, so modifyDest() gives a
        // listed value afterwards.
        m_modifyDest = ExtToExt;
        label = QStringLiteral("ExtNum");
        example = mvExtNum ? mvExtNum() : Variant();
    }
    const Variant modified = GetModifiedExtNum(example);
    m_example = label + QStringLiteral(" \"") + textOf(example) + QStringLiteral("\"-->\"") + textOf(modified)
                + QLatin1Char('"');
}

} // namespace qor
