// The builders of the interface-type catalogue. InitFktLogoList rebuilds it
// from nothing, always in one fixed order, so building again yields the same
// rows; the general node definition calls it before it declares anything.
// The builders trap no errors: an error while adding a row passes to the
// caller and the rows added before it stay.
#pragma once

namespace qor {

// Resets the catalogue, then adds the base rows, the Kova-speaking device
// types (AddKovaFktLogos1), the generic UNI type, the call-accounting types
// (AddUniFktLogos) and the device types of the program's own drivers.
void InitFktLogoList();
// The Kova-speaking device types A to J; ends by calling AddKovaFktLogos2.
void AddKovaFktLogos1();
// The Kova-speaking device types K to Z.
void AddKovaFktLogos2();
// The call-accounting types of the field-position driver.
void AddUniFktLogos();

} // namespace qor
