// The screen from the console: shot, pixel and expect pixel, and PNG files that cannot be written.
#include <gtest/gtest.h>

#include <png.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "handset/console.h"
#include "handset/png_writer.h"
#include "platform/platform.h"
#include "support/booted_machine.h"
#include "support/console_run.h"

namespace {

namespace fs = std::filesystem;

// A program with one window over the whole screen in the tips colour, and a black square.
LRESULT squareProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // BeginPaint first erases the window with the class brush, so the tips colour is already there
    // when the square is drawn. RECT leaves out its right and bottom edges: the square covers 100
    // to 109 both ways, and pixel 110 keeps the background.
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT square{100, 100, 110, 110};
        FillRect(dc, &square, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        EndPaint(window, &paint);
        return 0;
    }
    if (message == WM_DESTROY) {
        // Ends the GetMessage loop in squareEntry. The message still goes on to DefWindowProc
        // below.
        PostQuitMessage(0);
    }
    return DefWindowProc(window, message, wParam, lParam);
}

int squareEntry(HINSTANCE instance, LPCWSTR) {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = squareProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = u"Square";
    // A class may give a system colour index plus one in place of a brush handle. The one is
    // needed because index 0 would otherwise read as no brush at all.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_INFOBK + 1);
    RegisterClass(&windowClass);
    // A popup without a frame at 0, 0 makes client coordinates equal screen coordinates, so the
    // square's corners can be used directly as pixel positions in the scripts.
    CreateWindowEx(0, u"Square", u"Square", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, instance,
                   nullptr);
    MSG message{};
    while (GetMessage(&message, nullptr, 0, 0)) {
        DispatchMessage(&message);
    }
    return 0;
}

using testing_support::ScriptRun;

class ScreenCommandsTest : public ::testing::Test {
  protected:
    // The program has to be registered before launch can find it by its short name. The 500 ms run
    // then lets it create and paint its window; without that the scripts would read the screen as
    // it was before.
    void SetUp() override {
        machine->registerBuiltin(u"\\Windows\\square.exe", squareEntry);
        ASSERT_TRUE(machine->launch(u"square", u"").ok());
        machine->runFor(500);
    }

    ScriptRun run(const std::string& script) { return testing_support::runScript(*machine, script); }

    testing_support::BootedMachine machine;
    testing_support::TemporaryFolder folder;
};

TEST_F(ScreenCommandsTest, PixelAndExpectPixelReadTheScreen) {
    // Pixel 105 109 lies on the last row of the square and 110 105 just right of its last column,
    // so an edge drawn one pixel off fails here.
    ScriptRun passing =
        run("pixel 5 5\npixel 105 105\nexpect pixel 105 109 000000\nexpect pixel 110 105 FFFFE1\n");
    EXPECT_EQ(passing.status, 0) << passing.err;
    EXPECT_EQ(passing.out, "FFFFE1\n000000\nok\nok\n");

    // A failed expectation must name the colour really found, on either stream, so that a script's
    // log is enough to see what went wrong.
    ScriptRun failing = run("expect pixel 5 5 ffffff\n");
    EXPECT_NE(failing.status, 0);
    EXPECT_NE((failing.out + failing.err).find("FFFFE1"), std::string::npos) << failing.out << failing.err;

    // Coordinates end at 239 and 319 on this 240 by 320 screen. A colour needs exactly six
    // hexadecimal digits, so five digits or a G are refused.
    for (const char* bad :
         {"pixel 240 0\n", "pixel 0 320\n", "expect pixel 0 0 FFFFF\n", "expect pixel 0 0 GGGGGG\n"}) {
        ScriptRun refused = run(bad);
        EXPECT_NE(refused.status, 0) << bad;
        EXPECT_FALSE(refused.err.empty()) << bad;
    }
}

