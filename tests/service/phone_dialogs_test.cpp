// The phone profile list and its editor, driven as a user drives them: the shortcut's tap, taps on
// the rows, the Edit button, the title bar's ok button, and rotations of the screen; seen through
// the profiles and sound settings in the registry, the controls' states and the screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/image.h"
#include "platform/host/machine.h"
#include "platform/host/registry_store.h"
#include "platform/platform.h"
#include "platform/registry.h"
#include "support/event_lines.h"
#include "support/registry_values.h"
#include "support/resident_machine.h"
#include "support/window_queries.h"

namespace {

// The main window's message for taps on its tray shortcuts: the shortcut's number travels in
// wParam and the stylus message in lParam, as openList posts it.
const UINT MSG_TRAY_PHONE_PROFILE = 3005;
const WPARAM PHONE_PROFILE_SHORTCUT = 0x3104;
// The low word is 1, the same as IDOK, and the high word is 0x1000, where a button's click would
// carry BN_CLICKED, which is 0. The list dialog tells the two apart by that high word.
const WPARAM TITLE_OK = 0x10000001;
// Lies under HKEY_CURRENT_USER and holds the current choice in phnProfile. Each profile has a
// subkey named P and its index, so row 2 of the list is P2.
const std::u16string MAIN_KEY = u"Software\\Norv\\NorvPlus";
const std::u16string RING_TONE_KEY = u"ControlPanel\\Sounds\\RingTone0";
// Long enough for two status cycles in either rhythm of the main window.
const std::uint64_t TWO_CYCLES_MS = 31000;

// Control numbers of the list dialog first, then from EDITOR_TITLE on those of the editor. They
// have to agree with the program's own dialogs, since item() finds the controls by them.
const int LIST_TITLE = 1050;
const int LIST = 1051;
const int EDIT_BUTTON = 1052;
const int HINT = 1059;
const int EDITOR_TITLE = 1054;
const int SYSTEM_VOLUME_LABEL = 1055;
const int RINGER_VOLUME_LABEL = 1056;
const int SYSTEM_VOLUME = 1014;
const int RINGER_VOLUME = 1015;
const int RING_TYPE = 1064;
const int RING_TONE = 1016;
const int RING_TONE_PLAY = 1017;
const int VIBRATE_ONLY = 1010;
// A list box that runs parallel to the RING_TONE combo box: the same index gives the whole file
// name here and the name cut at its first dot there. Tests look up a file here and select it
// there.
const int RING_TONE_FILES = 1023;

// Boots a machine of its own for each test, so registry changes made by one test don't reach the
// next. Direct Windows calls are wrapped in the machine's execute, and time passes for the program
// when a test calls runFor, so an action is followed by a wait before its result is read.
class PhoneDialogs : public ::testing::Test {
  protected:
    // A failed ASSERT here ends the setup and keeps the test body from running, so tests may use
    // m_machine and m_mainWindow without checking them. The taskbar and the today screen start
    // before the program, which puts its shortcut in the tray and later sets volumes through the
    // taskbar.
    void SetUp() override {
        m_image = m_folder.path() / "image";
        auto booted = testing_support::bootForResidentProgram(m_image, testing_support::EVERY_OPTION_ON);
        ASSERT_TRUE(booted.ok()) << booted.error();
        m_machine = std::move(booted.value());
        ASSERT_TRUE(m_machine->launch(u"\\Windows\\taskbar.exe", u"").ok());
        ASSERT_TRUE(m_machine->launch(u"\\Windows\\today.exe", u"").ok());
        m_machine->runFor(500);
        ASSERT_TRUE(m_machine->launch(u"\\Windows\\norvplus.exe", u"").ok());
        // Past the first status cycle, so that the tray shortcut is there and the first cycle's
        // check of the phone profile is behind us.
        m_machine->runFor(10500);
        m_mainWindow = m_machine->findWindow(u"__NORVPLUS__", std::nullopt);
        ASSERT_NE(m_mainWindow, nullptr);
    }

    // The shortcut's tap, as the tray delivers it; the main window then runs the list modally.
    HWND openList() {
        // Posted, because the handler runs the list modally: a sent message would be answered only
        // after the list had closed, and the test could not tap anything in it.
        m_machine->post(m_mainWindow, MSG_TRAY_PHONE_PROFILE, PHONE_PROFILE_SHORTCUT, WM_LBUTTONDOWN);
        m_machine->runFor(300);
        // The dialog is recognized by being in front. A wrong title is recorded as a failure, but
        // the window is still returned and the test goes on with it.
        HWND dialog = m_machine->foregroundWindow();
        EXPECT_EQ(windowText(dialog), u"Phone Profile");
        return dialog;
    }

    // A failed send is recorded and answered with 0, so the test continues. A caller that compares
    // with 0 therefore has to rely on the recorded failure to tell it from a real answer of 0.
    LRESULT send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto answer = m_machine->send(window, message, wParam, lParam);
        EXPECT_TRUE(answer.ok()) << answer.error();
        return answer.ok() ? answer.value() : 0;
    }

    // Takes the address of a structure or a text buffer as lParam without a cast at each call. A
    // plain 0 or a number does not deduce a pointer type and goes to the overload above.
    template <typename T> LRESULT send(HWND window, UINT message, WPARAM wParam, T* pointer) {
        return send(window, message, wParam, reinterpret_cast<LPARAM>(pointer));
    }

