// What the source files of MonClass share: a few names and fonts, and small
// helpers of texts. Only those files include it.
#pragma once

#include "core/RegionalSettings.h"

#include <QString>

namespace qor::monclass {

inline const QString kTerminal = QStringLiteral("Terminal");
inline const QString kArial = QStringLiteral("Arial Unicode MS");
inline const QString kLmpOn = QStringLiteral("LmpOn");
inline const QString kMonState = QStringLiteral("MonState");
inline constexpr double kMegabyte = 1048576.0;

// True when the text stands in the very characters of the text kept: kept
// holds them, so no other text can come to stand there. Also true of the
// texts built into the program (the settings' defaults), which share no
// data block.
inline bool sameTextData(const QString &text, const QString &kept)
{
    return text.constData() == kept.constData() && text.size() == kept.size();
}

inline QString shortestText(double value)
{
    return RegionalSettings::current().numberText(value);
}

} // namespace qor::monclass
