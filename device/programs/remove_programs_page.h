// The control panel's Remove Programs page ("cplmain.cpl,10,0"): the installed packages in a list
// and a Remove button that has the handset's installer remove the chosen one (its set-up library
// included); the list follows when the removal has ended.
#pragma once

#include "platform/types.h"

namespace device::programs {

inline constexpr int kRemoveProgramsPageNumber = 10;
inline constexpr int kProgramListId = 4201;
inline constexpr int kRemoveButtonId = 4202;

/// Makes the list and the button, and fills the list.
void addRemoveProgramsControls(HINSTANCE instance, HWND page);
/// Fills the list with the installed packages, the first chosen.
void fillProgramList(HWND page);
/// Starts the installer's removal of the chosen package; its process, or null when none is chosen
/// or the installer cannot start.
HANDLE removeChosenProgram(HWND page);

} // namespace device::programs