    // The title bar's ok button, in the form it arrives in.
    void ok(HWND dialog) {
        // Posted like the tap, with half a second for the dialog to close, for its modal loop to
        // end and for the chosen profile to be applied before the caller looks at the registry.
        m_machine->post(dialog, WM_COMMAND, TITLE_OK, 0);
        m_machine->runFor(500);
    }

    HWND item(HWND dialog, int id) { return testing_support::dialogItem(*m_machine, dialog, id); }

    bool exists(HWND window) { return testing_support::windowExists(*m_machine, window); }

    std::u16string windowText(HWND window) { return testing_support::windowText(*m_machine, window); }

    RECT screenRect(HWND window) { return testing_support::screenRect(*m_machine, window); }

    // A control's place in its dialog's client area.
    RECT placeInDialog(HWND dialog, HWND control) {
        // Both corners are converted separately, so width and height stay as they were while the
        // origin moves to the top left of the client area.
        RECT rect = screenRect(control);
        m_machine->execute([&] {
            POINT topLeft = {rect.left, rect.top};
            POINT bottomRight = {rect.right, rect.bottom};
            ScreenToClient(dialog, &topLeft);
            ScreenToClient(dialog, &bottomRight);
            rect = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
        });
        return rect;
    }

    // The program keeps a static control's style in its user data. As the tests read it, bit 0
    // stands for bold and bit 1 for blue: 3 is a heading, 1 a bold label in the ordinary colour, 0
    // plain text.
    LONG_PTR userData(HWND window) {
        LONG_PTR data = 0;
        m_machine->execute([&] { data = GetWindowLongPtr(window, GWL_USERDATA); });
        return data;
    }

    // Reads the weight from the font the control reports, so it checks what is drawn with and not
    // just the style bits that userData returns. Without a font the description stays zeroed and
    // the weight is 0.
    LONG fontWeight(HWND control) {
        HFONT font = reinterpret_cast<HFONT>(send(control, WM_GETFONT, 0, 0));
        LOGFONT description = {};
        m_machine->execute([&] { GetObject(font, sizeof(description), &description); });
        return description.lfWeight;
    }

    // Down and up go in at the same point with no time between them, which makes a tap and not a
    // drag or a hold. The 100 ms afterwards let the control handle both.
    void tapAt(int x, int y) {
        m_machine->stylus(platform::StylusAction::Down, x, y);
        m_machine->stylus(platform::StylusAction::Up, x, y);
        m_machine->runFor(100);
    }

