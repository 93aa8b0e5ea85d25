// Masking of the workstation library's log values.
#include "qorbusi/BusiMasking.h"

#include "monitor/Masking.h"

namespace qor::busi {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Digit runs: single separators between digit groups belong to the run.
// Runs of eight digits or more are masked by the kept percentages; with
// shortRuns, runs of four to seven digits are masked too (wholly when the
// run is only digits, else digit by digit).
QString maskDigitRuns(const QString &value, const QString &maskChar, qint32 keepStart, qint32 keepEnd, bool shortRuns)
{
    QString out;
    QString run;
    qsizetype digits = 0;
    auto flush = [&](bool atEnd) {
        if (run.isEmpty())
            return;
        const qsizetype longTest = (atEnd && shortRuns) ? run.size() : digits;
        if (longTest >= 8) {
            out += qor::MaskMiddle(run, maskChar, keepStart, keepEnd);
        } else if (shortRuns && digits >= 4) {
            if (digits == run.size()) {
                out += QString(run.size(), maskChar.at(0));
            } else {
                for (QChar c : run)
                    out += isDigit(c) ? maskChar.at(0) : c;
            }
        } else {
            out += run;
        }
        run.clear();
        digits = 0;
    };
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        const bool joins = isDigit(c) || (!run.isEmpty() && i + 1 < value.size() && isDigit(value.at(i + 1)));
        if (joins) {
            run += c;
            if (isDigit(c))
                ++digits;
            continue;
        }
        flush(false);
        out += c;
    }
    flush(true);
    return out;
}

} // namespace

QString MaskBeforeSep(const QString &value, const QString &separators, const QString &maskChar, qint32 keepStart,
                      qint32 keepEnd)
{
    if (value.isEmpty())
        return value;
    qsizetype p = value.size() + 1; // 1-based position of the separator
    for (QChar sep : separators) {
        const qsizetype at = value.indexOf(sep);
        if (at >= 0) {
            p = at + 1;
            break;
        }
    }
    if (p > value.size())
        p = value.size();
    const QString head = p < 2 ? QString() : qor::MaskMiddle(value.left(p - 1), maskChar, keepStart, keepEnd);
    return head + QString(value.size() - (p - 1), maskChar.at(0));
}

QString MaskField(const QString &value, qint32 maskType, const QString &option, QString &maskChar, qint32 &keepStart,
                  qint32 &keepEnd)
{
    if (keepStart == 0 && keepEnd == 0) {
        keepStart = 25;
        keepEnd = maskType == 0 ? 25 : 33;
    }
    switch (maskType) {
    case 0:
        maskChar = QStringLiteral("X");
        return qor::MaskMiddle(value, maskChar, keepStart, keepEnd);
    case 2:
        maskChar = QStringLiteral("X");
        return MaskBeforeSep(value, option, maskChar, keepStart, keepEnd);
    case 5:
    case 6:
        maskChar = QStringLiteral("X");
        return maskDigitRuns(value, maskChar, keepStart, keepEnd, maskType == 6);
    default:
        // The other types mask as the monitor does.
        return qor::MaskField(value, maskType, option, maskChar, keepStart, keepEnd);
    }
}

} // namespace qor::busi
