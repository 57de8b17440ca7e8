// The device's own programs, each started as a process of its own.
#pragma once

#include <string_view>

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

extern "C" const unsigned char device_addringtone_resources[];
extern "C" const unsigned long device_addringtone_resources_size;
extern "C" const unsigned char device_backlight_resources[];
extern "C" const unsigned long device_backlight_resources_size;
extern "C" const unsigned char device_buttonlock_resources[];
extern "C" const unsigned long device_buttonlock_resources_size;
extern "C" const unsigned char device_btsetting_resources[];
extern "C" const unsigned long device_btsetting_resources_size;
extern "C" const unsigned char device_poutlook_resources[];
extern "C" const unsigned long device_poutlook_resources_size;
extern "C" const unsigned char device_outres_resources[];
extern "C" const unsigned long device_outres_resources_size;
extern "C" const unsigned char device_ceshell_resources[];
extern "C" const unsigned long device_ceshell_resources_size;

namespace device::programs {

/// The icon resource of each program: its first icon.
inline constexpr int kProgramIconId = 100;

inline constexpr const char16_t* kControlPanelProgram = u"\\Windows\\ctlpnl.exe";
inline constexpr const char16_t* kFileExplorerProgram = u"\\Windows\\fexplore.exe";
inline constexpr const char16_t* kCalculatorProgram = u"\\Windows\\calc.exe";
inline constexpr const char16_t* kMessengerProgram = u"\\Windows\\instmsgr.exe";
inline constexpr const char16_t* kPhoneProgram = u"\\Windows\\cprog.exe";
inline constexpr const char16_t* kBeamProgram = u"\\Windows\\Beam.exe";
inline constexpr const char16_t* kBluetoothCardProgram = u"\\Windows\\BTBusinessCard.exe";
inline constexpr const char16_t* kInboxProgram = u"\\Windows\\tmail.exe";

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

inline constexpr const char16_t* kAddRingToneProgram = u"\\Windows\\AddRingTone.exe";
inline constexpr const char16_t* kBacklightProgram = u"\\Windows\\BackLight.exe";
inline constexpr const char16_t* kButtonLockProgram = u"\\Windows\\ButtonLock.exe";
inline constexpr const char16_t* kBluetoothSettingsProgram = u"\\Windows\\BTSetting.exe";
inline constexpr const char16_t* kOutlookProgram = u"\\Windows\\poutlook.exe";
/// Libraries that only hold pictures: the personal information manager's and the shell's.
inline constexpr const char16_t* kOutlookPictures = u"\\Windows\\outres.dll";
inline constexpr const char16_t* kShellPictures = u"\\Windows\\ceshell.dll";

int addRingToneMain(HINSTANCE instance, LPCWSTR commandLine);
/// Backlight: its settings dialog (class "Dialog", titled "Backlight") with the level control.
int backlightMain(HINSTANCE instance, LPCWSTR commandLine);
int buttonLockMain(HINSTANCE instance, LPCWSTR commandLine);
int bluetoothSettingsMain(HINSTANCE instance, LPCWSTR commandLine);
/// The personal information manager: "contacts", "calendar" or "tasks" (any letter case) as its
/// command line opens that window (class and title "Contacts", "Calendar" or "Tasks"); Contacts without one.
int outlookMain(HINSTANCE instance, LPCWSTR commandLine);
/// A library file the device keeps only for its pictures: it starts nothing.
int pictureLibraryMain(HINSTANCE instance, LPCWSTR commandLine);

inline constexpr int kBacklightLevelControlId = 12320;

/// The control panel's Today page and its button that opens the Today item's options.
inline constexpr int kTodayPageNumber = 13;
inline constexpr int kTodayOptionsButtonId = 3000;
inline constexpr RECT kTodayOptionsButton{8, 54, 88, 76};

/// Beam: sends the file its command line names by infrared.
int beamMain(HINSTANCE instance, LPCWSTR commandLine);
/// The Bluetooth business card sender.
int bluetoothCardMain(HINSTANCE instance, LPCWSTR commandLine);
/// The Inbox: its main window "Inbox.MainWnd" and the message window of the newest message.
int inboxMain(HINSTANCE instance, LPCWSTR commandLine);
/// Stores a text message in the Inbox (on a device thread); the Inbox shows it when next started.
LONG storeTextMessage(std::u16string_view from, std::u16string_view text);

/// The control panel's clock page: its tab strip, and the tabs it shows.
inline constexpr int kClockTabsControlId = 40640;
inline constexpr int kClockTabWidth = 80;
inline constexpr int kClockTabsHeight = 24;

} // namespace device::programs
