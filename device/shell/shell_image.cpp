// Shortcut files are text: the length of the command, "#", then the command (a program, its
// arguments, and optionally "?" with an icon file and index); a colon name stands for an entry of
// the shell's application index under HKLM\SOFTWARE\Microsoft\Shell\Rai.
//
// Files (device paths below \Windows\Start Menu):
//   Contacts.lnk   :MSCONTACTS with the Contacts icon of outres.dll
//   Calendar.lnk   \Windows\poutlook.exe calendar
//   Tasks.lnk      \Windows\poutlook.exe tasks
//   Programs\File Explorer.lnk, Calculator.lnk, Messenger.lnk, Add Ringtone.lnk, Backlight.lnk,
//   Button Lock.lnk, Bluetooth.lnk
#include "device/shell/shell_image.h"

#include <fstream>
#include <string>
#include <vector>

#include "device/image_values.h"
#include "device/programs/owner_page.h"
#include "device/programs/programs.h"
#include "platform/host/utf.h"
#include "platform/shell.h"

namespace device::shell {

namespace {

struct ShortcutFile {
    const char* path; // below the Start Menu folder
    std::u16string command;
};

std::vector<ShortcutFile> shortcutFiles() {
    using namespace device::programs;
    const std::u16string contactsIcon = u"?" + std::u16string(kOutlookPictures) + u",-10000";
    return {
        {"Contacts.lnk", u":MSCONTACTS" + contactsIcon},
        {"Calendar.lnk", std::u16string(kOutlookProgram) + u" calendar"},
        {"Tasks.lnk", std::u16string(kOutlookProgram) + u" tasks"},
        {"Programs/File Explorer.lnk", kFileExplorerProgram},
        {"Programs/Calculator.lnk", kCalculatorProgram},
        {"Programs/Messenger.lnk", kMessengerProgram},
        {"Programs/Add Ringtone.lnk", kAddRingToneProgram},
        {"Programs/Backlight.lnk", kBacklightProgram},
        {"Programs/Button Lock.lnk", kButtonLockProgram},
        {"Programs/Bluetooth.lnk", kBluetoothSettingsProgram},
    };
}

std::vector<DefaultValue> shellDefaults() {
    using namespace device::programs;
    const std::u16string outlook(kOutlookProgram);
    return {
        {HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Shell\\Rai\\:MSCONTACTS", u"1", REG_SZ,
         outlook + u" contacts"},
        {HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Shell\\Rai\\:MSCALENDAR", u"1", REG_SZ,
         outlook + u" calendar"},
        {HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Shell\\Rai\\:MSTASKS", u"1", REG_SZ, outlook + u" tasks"},
        {HKEY_CLASSES_ROOT, u".txt", nullptr, REG_SZ, u"txtfile"},
        {HKEY_CLASSES_ROOT, u"txtfile", nullptr, REG_SZ, u"Text Document"},
        {HKEY_CLASSES_ROOT, u"txtfile\\DefaultIcon", nullptr, REG_SZ,
         std::u16string(kFileExplorerProgram) + u",0"},
        {HKEY_CLASSES_ROOT, u".vcf", nullptr, REG_SZ, u"vcffile"},
        {HKEY_CLASSES_ROOT, u"vcffile", nullptr, REG_SZ, u"Business Card"},
        {HKEY_CLASSES_ROOT, u"vcffile\\DefaultIcon", nullptr, REG_SZ,
         kOutlookPictures + std::u16string(u",-10000")},
        {HKEY_CURRENT_USER, u"MUI", u"CurLang", REG_DWORD, {}, 1033},
        {HKEY_CURRENT_USER,
         u"ControlPanel\\Owner",
         u"Owner",
         REG_BINARY,
         {},
         0,
         std::vector<BYTE>(programs::kOwnerBlockBytes, 0)},
    };
}

} // namespace

platform::Status writeShortcutFiles(const std::filesystem::path& filesRoot) {
    const std::filesystem::path startMenu = filesRoot / "Windows" / "Start Menu";
    for (const ShortcutFile& shortcut : shortcutFiles()) {
        std::string command = platform::toUtf8(shortcut.command);
        std::filesystem::path path = startMenu / shortcut.path;
        std::ofstream out(path, std::ios::binary);
        out << command.size() << '#' << command << "\r\n";
        out.close();
        if (!out) {
            return platform::Error{"cannot write " + path.string()};
        }
    }
    return platform::Ok{};
}

LONG writeShellDefaults() {
    return writeDefaultValues(shellDefaults());
}

} // namespace device::shell