TEST_F(ScreenCommandsTest, ShotWritesTheScreenAsAPngFile) {
    const fs::path path = folder.path() / "screen.png";
    ScriptRun shot = run("shot " + path.string() + "\n");
    ASSERT_EQ(shot.status, 0) << shot.err;
    EXPECT_EQ(shot.out, path.string() + "\n");

    png_image image{};
    // libpng's simplified reader checks this field first and refuses the image when it is unset.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
    EXPECT_EQ(image.width, 240u);
    EXPECT_EQ(image.height, 320u);
    // The format is set between begin and finish: begin fills in what the file holds, and finish
    // converts to what is asked for here. PNG_IMAGE_SIZE depends on it, so the buffer may only be
    // sized afterwards.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
    auto at = [&](int x, int y) {
        // Rows are packed with no padding, three bytes a pixel, because finish was given a row
        // stride of 0. Pixel 5, 5 starts at (5 * 240 + 5) * 3 = 3615.
        const png_byte* p = &pixels[(static_cast<std::size_t>(y) * 240 + x) * 3];
        return (static_cast<std::uint32_t>(p[0]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[2];
    };
    EXPECT_EQ(at(5, 5), 0xFFFFE1u);
    EXPECT_EQ(at(105, 105), 0x000000u);
}

TEST_F(ScreenCommandsTest, AFileThatCannotBeWrittenIsAnErrorNamingThePath) {
    // The folder "missing" is never created, so the file cannot be opened, and the command must
    // not create the folder to get round that.
    const fs::path path = folder.path() / "missing" / "screen.png";
    ScriptRun shot = run("shot " + path.string() + "\n");
    EXPECT_NE(shot.status, 0);
    EXPECT_NE(shot.err.find(path.string()), std::string::npos) << shot.err;
    EXPECT_FALSE(fs::exists(path));

    // A full disk is reported too, and leaves no partial file.
    if (fs::exists("/dev/full")) {
        // This device opens normally and fails each write for lack of space, so the error has to
        // come from writing or flushing and not from opening.
        platform::Status full = handset::writePng("/dev/full", machine->screenImage());
        ASSERT_FALSE(full.ok());
        EXPECT_NE(full.error().find("/dev/full"), std::string::npos);
    }
    // An image without pixels is refused even though its path could be written.
    platform::Status empty = handset::writePng(folder.path() / "empty.png", platform::ScreenImage{});
    EXPECT_FALSE(empty.ok());
}

TEST_F(ScreenCommandsTest, AShotIsNeverWrittenInsideTheImageFolder) {
    const fs::path image = machine.image();
    const fs::path store = image / "registry.db";
    ASSERT_TRUE(fs::exists(store));
    // Taken before the shots, so that a command which reports an error but has already cut or
    // overwritten the store is still caught.
    const auto storeSize = fs::file_size(store);
    // A link outside the image that points into it, even at a file not made yet.
    fs::create_symlink(store, folder.path() / "store-link.png");
    // The target does not exist, so a check that resolves only existing files would miss where
    // this link leads.
    fs::create_symlink(image / "files" / "new.png", folder.path() / "dangling-link.png");
    fs::create_directory_symlink(image, folder.path() / "image-link");
    // These reach the image by a direct path to an old or a new file, by a path with "..", by the
    // folder itself, and through links to a file, to nothing yet and to a directory.
    const std::vector<fs::path> refused{
        store,
        image / "files" / "screen.png",
        image / "files" / ".." / "registry.db",
        image,
        folder.path() / "store-link.png",
        folder.path() / "dangling-link.png",
        folder.path() / "image-link" / "shot.png",
    };
    for (const fs::path& path : refused) {
        SCOPED_TRACE(path.string());
        // The quotes keep a path with spaces together as one word.
        ScriptRun shot = run("shot \"" + path.string() + "\"\n");
        EXPECT_EQ(shot.status, 1);
        EXPECT_NE(shot.err.find("inside the image folder"), std::string::npos) << shot.err;
    }
    EXPECT_EQ(fs::file_size(store), storeSize);
    EXPECT_FALSE(fs::exists(image / "files" / "screen.png"));
    EXPECT_FALSE(fs::exists(image / "files" / "new.png"));

    // A folder beside the image whose name starts the same is not inside it.
    const fs::path beside = image.string() + "-shots";
    // The name is the image path plus "-shots", so comparing the paths as plain strings would
    // wrongly take it for a path inside the image. The comparison has to go by whole path
    // components.
    fs::create_directory(beside);
    ScriptRun shot = run("shot \"" + (beside / "screen.png").string() + "\"\n");
    EXPECT_EQ(shot.status, 0) << shot.err;
    EXPECT_TRUE(fs::exists(beside / "screen.png"));
}

} // namespace
