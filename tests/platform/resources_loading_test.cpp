// The loading calls on a booted handset: icons at the size asked for, bitmaps, menus, the origin
// recorded with each icon, and icons extracted from module files and built-in programs.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "resources/icon_origin.h"
#include "resources/module_file.h"
#include "support/booted_machine.h"

// Runs the loading calls inside a program on a booted test machine and checks what they return. A
// test hands a lambda to the fixture, which launches a small built-in program that calls it and
// then ends; the lambda pushes strings into a vector that the test compares afterwards, in the
// order they were added. The lambda reaches the program through a global, so it must be set before
// the launch and only one can be in use at a time. The last test needs no machine and feeds
// damaged module files straight to the parser.
extern "C" const unsigned char ArtResources[];
extern "C" const unsigned long ArtResources_size;

using testing_support::BootedMachine;

namespace {

// The program is registered as a plain function, which cannot carry captured variables, so the
// code to run is passed through this global.
std::function<void()> g_body;

// Returning from here ends the program, which the fixture checks for after running the machine.
int artProgram(HINSTANCE, LPCWSTR) {
    g_body();
    return 0;
}

std::span<const std::uint8_t> artBlob() {
    return {ArtResources, ArtResources_size};
}

// An icon's picture as text: a letter per pixel by colour, '.' where the mask lets the background
// through, rows separated by '/'.
std::string iconText(HICON icon) {
    ICONINFO info{};
    // A handle that is null or already destroyed gives a readable text, so the comparison fails
    // with a clear message.
    if (!GetIconInfo(icon, &info)) {
        return "no icon";
    }
    BITMAP size{};
    GetObject(info.hbmColor, sizeof size, &size);
    // Colour and mask need a device context each because the loop reads the same pixel from both.
    HDC colour = CreateCompatibleDC(nullptr);
    HDC mask = CreateCompatibleDC(nullptr);
    HGDIOBJ oldColour = SelectObject(colour, info.hbmColor);
    HGDIOBJ oldMask = SelectObject(mask, info.hbmMask);
    std::string out;
    for (int y = 0; y < size.bmHeight; ++y) {
        for (int x = 0; x < size.bmWidth; ++x) {
            // White in the mask means transparent. It is tested before the colour, which has no
            // meaning at such a pixel.
            if (GetPixel(mask, x, y) == RGB(255, 255, 255)) {
                out += '.';
                continue;
            }
            switch (GetPixel(colour, x, y)) {
            case RGB(0x10, 0x20, 0x30):
                out += 'a';
                break;
            case RGB(0x40, 0x50, 0x60):
                out += 'b';
                break;
            case RGB(0x70, 0x80, 0x90):
                out += 'c';
                break;
            case RGB(255, 0, 0):
                out += 'r';
                break;
            case RGB(0, 255, 0):
                out += 'g';
                break;
            case RGB(0, 0, 255):
                out += 'B';
                break;
            default:
                out += '?';
            }
        }
        out += '/';
    }
    // The old objects go back first because a bitmap still selected into a device context cannot
    // be deleted. GetIconInfo creates both bitmaps for the caller, so they must be freed here or
    // every call would leak two.
    SelectObject(colour, oldColour);
    SelectObject(mask, oldMask);
    DeleteDC(colour);
    DeleteDC(mask);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return out;
}

// Answers 0 when there is no icon and -1 when the picture is not square, so neither can pass for a
// real size in the compared text.
int iconWidth(HICON icon) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) {
        return 0;
    }
    BITMAP size{};
    GetObject(info.hbmColor, sizeof size, &size);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return size.bmWidth == size.bmHeight ? size.bmWidth : -1;
}

// The first and last pixel of an icon, enough to tell its colour and its transparent corner.
std::string corners(HICON icon) {
    std::string text = iconText(icon);
    // The text ends with '/', so the last pixel is the second character from the end. A 16 x 16
    // red icon with a clear corner gives ".r", while a bad handle gives "no", from "no icon".
    return text.size() < 2 ? text : std::string{text.front(), text[text.size() - 2]};
}

std::string originText(HICON icon) {
    auto origin = platform::resources::iconOrigin(icon);
    if (!origin) {
        // Distinct from a recorded origin, which prints as a path and an id. An icon loaded by
        // name has the id 0.
        return "none";
    }
    return std::string(origin->moduleDevicePath.begin(), origin->moduleDevicePath.end()) + " " +
           std::to_string(origin->resourceId);
}