    // The middle of a list row on the screen.
    POINT rowPoint(HWND list, int row) {
        RECT rect = {};
        // LVM_GETITEMRECT reads from rect.left which part of the row is wanted and then overwrites
        // it with the answer, so this has to be set before each call.
        rect.left = LVIR_LABEL;
        send(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), &rect);
        POINT middle = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        // The list answers in its own client coordinates, but the stylus works in those of the
        // screen.
        m_machine->execute([&] { ClientToScreen(list, &middle); });
        return middle;
    }

    void tapRow(HWND list, int row) {
        POINT point = rowPoint(list, row);
        tapAt(point.x, point.y);
    }

    // The list view keeps the number of a row's state image in bits 12 to 15 of its state. A state
    // of 0x2000 gives 2, the filled circle; 0x1000 gives 1, the empty one.
    int stateImage(HWND list, int row) {
        return static_cast<int>((send(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK) &
                                 LVIS_STATEIMAGEMASK) >>
                                12);
    }

    // The rows that show the filled circle.
    std::vector<int> chosenRows(HWND list) {
        // All rows are examined and returned, so comparing with a vector of one row also proves
        // that the circle of the row chosen before was emptied.
        std::vector<int> rows;
        int count = static_cast<int>(send(list, LVM_GETITEMCOUNT, 0, 0));
        for (int row = 0; row < count; ++row) {
            if (stateImage(list, row) == 2)
                rows.push_back(row);
        }
        return rows;
    }

    std::u16string rowText(HWND list, int row) {
        WCHAR text[256] = {};
        LVITEM item = {};
        // The size includes the terminating zero, so up to 255 characters come back, well above
        // the 79 that a profile name may have. The sub-item stays 0, which is the label.
        item.pszText = text;
        item.cchTextMax = 256;
        send(list, LVM_GETITEMTEXT, static_cast<WPARAM>(row), &item);
        return text;
    }

    std::vector<std::u16string> comboEntries(HWND combo) {
        std::vector<std::u16string> entries;
        int count = static_cast<int>(send(combo, CB_GETCOUNT, 0, 0));
        for (int index = 0; index < count; ++index) {
            // CB_GETLBTEXT takes no buffer size and copies the whole entry, so the buffer has to
            // hold the longest one; MAX_PATH is enough for a file name.
            WCHAR text[MAX_PATH] = {};
            send(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), text);
            entries.push_back(text);
        }
        return entries;
    }

    // Works as comboEntries does, with the list box's messages. The two results can be compared
    // index by index for RING_TONE_FILES and RING_TONE.
    std::vector<std::u16string> listBoxEntries(HWND listBox) {
        std::vector<std::u16string> entries;
        int count = static_cast<int>(send(listBox, LB_GETCOUNT, 0, 0));
        for (int index = 0; index < count; ++index) {
            WCHAR text[MAX_PATH] = {};
            send(listBox, LB_GETTEXT, static_cast<WPARAM>(index), text);
            entries.push_back(text);
        }
        return entries;
    }

    // The list's Edit button; the editor opens over the list and comes to the front.
    HWND openEditor(HWND list) {
        // Posted: the button's click runs the editor modally and answers only once it has closed.
        m_machine->post(item(list, EDIT_BUTTON), BM_CLICK, 0, 0);
        m_machine->runFor(300);
        HWND editor = m_machine->foregroundWindow();
        // Had the editor not opened, the list would still be in front. The second check looks for
        // a control that belongs to the editor, which also catches some other window having come
        // forward.
        EXPECT_NE(editor, list);
        EXPECT_NE(item(editor, RING_TONE_FILES), nullptr) << "the foreground window is not the editor";
        return editor;
    }

    std::optional<DWORD> number(HKEY root, const std::u16string& path, const std::u16string& name) {
        return testing_support::registryNumber(*m_machine, root, path, name);
    }

    std::optional<std::u16string> text(const std::u16string& path, const std::u16string& name) {
        return testing_support::registryText(*m_machine, HKEY_CURRENT_USER, path, name);
    }

    void setText(const std::u16string& path, const std::u16string& name, const std::u16string& value) {
        testing_support::setRegistryText(*m_machine, HKEY_CURRENT_USER, path, name, value);
    }

    // The registry holds an unsigned number, so the -1 that stands for no matching profile is
    // stored as 0xFFFFFFFF and becomes -1 again through the cast. An absent value stays distinct
    // from it as nullopt.
    std::optional<std::int32_t> phoneProfile() {
        std::optional<DWORD> stored = number(HKEY_CURRENT_USER, MAIN_KEY, u"phnProfile");
        if (!stored)
            return std::nullopt;
        return static_cast<std::int32_t>(*stored);
    }

    // The index becomes one digit, so it has to lie between 0 and 9: index 2 reads from the subkey
    // P2.
    std::optional<DWORD> profileNumber(int index, const std::u16string& name) {
        return number(HKEY_CURRENT_USER,
                      MAIN_KEY + u"\\P" + std::u16string(1, static_cast<char16_t>(u'0' + index)), name);
    }

    std::optional<std::u16string> profileText(int index, const std::u16string& name) {
        return text(MAIN_KEY + u"\\P" + std::u16string(1, static_cast<char16_t>(u'0' + index)), name);
    }

    // Pass the count from events().added(), taken before the action, as from; earlier events are
    // then left out.
    std::vector<std::string> events(const std::string& start, std::size_t from) {
        return testing_support::eventsStartingWith(*m_machine, start, from);
    }

    // Members are destroyed in reverse order, so the machine goes before the folder that holds its
    // image. Keep the folder declared first.
    testing_support::TemporaryFolder m_folder;
    std::filesystem::path m_image;
    std::unique_ptr<platform::Machine> m_machine;
    HWND m_mainWindow = nullptr;
};

TEST_F(PhoneDialogs, TheListFillsTheScreenWithEveryProfileAndABlueBoldHeading) {
    HWND dialog = openList();
    ASSERT_NE(dialog, nullptr);
    RECT place = screenRect(dialog);
    EXPECT_EQ(place.left, 0);
    EXPECT_EQ(place.top, 26);
    EXPECT_EQ(place.right, 240);

    HWND list = item(dialog, LIST);
    ASSERT_NE(list, nullptr);
    // The order matters: a row's position is also the profile's index, which the loop checks
    // through each item's lParam and which the registry uses for the subkeys.
    const char16_t* names[] = {u"Normal", u"Silent",        u"Outdoor",       u"Meeting",
                               u"Loud",   u"User Define 1", u"User Define 2", u"User Define 3"};
    ASSERT_EQ(send(list, LVM_GETITEMCOUNT, 0, 0), 8);
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(rowText(list, row), names[row]) << "row " << row;
        LVITEM data = {};
        data.mask = LVIF_PARAM;
        data.iItem = row;
        send(list, LVM_GETITEM, 0, &data);
        EXPECT_EQ(data.lParam, row);
        EXPECT_EQ(stateImage(list, row), 1) << "a fresh handset matches no profile, so no row is chosen";
    }

    EXPECT_EQ(userData(item(dialog, LIST_TITLE)) & 3, 3) << "a heading: bold and blue";
    EXPECT_EQ(userData(item(dialog, HINT)) & 3, 0);
    EXPECT_EQ(fontWeight(item(dialog, LIST_TITLE)), FW_BOLD);
    EXPECT_LT(fontWeight(item(dialog, HINT)), FW_BOLD);

    // The line under the title, 20 pixels below the top of the client area.
    platform::ScreenImage screen = m_machine->screenImage();
    RECT listPlace = screenRect(list);
    // With the dialog's top at 26 this is screen row 46. The check that it lies above the list
    // makes sure that the pixel read belongs to the dialog's own drawing.
    int lineY = place.top + 20;
    ASSERT_LT(lineY, listPlace.top);
    // Pixels are stored row by row, so the one at x 120, the middle of a screen 240 wide, is at 46
    // * 240 + 120 = 11160. The mask drops the top byte, which is not part of the colour.
    EXPECT_EQ(screen.pixels[static_cast<std::size_t>(lineY) * screen.width + 120] & 0xFFFFFF, 0x000000u);

    // Some of the heading's pixels are the pure blue of headings.
    RECT title = screenRect(item(dialog, LIST_TITLE));
    // Glyph edges may be blended with the background, so one pixel of exactly 0x0000FF is enough,
    // and the search stops there. Blue is the low byte in the screen image, unlike in a COLORREF.
    bool blue = false;
    for (int y = title.top; y < title.bottom && !blue; ++y) {
        for (int x = title.left; x < title.right && !blue; ++x)
            blue = (screen.pixels[static_cast<std::size_t>(y) * screen.width + static_cast<std::size_t>(x)] &
                    0xFFFFFF) == 0x0000FF;
    }
    EXPECT_TRUE(blue);
}

