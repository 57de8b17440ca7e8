// The device's own programs, each started as a process of its own.
#pragma once

#include "platform/types.h"

// The programs' compiled resources (their icons), registered with them.
extern "C" const unsigned char device_ctlpnl_resources[];
extern "C" const unsigned long device_ctlpnl_resources_size;
extern "C" const unsigned char device_fexplore_resources[];
extern "C" const unsigned long device_fexplore_resources_size;
extern "C" const unsigned char device_calc_resources[];
extern "C" const unsigned long device_calc_resources_size;
extern "C" const unsigned char device_instmsgr_resources[];
extern "C" const unsigned long device_instmsgr_resources_size;

namespace device::programs {

/// The icon resource of each program: its first icon.
inline constexpr int kProgramIconId = 100;

inline constexpr const char16_t* kControlPanelProgram = u"\\Windows\\ctlpnl.exe";
inline constexpr const char16_t* kFileExplorerProgram = u"\\Windows\\fexplore.exe";
inline constexpr const char16_t* kCalculatorProgram = u"\\Windows\\calc.exe";
inline constexpr const char16_t* kMessengerProgram = u"\\Windows\\instmsgr.exe";
inline constexpr const char16_t* kPhoneProgram = u"\\Windows\\cprog.exe";

/// The control panel: opens the page its command line names ("cplmain.cpl,16,1": the clock page).
int controlPanelMain(HINSTANCE instance, LPCWSTR commandLine);
/// File Explorer: lists \My Documents.
int fileExplorerMain(HINSTANCE instance, LPCWSTR commandLine);
/// The calculator.
int calculatorMain(HINSTANCE instance, LPCWSTR commandLine);
/// The messenger client; its main window has the class "MSIM_WNDCLASSNAME".
int messengerMain(HINSTANCE instance, LPCWSTR commandLine);
/// The phone application; its main window has the class "MSCprog". Started at boot.
int phoneMain(HINSTANCE instance, LPCWSTR commandLine);

/// The control panel's clock page: its tab strip, and the tabs it shows.
inline constexpr int kClockTabsControlId = 40640;
inline constexpr int kClockTabWidth = 80;
inline constexpr int kClockTabsHeight = 24;

} // namespace device::programs