// Prints a live menu much as the resource tests print a parsed one, calling itself for submenus.
// Items are addressed by position because separators and popups have no command id of their own to
// look up.
std::string menuText(HMENU menu) {
    std::string out;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        // Cleared for each item, so one without text prints as empty. Text is limited to 31
        // characters and the closing zero.
        WCHAR text[32] = {};
        GetMenuString(menu, static_cast<UINT>(i), text, 32, MF_BYPOSITION);
        out += "[";
        for (WCHAR* c = text; *c; ++c) {
            out += static_cast<char>(*c);
        }
        // GetMenuItemID answers an unsigned -1 for a popup; the cast makes it print as -1 and not
        // as 4294967295.
        out += " " + std::to_string(static_cast<int>(GetMenuItemID(menu, i))) + " " +
               std::to_string(GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & 0xFF);
        // A popup without items still has a menu handle, so it prints a space and nothing after
        // it: "[Empty -1 16 ]".
        if (HMENU sub = GetSubMenu(menu, i)) {
            out += " " + menuText(sub);
        }
        out += "]";
    }
    return out;
}

// The machine is a member and the test framework makes a new fixture object for each test, so
// programs registered and files copied in one test belong to that test's own machine.
class ResourcesLoading : public ::testing::Test {
  protected:
    void SetUp() override {
        machine->registerBuiltin(u"\\Windows\\arttest.exe", artProgram, artBlob());
        // The files are written into the folder behind the machine's image, and the tests then
        // open them under \Windows.
        std::filesystem::path windows = machine.image() / platform::kImageFilesFolder / "Windows";
        std::filesystem::copy_file(std::filesystem::path(TEST_MODULE_DIR) / "icons.dll",
                                   windows / "icons.dll", std::filesystem::copy_options::overwrite_existing);
        // Begins like an ELF file and then turns into text, so a check of the first bytes alone
        // would accept it. The literal is split because "\x7FE" would be read as one longer
        // escape. The stream is a temporary, so the file is written and closed when the statement
        // ends.
        std::ofstream(windows / "junk.dll") << "\x7F"
                                               "ELF\x02\x01 not really a module";
    }

    // Runs body in a program whose resources are those of art.rc, and waits for it to end.
    void run(std::function<void()> body) {
        // Set before the launch, as the program calls it once the machine runs.
        g_body = std::move(body);
        auto pid = machine->launch(u"arttest", u"");
        ASSERT_TRUE(pid.ok());
        machine->runFor(1000);
        // The lambdas refer to variables of the test, so the program has to be finished before the
        // test goes on. A failed check here leaves only this function; the test itself continues
        // and compares whatever was gathered.
        ASSERT_EQ(machine->processes().size(), 0u) << "the program did not end";
    }

    BootedMachine machine;
};