TEST_F(PhoneDialogs, ChoosingSilentStoresItAppliesItAndTheHandsetKeepsMatchingUntilTheRingToneChanges) {
    HWND dialog = openList();
    HWND list = item(dialog, LIST);
    // Going from row 1 to 3 and back shows that the rows behave like radio buttons: each tap fills
    // one circle and empties the one before. Nothing is stored until ok.
    tapRow(list, 1);
    EXPECT_EQ(chosenRows(list), std::vector<int>{1});
    EXPECT_EQ(send(list, LVM_GETSELECTIONMARK, 0, 0), 1);
    tapRow(list, 3);
    EXPECT_EQ(chosenRows(list), std::vector<int>{3});
    tapRow(list, 1);
    EXPECT_EQ(chosenRows(list), std::vector<int>{1});

    ok(dialog);
    EXPECT_FALSE(exists(dialog));
    EXPECT_EQ(phoneProfile(), 1);
    // Silent goes through the taskbar's volume popup, which turns the ringer off.
    EXPECT_EQ(text(RING_TONE_KEY, u"Sound"), u"*none*");

    m_machine->runFor(TWO_CYCLES_MS);
    EXPECT_EQ(phoneProfile(), 1);

    // The periodic check compares the handset's ring tone with the current profile's. Once they
    // differ the handset no longer matches, and phnProfile falls to -1 at a later status cycle,
    // hence the wait.
    setText(RING_TONE_KEY, u"Sound", u"Ring-Bells.wav");
    m_machine->runFor(TWO_CYCLES_MS);
    EXPECT_EQ(phoneProfile(), -1);
}

TEST_F(PhoneDialogs, ChoosingTheCurrentProfileAgainAppliesNothing) {
    HWND dialog = openList();
    tapRow(item(dialog, LIST), 4);
    ok(dialog);
    ASSERT_EQ(phoneProfile(), 4);
    // Makes sure that Loud really was applied and wrote this value, since otherwise the marker
    // below would survive for the wrong reason.
    ASSERT_EQ(number(HKEY_CURRENT_USER, u"ControlPanel\\Volume", u"Volume"), 0xFFFFFFFFu);
    // A value the check does not look at, which a new application of Loud would write again.
    m_machine->execute([] {
        HKEY key = nullptr;
        RegOpenKeyEx(HKEY_CURRENT_USER, u"ControlPanel\\Volume", 0, KEY_ALL_ACCESS, &key);
        // Applied volumes repeat one 16-bit level in both halves, as 0xFFFFFFFF does for Loud. The
        // marker has an empty upper half and a filled lower one, so no applied level can be
        // mistaken for it.
        DWORD marker = 0x1234;
        RegSetValueEx(key, u"Volume", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&marker), sizeof(marker));
        RegCloseKey(key);
    });

    dialog = openList();
    HWND list = item(dialog, LIST);
    EXPECT_EQ(chosenRows(list), std::vector<int>{4});
    // Opening the list marks and selects the current profile's row besides filling its circle, so
    // Edit and ok work on that profile even without a tap.
    EXPECT_EQ(send(list, LVM_GETSELECTIONMARK, 0, 0), 4);
    EXPECT_EQ(send(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 4);
    tapRow(list, 4);
    ok(dialog);
    EXPECT_EQ(phoneProfile(), 4);
    EXPECT_EQ(number(HKEY_CURRENT_USER, u"ControlPanel\\Volume", u"Volume"), 0x1234u)
        << "nothing was applied";
}

// The status cycles go on while the dialogs are open; they must go on checking the handset against
// the current profile, not against whichever profile a dialog loaded last.
TEST_F(PhoneDialogs, AnOpenListOrEditorLeavesTheCurrentProfileMatching) {
    HWND dialog = openList();
    tapRow(item(dialog, LIST), 1);
    ok(dialog);
    ASSERT_EQ(phoneProfile(), 1);

    dialog = openList();
    m_machine->runFor(TWO_CYCLES_MS);
    EXPECT_EQ(phoneProfile(), 1) << "the list open";
    HWND list = item(dialog, LIST);
    // A tap moves the mark in the list but leaves phnProfile alone, so Silent remains current
    // while the editor shows Loud. The cycles that follow must still compare the handset with
    // Silent.
    tapRow(list, 4);
    HWND editor = openEditor(dialog);
    m_machine->runFor(TWO_CYCLES_MS);
    EXPECT_EQ(phoneProfile(), 1) << "the editor open on another profile";
    ok(editor);
    // Marks Silent again before closing; with row 4 still marked, ok would make Loud the current
    // profile.
    tapRow(list, 1);
    ok(dialog);
    EXPECT_EQ(phoneProfile(), 1);
}

