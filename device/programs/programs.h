// The device's own programs, each started as a process of its own.
#pragma once

#include "platform/types.h"

namespace device::programs {

inline constexpr const char16_t* kControlPanelProgram = u"\\Windows\\ctlpnl.exe";
inline constexpr const char16_t* kFileExplorerProgram = u"\\Windows\\fexplore.exe";
inline constexpr const char16_t* kCalculatorProgram = u"\\Windows\\calc.exe";
inline constexpr const char16_t* kMessengerProgram = u"\\Windows\\instmsgr.exe";

/// The control panel: opens the page its command line names ("cplmain.cpl,16,1": the clock page).
int controlPanelMain(HINSTANCE instance, LPCWSTR commandLine);
/// File Explorer: lists \My Documents.
int fileExplorerMain(HINSTANCE instance, LPCWSTR commandLine);
/// The calculator.
int calculatorMain(HINSTANCE instance, LPCWSTR commandLine);
/// The messenger client; its main window has the class "MSIM_WNDCLASSNAME".
int messengerMain(HINSTANCE instance, LPCWSTR commandLine);

/// The control panel's clock page: its tab strip, and the tabs it shows.
inline constexpr int kClockTabsControlId = 40640;
inline constexpr int kClockTabWidth = 80;
inline constexpr int kClockTabsHeight = 24;

} // namespace device::programs
