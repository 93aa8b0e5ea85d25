// The module defaults of a driver node's declaration that the core store
// does not keep: the default of "DoublePostingType" and the four character
// place-holder defaults. The driver-node declaration resets them, the
// driver groups set them for their driver, and the common options of every
// driver node read them.
#pragma once

#include <QString>

namespace qor {

QString GetDoublePostingTypeDef();
void SetDoublePostingTypeDef(const QString &psType);

// General place holder, diacritical characters, control characters 00h-08h
// and control characters 09h-1Fh.
struct CharPlaceHolderDefs
{
    QString general;
    QString diacritical;
    QString control00To08;
    QString control09To1F;
};
CharPlaceHolderDefs &CharPlaceHolderDefaults();

} // namespace qor