TEST_F(PhoneDialogs, OnlyTheTitleBarFormOfOkClosesTheList) {
    HWND dialog = openList();
    // BN_CLICKED is 0, so an ordinary click on a button numbered IDOK arrives with wParam 1,
    // without the high word of TITLE_OK. The list has to stay open on it. Sending instead of
    // posting means that the dialog has already answered when the wait begins.
    send(dialog, WM_COMMAND, IDOK, 0);
    m_machine->runFor(200);
    EXPECT_TRUE(exists(dialog));
    send(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    m_machine->runFor(200);
    EXPECT_TRUE(exists(dialog));
    ok(dialog);
    EXPECT_FALSE(exists(dialog));
}

TEST_F(PhoneDialogs, EditingOutdoorAndChoosingItPutsItsVolumesRingToneAndScriptIntoEffect) {
    HWND dialog = openList();
    HWND list = item(dialog, LIST);
    tapRow(list, 2);
    HWND editor = openEditor(dialog);
    EXPECT_EQ(windowText(item(editor, EDITOR_TITLE)), u"Outdoor Profile");
    // Outdoor's values before the edit. Each of the volumes, the ring type and the ring tone is
    // changed below, so a value that was not saved would show up as the old one.
    EXPECT_EQ(send(item(editor, SYSTEM_VOLUME), TBM_GETPOS, 0, 0), 10);
    EXPECT_EQ(send(item(editor, RINGER_VOLUME), TBM_GETPOS, 0, 0), 5);
    EXPECT_EQ(send(item(editor, RING_TYPE), CB_GETCURSEL, 0, 0), 4);
    EXPECT_EQ(send(item(editor, VIBRATE_ONLY), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(userData(item(editor, SYSTEM_VOLUME_LABEL)) & 3, 1);
    EXPECT_EQ(userData(item(editor, RINGER_VOLUME_LABEL)) & 3, 1);
    EXPECT_EQ(userData(item(editor, EDITOR_TITLE)) & 3, 3);
    EXPECT_EQ(fontWeight(item(editor, SYSTEM_VOLUME_LABEL)), FW_BOLD);

    // Volumes 7 and 2, increasing ring, the user's own ring tone.
    std::vector<std::u16string> files = listBoxEntries(item(editor, RING_TONE_FILES));
    // The search goes through the whole file names, as the combo box shows just "my" for this one.
    // The index found is valid for both controls.
    int mine = -1;
    for (std::size_t index = 0; index < files.size(); ++index) {
        if (files[index] == u"my.ring.wav")
            mine = static_cast<int>(index);
    }
    ASSERT_GE(mine, 0);
    // These messages move the controls without notifying the dialog, unlike a user's hand. The new
    // values can therefore reach the registry only if the editor reads its controls when it
    // closes.
    send(item(editor, SYSTEM_VOLUME), TBM_SETPOS, TRUE, 7);
    send(item(editor, RINGER_VOLUME), TBM_SETPOS, TRUE, 2);
    send(item(editor, RING_TYPE), CB_SETCURSEL, 1, 0);
    send(item(editor, RING_TONE), CB_SETCURSEL, static_cast<WPARAM>(mine), 0);
    // The editor closes on command 1 in any form.
    send(editor, WM_COMMAND, IDOK, 0);
    m_machine->runFor(200);
    EXPECT_FALSE(exists(editor));
    EXPECT_TRUE(exists(dialog));
    // The profile is stored as soon as the editor closes, while the list is still open. Its effect
    // on the handset comes later, with the list's own ok.
    EXPECT_EQ(profileNumber(2, u"SYSVOL"), 7u);
    EXPECT_EQ(profileNumber(2, u"PHNVOL"), 2u);
    EXPECT_EQ(profileNumber(2, u"RINGTYPE"), 1u);
    EXPECT_EQ(profileNumber(2, u"VIBRATE"), 0u);
    EXPECT_EQ(profileText(2, u"Sound"), u"my.ring.wav");
    EXPECT_EQ(profileText(2, u"Name"), u"Outdoor");

    ok(dialog);
    EXPECT_EQ(phoneProfile(), 2);
    // Repeats a 16-bit level in both halves of the number, one for each channel. System volume 7
    // of 10 gives 65535 * 7 / 10 = 45874, cut to a whole number, and so 0xB332B332. Ringer volume
    // 2 of 5 gives 65535 * 2 / 5 = 26214, and so 0x66666666.
    const DWORD both = 0x10001;
    EXPECT_EQ(number(HKEY_CURRENT_USER, u"ControlPanel\\Volume", u"Volume"), 45874u * both);
    EXPECT_EQ(number(HKEY_CURRENT_USER, u"ControlPanel\\Volume", u"Ringer"), 26214u * both);
    // Here the ringer volume is stored as the editor's own step, 2, not scaled to 16 bits as in
    // Ringer above.
    EXPECT_EQ(number(HKEY_CURRENT_USER, u"ControlPanel\\SoundCategories\\Ring", u"InitVol"), 2u);
    EXPECT_EQ(text(RING_TONE_KEY, u"Sound"), u"my.ring.wav");
    // The script follows from the ring type: type 1 gives this one, while the unedited Outdoor
    // with type 4 gives av0pw3r and type 0 gives apw3r.
    EXPECT_EQ(text(RING_TONE_KEY, u"Script"), u"c50apw3c150r");

    m_machine->runFor(TWO_CYCLES_MS);
    EXPECT_EQ(phoneProfile(), 2) << "the handset matches the profile just applied";
}

// Choosing the current profile again normally applies nothing. An edit in between has to lift
// that, or the handset would go on with the old settings although the profile in the registry had
// changed.
TEST_F(PhoneDialogs, EditingTheCurrentProfileAppliesItAgainOnOk) {
    HWND dialog = openList();
    tapRow(item(dialog, LIST), 2);
    ok(dialog);
    ASSERT_EQ(phoneProfile(), 2);
    EXPECT_EQ(number(HKEY_CURRENT_USER, u"ControlPanel\\Volume", u"Volume"), 0xFFFFFFFFu);
    EXPECT_EQ(text(RING_TONE_KEY, u"Script"), u"av0pw3r");

    dialog = openList();
    // No row is tapped first: the reopened list has already marked row 2, the current profile, and
    // the editor opens on it.
    HWND editor = openEditor(dialog);
    send(item(editor, RING_TYPE), CB_SETCURSEL, 0, 0);
    ok(editor);
    ok(dialog);
    EXPECT_FALSE(exists(dialog));
    EXPECT_EQ(phoneProfile(), 2);
    EXPECT_EQ(text(RING_TONE_KEY, u"Script"), u"apw3r") << "the changed profile was put into effect";
}

TEST_F(PhoneDialogs, AnEditorClosedUntouchedWritesTheProfileButChangesNothing) {
    // Loud becomes current; an untouched edit of Meeting leaves the choice and the handset alone.
    HWND dialog = openList();
    HWND list = item(dialog, LIST);
    tapRow(list, 4);
    ok(dialog);
    ASSERT_EQ(phoneProfile(), 4);
    // Meeting's subkey loses a value, which the editor's save writes back.
    m_machine->execute([] {
        HKEY key = nullptr;
        RegOpenKeyEx(HKEY_CURRENT_USER, u"Software\\Norv\\NorvPlus\\P3", 0, KEY_ALL_ACCESS, &key);
        // With the value gone, its return as 0 further down proves that closing the editor writes
        // the profile even if no control was touched.
        RegDeleteValue(key, u"SYSVOL");
        RegCloseKey(key);
    });

    dialog = openList();
    // The reopened dialog is a new window with new controls, so the handle from the first one
    // can't be used again.
    list = item(dialog, LIST);
    tapRow(list, 3);
    HWND editor = openEditor(dialog);
    EXPECT_EQ(send(item(editor, VIBRATE_ONLY), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(send(item(editor, RING_TONE), CB_GETCURSEL, 0, 0), CB_ERR)
        << "the default ring tone's file is not on the handset";
    ok(editor);
    EXPECT_EQ(profileNumber(3, u"SYSVOL"), 0u);
    // No entry was selected in the combo box, and the save kept the stored name instead of
    // replacing it with an empty one.
    EXPECT_EQ(profileText(3, u"Sound"), u"Windows Default .wav");
    // Back on Loud before closing: nothing changes.
    tapRow(list, 4);
    ok(dialog);
    EXPECT_EQ(phoneProfile(), 4);
}

TEST_F(PhoneDialogs, TheEditorListsRingTonesByNameAndPlaysTheOneInWindowsFirst) {
    HWND dialog = openList();
    tapRow(item(dialog, LIST), 0);
    HWND editor = openEditor(dialog);
    std::vector<std::u16string> shown = comboEntries(item(editor, RING_TONE));
    std::vector<std::u16string> files = listBoxEntries(item(editor, RING_TONE_FILES));
    ASSERT_EQ(shown.size(), files.size());
    int mine = -1;
    std::vector<int> classic;
    for (std::size_t index = 0; index < files.size(); ++index) {
        // The shown name ends at the first dot, not at the extension: "my.ring.wav" becomes "my".
        // A name without a dot would stay whole, as find then returns npos.
        std::u16string cut = files[index].substr(0, files[index].find(u'.'));
        EXPECT_EQ(shown[index], cut);
        if (files[index] == u"my.ring.wav")
            mine = static_cast<int>(index);
        if (files[index] == u"Ring-Classic.wav")
            classic.push_back(static_cast<int>(index));
    }
    ASSERT_GE(mine, 0);
    EXPECT_EQ(shown[static_cast<std::size_t>(mine)], u"my");
    // The platform's sounds come before the user's: the copy in \Windows is listed first.
    ASSERT_EQ(classic.size(), 2u);
    // The first copy of Ring-Classic.wav stands before the user's my.ring.wav, which places it
    // among the platform's sounds; the second comes later in the list.
    EXPECT_LT(classic[0], mine);
    EXPECT_GT(classic[1], classic[0]);

    HWND play = item(editor, RING_TONE_PLAY);
    std::size_t mark = m_machine->events().added();
    // Selects the second copy on purpose. The path expected below is still the one in \Windows, so
    // the play button looks the name up afresh, there first, and does not remember which folder
    // the entry came from. my.ring.wav is then found in \Windows\Rings.
    send(item(editor, RING_TONE), CB_SETCURSEL, static_cast<WPARAM>(classic[1]), 0);
    send(play, BM_CLICK, 0, 0);
    m_machine->runFor(2000);
    send(item(editor, RING_TONE), CB_SETCURSEL, static_cast<WPARAM>(mine), 0);
    send(play, BM_CLICK, 0, 0);
    m_machine->runFor(1000);
    std::vector<std::string> played = events("play \"", mark);
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0], "play \"\\Windows\\Ring-Classic.wav\"");
    EXPECT_EQ(played[1], "play \"\\Windows\\Rings\\my.ring.wav\"");

    // Nothing chosen: the button does nothing.
    mark = m_machine->events().added();
    // An index of -1 clears the combo box's selection.
    send(item(editor, RING_TONE), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    send(play, BM_CLICK, 0, 0);
    m_machine->runFor(500);
    EXPECT_TRUE(events("play \"", mark).empty());

    // The file chosen last is stored with its whole name.
    send(item(editor, RING_TONE), CB_SETCURSEL, static_cast<WPARAM>(mine), 0);
    ok(editor);
    EXPECT_EQ(profileText(0, u"Sound"), u"my.ring.wav");
    ok(dialog);
}

TEST_F(PhoneDialogs, AStoredRingToneSelectsTheFirstFileThatBeginsWithIt) {
    // What is stored afterwards: a choice that differs only in case keeps the stored name, no
    // choice keeps it as well.
    struct Case {
        std::u16string stored;
        // The whole name expected from RING_TONE_FILES at the combo box's selection; empty when
        // nothing is selected.
        std::u16string selected;
        std::u16string storedAfterwards;
    };
    // The search ignores case and accepts a beginning: "Ring-Bells" fits both the .wav and the
    // .mid, and the .wav is listed first. As the file found differs from the stored text by more
    // than case, its full name is saved. "ring-bells.mid" finds Ring-Bells.mid, but the stored
    // spelling stays. "Gone.wav" finds nothing and is kept.
    const Case cases[] = {
        {u"ring-bells.mid", u"Ring-Bells.mid", u"ring-bells.mid"},
        {u"Ring-Bells", u"Ring-Bells.wav", u"Ring-Bells.wav"},
        {u"MY.RING.WAV", u"my.ring.wav", u"MY.RING.WAV"},
        {u"", u"", u""},
        {u"Gone.wav", u"", u"Gone.wav"},
    };
    for (const Case& each : cases) {
        // Written before the list opens, so that the profile is loaded with this ring tone. Each
        // round closes both dialogs again, because the next openList needs the main window out of
        // its modal loop.
        setText(MAIN_KEY + u"\\P5", u"Sound", each.stored);
        HWND dialog = openList();
        tapRow(item(dialog, LIST), 5);
        HWND editor = openEditor(dialog);
        LRESULT selected = send(item(editor, RING_TONE), CB_GETCURSEL, 0, 0);
        std::u16string name;
        // Without a selection there is no entry to ask for, and name stays empty, which is what
        // the table expects in that case.
        if (selected != CB_ERR) {
            WCHAR text[MAX_PATH] = {};
            send(item(editor, RING_TONE_FILES), LB_GETTEXT, static_cast<WPARAM>(selected), text);
            name = text;
        }
        EXPECT_EQ(name, each.selected) << std::string(each.stored.begin(), each.stored.end());
        ok(editor);
        EXPECT_EQ(profileText(5, u"Sound"), each.storedAfterwards);
        ok(dialog);
    }
}

TEST_F(PhoneDialogs, RenamingInPlaceStoresOnlyRealChangesAndAtMostSeventyNineCharacters) {
    HWND dialog = openList();
    HWND list = item(dialog, LIST);
    POINT normal = rowPoint(list, 0);
    // The tap marks row 0 and gives the list the focus, which a list view needs before it can
    // begin to edit a label.
    tapAt(normal.x, normal.y);

    // Goes through the list view's own edit control, as a user would. Typed text goes to the
    // window with the focus, so the edit control is given it first, and selecting everything makes
    // the new name replace the old one. Return ends the edit. The ASSERT leaves just this lambda,
    // not the test.
    auto rename = [&](const std::u16string& name) {
        send(list, LVM_EDITLABEL, 0, 0);
        m_machine->runFor(100);
        HWND editor = reinterpret_cast<HWND>(send(list, LVM_GETEDITCONTROL, 0, 0));
        ASSERT_NE(editor, nullptr);
        m_machine->execute([&] { SetFocus(editor); });
        send(editor, EM_SETSEL, 0, -1);
        m_machine->typeText(name);
        m_machine->key(VK_RETURN);
        m_machine->runFor(100);
    };

    // Differs from the old name in case alone, which counts as no change: both the registry and
    // the row keep "Normal".
    rename(u"NORMAL");
    EXPECT_EQ(profileText(0, u"Name"), u"Normal");
    EXPECT_EQ(rowText(list, 0), u"Normal");

    rename(u"Quiet");
    EXPECT_EQ(profileText(0, u"Name"), u"Quiet");
    EXPECT_EQ(rowText(list, 0), u"Quiet");

    // 100 characters are typed and 79 arrive, in the registry and in the row alike, so the two
    // can't drift apart.
    std::u16string longName(100, u'x');
    rename(longName);
    EXPECT_EQ(profileText(0, u"Name"), std::u16string(79, u'x'));
    EXPECT_EQ(rowText(list, 0), std::u16string(79, u'x'));
    // The Return that ended the edits must not have closed the list as well.
    EXPECT_TRUE(exists(dialog));
    ok(dialog);
}

TEST_F(PhoneDialogs, ADoubleTapEditsTheLabelOfTheMarkedRow) {
    HWND dialog = openList();
    HWND list = item(dialog, LIST);
    POINT silent = rowPoint(list, 1);
    tapAt(silent.x, silent.y);
    // Sets the first tap, which just marks the row, apart from the pair that follows. Without the
    // pause it could count as the first half of the double tap.
    m_machine->runFor(1000);
    m_machine->stylus(platform::StylusAction::Down, silent.x, silent.y);
    m_machine->stylus(platform::StylusAction::Up, silent.x, silent.y);
    m_machine->runFor(100);
    // The second tap comes 100 ms after the first at the same point, close enough in time and
    // place to make a double tap.
    m_machine->stylus(platform::StylusAction::Down, silent.x, silent.y);
    m_machine->stylus(platform::StylusAction::Up, silent.x, silent.y);
    m_machine->runFor(100);
    HWND editor = reinterpret_cast<HWND>(send(list, LVM_GETEDITCONTROL, 0, 0));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(windowText(editor), u"Silent");
    // Escape drops the edit, so the name stays. The list must remain open after it, as ok is still
    // sent to it.
    m_machine->key(VK_ESCAPE);
    m_machine->runFor(100);
    EXPECT_EQ(profileText(1, u"Name"), u"Silent");
    ok(dialog);
}

// Screen turned and back: the list follows the screen's width.
TEST_F(PhoneDialogs, TheListFollowsTheScreenWhenItTurns) {
    HWND dialog = openList();
    HWND list = item(dialog, LIST);
    // The screen's size after a turn to the given angle; the expected places below are computed
    // from it.
    struct Expected {
        int degrees;
        int width;
        int height;
    };
    // Turning back is checked too, so that the layout has to follow the screen from wide to narrow
    // as well as from narrow to wide.
    const Expected turns[] = {{90, 320, 240}, {0, 240, 320}};
    for (const Expected& turn : turns) {
        ASSERT_TRUE(m_machine->rotate(turn.degrees).ok());
        m_machine->runFor(300);
        RECT place = screenRect(dialog);
        EXPECT_EQ(place.right - place.left, turn.width) << turn.degrees;
        EXPECT_EQ(place.bottom - place.top, turn.height - 50) << turn.degrees;
        RECT listPlace = placeInDialog(dialog, list);
        EXPECT_EQ(listPlace.left, 8);
        EXPECT_EQ(listPlace.top, 50);
        // At 90 degrees the dialog is 320 by 190. The list is then 304 by 107 and ends at 157, and
        // the Edit button stands from 165 to 185, below the list and inside the dialog.
        EXPECT_EQ(listPlace.right - listPlace.left, turn.width - 16) << turn.degrees;
        EXPECT_EQ(listPlace.bottom - listPlace.top, turn.height - 133) << turn.degrees;
        RECT edit = placeInDialog(dialog, item(dialog, EDIT_BUTTON));
        EXPECT_EQ(edit.left, turn.width - 70);
        EXPECT_EQ(edit.top, turn.height - 75);
        EXPECT_EQ(edit.right - edit.left, 60);
        EXPECT_EQ(edit.bottom - edit.top, 20);
        RECT hint = placeInDialog(dialog, item(dialog, HINT));
        EXPECT_EQ(hint.right - hint.left, turn.width - 20);
        // The column is 24 pixels narrower than the list: 280 against 304 when turned, 200 against
        // 224 upright.
        EXPECT_EQ(send(list, LVM_GETCOLUMNWIDTH, 0, 0), turn.width - 40);
    }
    ok(dialog);
}

TEST_F(PhoneDialogs, TheEditorResizesOnEverySettingsChange) {
    HWND dialog = openList();
    tapRow(item(dialog, LIST), 6);
    HWND editor = openEditor(dialog);
    RECT before = screenRect(editor);
    // The screen turns while the editor lies over the list, so both dialogs are open and have to
    // cope with it.
    ASSERT_TRUE(m_machine->rotate(90).ok());
    m_machine->runFor(300);
    RECT turned = screenRect(editor);
    EXPECT_EQ(turned.left, before.left);
    EXPECT_EQ(turned.top, before.top);
    EXPECT_EQ(turned.right - turned.left, 320);
    // The turned screen is 240 high and the editor takes 50 less, the same height as the list
    // dialog gets in the test above. Its top left corner stays in place.
    EXPECT_EQ(turned.bottom - turned.top, 190);
    ASSERT_TRUE(m_machine->rotate(0).ok());
    m_machine->runFor(300);
    ok(editor);
    ok(dialog);
}

} // namespace