TEST_F(ResourcesLoading, IconsAreLoadedAtTheSizeAskedForAndRecordTheirOrigin) {
    std::vector<std::string> seen;
    run([&] {
        // A null module stands for the calling program, as the recorded origin,
        // \Windows\arttest.exe, confirms.
        HICON small = LoadIcon(nullptr, MAKEINTRESOURCE(3));
        seen.push_back(iconText(small));
        seen.push_back(originText(small));
        // 24 lies midway between 16 and 32 and takes the larger, blue image. A plain 0 takes the
        // first image at its own 16, unlike 0 with LR_DEFAULTSIZE below, which gives 32.
        for (int side : {16, 32, 24, 0}) {
            auto icon = static_cast<HICON>(LoadImage(GetModuleHandle(nullptr), MAKEINTRESOURCE(7), IMAGE_ICON,
                                                     side, side, LR_DEFAULTCOLOR));
            seen.push_back(std::to_string(iconWidth(icon)) + " " + corners(icon));
            DestroyIcon(icon);
            // The destroyed handle serves just as a key for the lookup and is not drawn or read.
            seen.push_back(originText(icon)); // forgotten with the icon
        }
        auto defaultSize =
            static_cast<HICON>(LoadImage(nullptr, MAKEINTRESOURCE(7), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
        seen.push_back(std::to_string(iconWidth(defaultSize)));
        seen.push_back(originText(LoadIcon(nullptr, u"NamedIcon")));
        // Cleared first, so the 1814 seen afterwards, the code for a resource name that was not
        // found, must come from the failed LoadIcon.
        SetLastError(0);
        seen.push_back(LoadIcon(nullptr, MAKEINTRESOURCE(99)) ? "found" : "absent");
        seen.push_back(std::to_string(GetLastError()));
        // 7 is none of the image types, which are 0 for bitmaps, 1 for icons and 2 for cursors.
        seen.push_back(LoadImage(nullptr, MAKEINTRESOURCE(7), 7, 16, 16, 0) ? "found" : "bad type");
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"a..b/.cc./bbba/", "\\Windows\\arttest.exe 3", "16 .r", "none",
                                              "32 .B", "none", "24 .B", "none", "16 .r", "none", "32",
                                              "\\Windows\\arttest.exe 0", "absent", "1814", "bad type"}));
}

TEST_F(ResourcesLoading, BitmapsAndMenusAreBuiltFromTheirResources) {
    std::vector<std::string> seen;
    run([&] {
        HBITMAP bitmap = LoadBitmap(nullptr, MAKEINTRESOURCE(123));
        BITMAP info{};
        GetObject(bitmap, sizeof info, &info);
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, bitmap);
        // The last two digits are comparisons printed as 1 or 0, for magenta at the left and white
        // at the right of the top row. "3x2 32 11" thus means 3 by 2 pixels, 32 bits deep, both
        // colours right.
        seen.push_back(std::to_string(info.bmWidth) + "x" + std::to_string(info.bmHeight) + " " +
                       std::to_string(info.bmBitsPixel) + " " +
                       std::to_string(GetPixel(dc, 0, 0) == RGB(255, 0, 255)) +
                       std::to_string(GetPixel(dc, 2, 0) == RGB(255, 255, 255)));
        DeleteDC(dc);
        auto stretched =
            static_cast<HBITMAP>(LoadImage(nullptr, MAKEINTRESOURCE(123), IMAGE_BITMAP, 9, 4, 0));
        GetObject(stretched, sizeof info, &info);
        seen.push_back(std::to_string(info.bmWidth) + "x" + std::to_string(info.bmHeight));
        auto ownSize = static_cast<HBITMAP>(
            LoadImage(nullptr, MAKEINTRESOURCE(123), IMAGE_BITMAP, 0, 0, LR_DEFAULTSIZE));
        GetObject(ownSize, sizeof info, &info);
        seen.push_back(std::to_string(info.bmWidth) + "x" + std::to_string(info.bmHeight));

        HMENU menu = LoadMenu(nullptr, MAKEINTRESOURCE(154));
        seen.push_back(menuText(menu));
        // EnableMenuItem returns the state before the change, here grayed. The Copy item sits
        // inside the Edit popup, so the search by command has to go down into submenus. This comes
        // after the menu was printed because it alters it.
        EXPECT_EQ(EnableMenuItem(menu, 40013, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
        EXPECT_TRUE(DestroyMenu(menu));
        seen.push_back(LoadMenu(nullptr, MAKEINTRESOURCE(155)) ? "found" : "absent");
    });
    // The entries are read by index below, so a short list must stop the test first.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], "3x2 32 11");
    EXPECT_EQ(seen[1], "9x4");
    EXPECT_EQ(seen[2], "3x2") << "the default size is for icons only";
    // Removing the third entry moves the menu text from index 3 to 2 and the final "absent" from 4
    // to 3.
    seen.erase(seen.begin() + 2);
    // Popups answer -1 as their id and their item count in the state's high byte (masked here).
    EXPECT_EQ(seen[2], "[Edit -1 16 [Cu&t 40014 0][&Copy 40013 1][ 0 0][Paste 40015 10]"
                       "[More -1 17 [Deep 7 0]][Empty -1 16 ]][Done 1 0]");
    EXPECT_EQ(seen[3], "absent");
}

TEST_F(ResourcesLoading, IconsOfAModuleFileAreExtractedInIdOrderWithoutLoadingIt) {
    std::vector<std::string> seen;
    run([&] {
        const WCHAR* file = u"\\Windows\\icons.dll";
        // An index of -1 with no arrays asks how many icons there are and extracts none.
        seen.push_back(std::to_string(ExtractIconEx(file, -1, nullptr, nullptr, 0)));
        HICON large[3] = {};
        HICON small[3] = {};
        seen.push_back(std::to_string(ExtractIconEx(file, 0, large, small, 3)));
        for (int i = 0; i < 3; ++i) {
            seen.push_back(std::to_string(iconWidth(large[i])) + corners(large[i]) + " " +
                           std::to_string(iconWidth(small[i])) + corners(small[i]));
        }
        // The first icon has id 2 and the third id 9, so positions follow rising ids and are not
        // ids themselves.
        seen.push_back(originText(small[0]));
        seen.push_back(originText(large[2]));
        HICON one = nullptr;
        // Five are asked for from position 2 of three, so 3 - 2 = 1 is extracted. A single
        // variable is enough room only because of that.
        UINT count = ExtractIconEx(file, 2, nullptr, &one, 5);
        seen.push_back(std::to_string(count) + " " + corners(one));
        // Position 3 is one past the last icon, which gives a count of 0.
        seen.push_back(std::to_string(ExtractIconEx(file, 3, nullptr, &one, 1)));
        seen.push_back(GetModuleHandle(file) ? "loaded" : "not loaded");
        // A file that cannot be parsed and one that does not exist both count as having no icons.
        seen.push_back(std::to_string(ExtractIconEx(u"\\Windows\\junk.dll", -1, nullptr, nullptr, 0)));
        seen.push_back(std::to_string(ExtractIconEx(u"\\Windows\\absent.dll", -1, nullptr, nullptr, 0)));
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"3", "3", "32gg 16gg", "32rr 16rr", "32BB 16BB",
                                              "\\Windows\\icons.dll 2", "\\Windows\\icons.dll 9", "1 BB", "0",
                                              "not loaded", "0", "0"}));
}

TEST_F(ResourcesLoading, IconsOfABuiltInProgramComeFromItsRegisteredResources) {
    // A second program with the same resources that is not launched, so its icons can only come
    // from what was registered.
    machine->registerBuiltin(u"\\Windows\\other.exe", artProgram, artBlob());
    std::vector<std::string> seen;
    run([&] {
        // The named icon has no place in the order of ids.
        seen.push_back(std::to_string(ExtractIconEx(u"\\Windows\\other.exe", -1, nullptr, nullptr, 0)));
        HICON large = nullptr;
        HICON small = nullptr;
        // Position 1 is the second id, 7, after 3. Its own 32 and 16 images serve as large and
        // small, blue and red.
        seen.push_back(std::to_string(ExtractIconEx(u"\\Windows\\other.exe", 1, &large, &small, 1)));
        seen.push_back(std::to_string(iconWidth(large)) + corners(large) + " " +
                       std::to_string(iconWidth(small)) + corners(small));
        seen.push_back(originText(small));
        // The calling program's own file, as it has loaded it.
        seen.push_back(std::to_string(ExtractIconEx(u"\\Windows\\ARTTEST.EXE", -1, nullptr, nullptr, 0)));
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"2", "1", "32.B 16.r", "\\Windows\\other.exe 7", "2"}));
}

