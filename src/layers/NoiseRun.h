// Line noise: the characters that a framing throws away outside a record,
// gathered into runs, so that a burst of noise is one monitor line with its
// count and not one line per character.
#pragma once

#include <QString>
#include <QStringView>

namespace qor {

class NoiseRun
{
public:
    struct Line
    {
        QString shown;  // the run's first characters, and its count beyond one
        QString remark; // what the framing said of the run; may be empty
    };

    bool isOpen() const { return m_count > 0; }
    // True when chars with this remark belong to a run of their own: one
    // with another remark is open and is to be shown first.
    bool startsAnother(const QString &remark) const { return m_count > 0 && remark != m_remark; }
    // Adds thrown-away characters to the open run.
    void add(QStringView chars, const QString &remark = QString());
    // The open run as its monitor line; the run is closed. A lone character
    // is shown as it came, a run with its length.
    Line take();

private:
    static constexpr qsizetype Shown = 64;
    QString m_first;
    qsizetype m_count = 0;
    QString m_remark;
};

} // namespace qor
