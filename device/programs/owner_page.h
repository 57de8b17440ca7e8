// The control panel's Owner page ("cplmain.cpl,2"): edits the owner information the platform
// keeps under HKCU\ControlPanel\Owner. "Owner" is a block of 640 bytes holding UTF-16 fields, each
// terminated within a slot of its own (name at byte 0, 36 units; company at 72, 36 units; address
// at 144, 186 units, its lines broken by CR LF; telephone at 516, 25 units; e-mail at 566, 37 units),
// and "Notes" is UTF-16 text of at most 193 units. The page shows a field for each; ok writes them
// back, every text cut to its slot.
#pragma once

#include <cstddef>

#include "platform/types.h"

namespace device::programs {

inline constexpr int kOwnerPageNumber = 2;
inline constexpr std::size_t kOwnerBlockBytes = 640;

/// The fields' control ids, in the order the page shows them.
inline constexpr int kOwnerNameId = 4101;
inline constexpr int kOwnerCompanyId = 4102;
inline constexpr int kOwnerTelephoneId = 4103;
inline constexpr int kOwnerEmailId = 4104;
inline constexpr int kOwnerAddressId = 4105;
inline constexpr int kOwnerNotesId = 4106;

/// Makes the page's fields and fills them from the registry.
void addOwnerFields(HINSTANCE instance, HWND page);
/// Writes the fields' texts back to the registry.
void saveOwnerFields(HWND page);

} // namespace device::programs