TEST(ResourcesModuleFile, DamagedModuleFilesNeverReadOutsideThemselves) {
    std::ifstream in(std::filesystem::path(TEST_MODULE_DIR) / "icons.dll", std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The code below reads 8 bytes at offset 40 and changes the first 64 bytes, so the file must
    // be longer than that.
    ASSERT_GT(bytes.size(), 64u);
    auto whole = platform::resources::moduleResourcesOfImage(bytes);
    ASSERT_TRUE(whole);
    EXPECT_GT(whole->size(), 16u);
    EXPECT_EQ(std::string(whole->begin(), whole->begin() + 4), "HRES");

    // Cut short anywhere: the section table is at the end, so nothing is found.
    for (std::size_t cut = 0; cut < bytes.size(); cut += 97) {
        auto found = platform::resources::moduleResourcesOfImage(std::span(bytes).first(cut));
        // Either no result or an empty one is accepted for a cut file.
        EXPECT_FALSE(found && !found->empty()) << cut;
    }
    // Every byte of the header and section table set to 0xFF in turn: a result, if any, lies in
    // the file (the sanitizer build checks that nothing else is read).
    std::uint64_t sections = 0;
    // In a 64-bit ELF header the offset of the section table is the 8 bytes at 40. They are copied
    // out because a byte buffer should not be read through a pointer to a wider type.
    std::memcpy(&sections, bytes.data() + 40, 8);
    std::vector<std::size_t> places;
    for (std::size_t i = 0; i < 64; ++i) {
        places.push_back(i);
    }
    // Because the table lies at the end of the file, running to the last byte covers all of it.
    for (std::size_t i = sections; i < bytes.size(); ++i) {
        places.push_back(i);
    }
    for (std::size_t place : places) {
        // A new copy for each place keeps the damage to one byte at a time.
        auto damaged = bytes;
        damaged[place] = 0xFF;
        auto found = platform::resources::moduleResourcesOfImage(damaged);
        // Some changes do no harm to the lookup, so a result is allowed, but it cannot be larger
        // than the file.
        if (found) {
            EXPECT_LE(found->size(), bytes.size());
        }
    }
}

} // namespace
