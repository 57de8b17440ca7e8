// The console's closer looks: help and its suggestions, the child windows of a window, the newer
// expectations, waits with a progress bar, recordings and snapshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gif_lib.h>

#include "handset/console.h"
#include "platform/host/machine.h"
#include "platform/platform.h"
#include "support/booted_machine.h"
#include "support/console_run.h"
#include "support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;

// A form: "FormWindow" titled "Form" at 0,26 240x268 with an edit (101, focused), a button (102)
// and a panel (103) holding a hidden label (104). WM_USER answers wParam + lParam; WM_USER + 1
// shows a message box, WM_USER + 2 one of the type in wParam.
LRESULT formProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_USER:
        // The sum is signed: 2 and -3 answer -1.
        return static_cast<LRESULT>(wParam) + lParam;
    case WM_USER + 1:
        // MessageBox does not return until the box is closed, so the scripts post this message;
        // sending it would hold up the sender.
        MessageBox(window, u"Saved", u"Form", MB_OK);
        return 0;
    case WM_USER + 2:
        MessageBox(window, u"Keep the changes?", u"Form", static_cast<UINT>(wParam));
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

HMENU idOf(int id) {
    return reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id));
}

int formEntry(HINSTANCE instance, LPCWSTR) {
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = formProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = u"FormWindow";
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    RegisterClass(&windowClass);
    HWND form = CreateWindowEx(0, u"FormWindow", u"Form", WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr,
                               instance, nullptr);
    // Child positions count from the parent's client area, so 10,10 in a form at 0,26 is 10,36 on
    // the screen.
    HWND edit = CreateWindowEx(0, u"EDIT", u"first", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, form, idOf(101),
                               instance, nullptr);
    CreateWindowEx(0, u"BUTTON", u"Go", WS_CHILD | WS_VISIBLE, 120, 10, 60, 20, form, idOf(102), instance,
                   nullptr);
    HWND panel = CreateWindowEx(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 10, 40, 200, 100, form, idOf(103),
                                instance, nullptr);
    // A child of the panel, not of the form, and created without WS_VISIBLE, so that listings have
    // both a deeper level and a hidden window to show.
    CreateWindowEx(0, u"STATIC", u"Note", WS_CHILD, 5, 5, 50, 12, panel, idOf(104), instance, nullptr);
    SetForegroundWindow(form);
    // Comes after the form is brought to the foreground, because activating a window by default
    // puts the focus on the window itself.
    SetFocus(edit);
    MSG message{};
    while (GetMessage(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    return 0;
}

using testing_support::ScriptRun;

class ConsoleLookTest : public ::testing::Test {
  protected:
    // Only makes the program known; each test that needs the form launches it, and some rely on
    // its absence.
    void SetUp() override { m_machine->registerBuiltin(u"\\Windows\\form.exe", formEntry); }

    // Runs in one test share the machine, so a program launched or a box opened by one script is
    // still there for the next.
    ScriptRun run(const std::string& script) { return testing_support::runScript(*m_machine, script); }

    testing_support::BootedMachine m_machine;
    testing_support::TemporaryFolder m_scratch;
};

TEST_F(ConsoleLookTest, HelpShowsACommandsFormsWithAnExample) {
    ScriptRun result = run("help wait\n");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out,
              "wait MS\n  let the handset run for MS milliseconds of device time\n  example: wait 11000\n");

    // A group's first word shows all of it.
    result = run("help reg\n");
    EXPECT_EQ(result.status, 0) << result.err;
    // The forms without a line break are matched only as beginnings, which leaves the rest of
    // their lines open.
    for (const std::string form : {"reg get PATH NAME\n", "reg set PATH NAME", "reg del PATH [NAME]\n",
                                   "reg list PATH\n", "example: reg list HKCU"}) {
        EXPECT_NE(result.out.find(form), std::string::npos) << form << "\n" << result.out;
    }
}

TEST_F(ConsoleLookTest, AnUnknownCommandSuggestsTheNearestOnes) {
    struct Case {
        std::string line;
        std::string error;
    };
    // Two-word commands are compared as a whole, so a slip in the second word still finds its
    // neighbour. A word that is close to nothing gets no suggestion. The 1 in each message is the
    // line of the script.
    const std::vector<Case> cases{
        {"tiem", "error: 1: unknown command: tiem (did you mean time?)\n"},
        {"wiat 10", "error: 1: unknown command: wiat (did you mean wait?)\n"},
        {"expect focsu 1", "error: 1: unknown command: expect focsu (did you mean expect focus?)\n"},
        {"expect windw X", "error: 1: unknown command: expect windw (did you mean expect window?)\n"},
        {"help tiem", "error: 1: help: unknown command: tiem (did you mean time?)\n"},
        {"frobnicate", "error: 1: unknown command: frobnicate\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ScriptRun result = run(c.line + "\n");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.error);
    }
}

TEST_F(ConsoleLookTest, ChildrenListsEveryDescendantDepthFirstInScreenCoordinates) {
    ScriptRun result = run("launch form.exe\nidle\nchildren FormWindow \"Form\"\n");
    ASSERT_EQ(result.status, 0) << result.err;
    // Skips the output of the first two commands; 5 is the length of "idle" and its line break.
    const std::string listing = result.out.substr(result.out.find("idle\n") + 5);
    // Handles differ between runs, so any eight hex digits will do. The label's position adds up
    // both parents: 0 + 10 + 5 across and 26 + 40 + 5 down give 15,71.
    EXPECT_TRUE(
        std::regex_match(listing, std::regex("0x[0-9A-F]{8} EDIT 101 \"first\" 10,36,100,20 visible\n"
                                             "0x[0-9A-F]{8} BUTTON 102 \"Go\" 120,36,60,20 visible\n"
                                             "0x[0-9A-F]{8} STATIC 103 \"\" 10,66,200,100 visible\n"
                                             "0x[0-9A-F]{8} STATIC 104 \"Note\" 15,71,50,12 hidden\n")))
        << listing;

    // The class exists but the title does not, so a title narrows the search and is not ignored.
    result = run("children FormWindow \"Other\"\n");
    EXPECT_EQ(result.err, "error: 1: no window of class FormWindow titled \"Other\"\n");
}

TEST_F(ConsoleLookTest, EachNewExpectationPassesAndFailsWithWhatItFound) {
    ASSERT_EQ(run("launch form.exe\nidle\n").status, 0);
    struct Case {
        std::string line;
        // Used as a regular expression so that it can match a changing handle; any special
        // character in plain text would need escaping here.
        std::string failure; // empty when it passes
    };
    // In each failure the part before the comma is what was expected and the rest what was found.
    // Message 0x400 is WM_USER, which the form answers with the sum of its parameters. No box has
    // been opened yet, so the noevent case passes.
    const std::vector<Case> cases{
        {"expect focus 101", ""},
        {"expect focus 102", "the focus on control 102, the focus on control 101 EDIT \"first\""},
        {"expect text 101 \"first\"", ""},
        {"expect text 101 \"second\"", "control 101 showing \"second\", \"first\""},
        {"expect text 999 \"x\"", "control 999 showing \"x\", no control 999 in the foreground window"},
        {"expect window FormWindow \"Form\" at 0,26,240,268", ""},
        {"expect window FormWindow at 0,0,240,320",
         "a window of class FormWindow at 0,0,240,320, 0x[0-9A-F]{8} FormWindow \"Form\" at 0,26,240,268"},
        {"expect window Missing at 0,0,1,1",
         "a window of class Missing at 0,0,1,1, no window of class Missing"},
        {"expect running form.exe", ""},
        {"expect running \"\\Windows\\form.exe\"", ""},
        {"expect running calc.exe", "a running process of calc.exe, none has run"},
        {"expect send FormWindow 0x400 2 3 result 5", ""},
        {"expect send FormWindow 0x400 2 -3 result -1", ""},
        {"expect send FormWindow 0x400 2 3 result 6", "result 6, result 5"},
        {"expect noevent \"messagebox\"", ""},
        {"expect messagebox \"Form\" \"Saved\"", "a message box \"Form\" \"Saved\", no message box"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ScriptRun result = run(c.line + "\n");
        if (c.failure.empty()) {
            EXPECT_EQ(result.status, 0) << result.err;
            EXPECT_EQ(result.out, "ok\n");
        } else {
            EXPECT_EQ(result.status, 1);
            // regex_match covers the whole error text, so an additional line of output would fail
            // the case too.
            EXPECT_TRUE(std::regex_match(result.err, std::regex("expect failed: 1: " + c.failure + "\n")))
                << result.err;
        }
    }
}

TEST_F(ConsoleLookTest, AMessageBoxIsExpectedByTitleAndTextAndNoEventLooksSinceTheLastMatch) {
    // Message 0x401 is WM_USER + 1, which opens the box. Matching the event moves the search
    // position past it, so the noevent after it finds nothing although the box is still up.
    const ScriptRun result = run(R"(launch form.exe
idle
post FormWindow 0x401
idle
expect messagebox "Form" "Saved"
expect event "messagebox"
expect noevent "messagebox"
)");
    EXPECT_EQ(result.status, 0) << result.err;
    // The box is still open, so the failure names the title and text it did find.
    const ScriptRun wrong = run("expect messagebox \"Form\" \"Lost\"\n");
    EXPECT_EQ(wrong.err, "expect failed: 1: a message box \"Form\" \"Lost\", \"Form\" \"Saved\"\n");
    // The line matched above is behind the cursor; a new box adds one after it.
    const ScriptRun again = run("button \"OK\"\npost FormWindow 0x401\nidle\nexpect noevent \"Saved\"\n");
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(std::regex_match(again.err, std::regex("expect failed: 4: no event \"Saved\", \\[[0-9]+\\] "
                                                       "messagebox \"Form\" \"Saved\"\n")))
        << again.err;
}

TEST_F(ConsoleLookTest, MessageBoxesShowTheirIconButtonsAndDefaultButton) {
    ASSERT_EQ(run("launch form.exe\nidle\n").status, 0);
    EXPECT_EQ(run("messageboxes\n").out, "no message boxes\n");
    struct Case {
        UINT type;
        std::string shown;  // after the handle
        std::string answer; // the button that closes it
    };
    // The type combines a button set, an icon, a default button and flags. MB_DEFBUTTON2 moves the
    // default to the second button, "No" in the second case; without such a flag it is the first.
    const std::vector<Case> cases{
        {MB_OK, R"("Form" "Keep the changes?" icon none buttons "OK" default "OK")", "OK"},
        {MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2,
         R"("Form" "Keep the changes?" icon question buttons "Yes" "No" "Cancel" default "No")", "No"},
        {MB_RETRYCANCEL | MB_ICONHAND | MB_TOPMOST,
         R"("Form" "Keep the changes?" icon hand buttons "Retry" "Cancel" default "Retry" topmost)",
         "Cancel"},
        {MB_OKCANCEL | MB_ICONEXCLAMATION,
         R"("Form" "Keep the changes?" icon exclamation buttons "OK" "Cancel" default "OK")", "OK"},
        {MB_YESNO | MB_ICONASTERISK,
         R"("Form" "Keep the changes?" icon asterisk buttons "Yes" "No" default "Yes")", "Yes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // Message 0x402 is WM_USER + 2, which takes the box type from wParam.
        const ScriptRun shown =
            run("post FormWindow 0x402 " + std::to_string(c.type) + "\nidle\nmessageboxes\n");
        ASSERT_EQ(shown.status, 0) << shown.err;
        // Question marks and quotes are escaped before the text joins the pattern, as a bare "?"
        // would make the letter before it optional. The closing line break and anchor catch extra
        // words, such as a "topmost" that was not asked for.
        EXPECT_TRUE(std::regex_search(
            shown.out, std::regex("\n0x[0-9A-F]{8} " +
                                  std::regex_replace(c.shown, std::regex(R"([?"])"), R"(\$&)") + "\n$")))
            << shown.out;
        // Closing the box lets the form's MessageBox call return. Otherwise the form would still
        // be inside it when the next case posts its message.
        ASSERT_EQ(run("button \"" + c.answer + "\"\nidle\n").status, 0);
        EXPECT_EQ(run("messageboxes\n").out, "no message boxes\n");
    }
}

TEST_F(ConsoleLookTest, TheInputPanelIsShownRaisedAndTappedByKeyName) {
    ASSERT_EQ(run("launch form.exe\nidle\n").status, 0);
    // The panel's place is reported even while it is down; only the visible area tells whether it
    // covers anything.
    EXPECT_EQ(run("sip\n").out, "sip down 0,214,240,80 visible 0,26,240,268\n");
    const ScriptRun down = run("sip tap \"q\"\n");
    EXPECT_EQ(down.err, "error: 1: sip tap \"q\": the input panel is down\n");
    // Shift applies to the key after it, and the letter lands ahead of "first" because the caret
    // of the edit is still at its start.
    const ScriptRun typed =
        run("sip up\nsip tap \"shift\"\nsip tap \"q\"\nexpect text 101 \"Qfirst\"\nsip keys\n");
    EXPECT_EQ(typed.status, 0) << typed.err;
    // Raised, the panel takes the screen from row 214 on, so the visible height falls from 268 to
    // 214 - 26 = 188.
    EXPECT_NE(typed.out.find("sip up 0,214,240,80 visible 0,26,240,188\ntapped \"shift\" 20 264\n"),
              std::string::npos)
        << typed.out;
    EXPECT_NE(typed.out.find("\"q\" 0,214,20,20\n"), std::string::npos) << typed.out;
    // The panel is up by now, so the complaint is about the key and no longer about the panel.
    const ScriptRun unknown = run("sip tap \"qq\"\n");
    EXPECT_EQ(unknown.err, "error: 1: sip tap \"qq\": no such key on the page shown (see sip keys)\n");
    EXPECT_EQ(run("sip down\n").out, "sip down 0,214,240,80 visible 0,26,240,268\n");
    const ScriptRun help = run("help sip\n");
    for (const std::string form : {"sip\n", "sip up\n", "sip down\n", "sip keys\n", "sip tap \"NAME\"\n"}) {
        EXPECT_NE(help.out.find(form), std::string::npos) << form << help.out;
    }
}

TEST_F(ConsoleLookTest, ExpectationsCheckTheirArgumentsFirst) {
    struct Case {
        std::string line;
        std::string error;
    };
    // The form is not launched in this test, so a command that looked for its window first would
    // report "expect failed" instead of these errors. An id has to fit in 16 bits, which puts
    // 70000 out of range.
    const std::vector<Case> cases{
        {"expect window FormWindow at 1,2,3", "X,Y,W,H must be four numbers: 1,2,3"},
        {"expect window FormWindow at 1,2,-3,4", "X,Y,W,H: a width or height cannot be negative: 1,2,-3,4"},
        {"expect window FormWindow \"Form\" extra", "usage: expect window CLASS [\"TITLE\"] [at X,Y,W,H]"},
        {"expect send FormWindow 0x400 2 3 4", "usage: expect send CLASS MSG [WPARAM [LPARAM]] result N"},
        {"expect focus 70000", "ID: number out of range: 70000 (0 to 65535)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ScriptRun result = run(c.line + "\n");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "error: 1: " + c.error + "\n");
    }
}

TEST_F(ConsoleLookTest, ALongWaitDrawsItsProgressOnlyWhereAskedAndRunsTheSame) {
    // Builds its own console, because the progress stream has to be set before the script runs. A
    // null stream asks for no bar.
    auto waitWith = [&](std::ostream* progress) {
        std::ostringstream out;
        std::ostringstream err;
        handset::Console console(*m_machine, out, err);
        console.setProgressStream(progress);
        std::istringstream script("wait 5000\nwait 10\n");
        EXPECT_EQ(console.runScript(script), 0);
        EXPECT_EQ(err.str(), "");
        return out.str();
    };
    const std::uint64_t start = m_machine->uptimeMs();
    EXPECT_EQ(waitWith(nullptr), "waited 5000 ms\nwaited 10 ms\n");
    std::ostringstream progress;
    EXPECT_EQ(waitWith(&progress), "waited 5000 ms\nwaited 10 ms\n");
    // Two runs of 5000 + 10 ms make 10020, so drawing the bar costs no device time.
    EXPECT_EQ(m_machine->uptimeMs() - start, 10020u);
    const std::string bar = progress.str();
    // Half of the wait fills half of the bar, 15 of its 30 cells. The leading carriage return
    // redraws it on the same line.
    EXPECT_NE(bar.find("\r  wait [###############...............] 2.5 s of 5.0 s device time"),
              std::string::npos)
        << bar;
    EXPECT_NE(bar.find("5.0 s of 5.0 s"), std::string::npos);
    // The bar is wiped at the end, and a short wait draws none.
    EXPECT_EQ(bar.back(), '\r');
    // What a bar for the 10 ms wait would have shown, with its times rounded to tenths.
    EXPECT_EQ(bar.find("0.0 s of 0.0 s"), std::string::npos);
}

/// The frames of a GIF file with how long each shows, in hundredths of a second.
struct GifFrames {
    int width = 0;
    int height = 0;
    // Runs parallel to pictures: the same index is the same frame.
    std::vector<int> delaysCs;
    std::vector<std::vector<std::uint32_t>> pictures; // each frame's pixels, 0xRRGGBB
};

// A file that cannot be read marks the test as failed and gives back no frames, so callers check
// the number of frames before they use them or compare it outright.
GifFrames readGif(const fs::path& file) {
    GifFrames frames;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(file.c_str(), &error);
    // Opening reads only the header; DGifSlurp loads the images that the rest of the function
    // walks through.
    if (gif == nullptr || DGifSlurp(gif) != GIF_OK) {
        ADD_FAILURE() << "cannot read " << file;
        return frames;
    }
    frames.width = gif->SWidth;
    frames.height = gif->SHeight;
    auto colourAt = [&](const SavedImage& image, int x, int y) {
        // A frame's own colour table takes precedence over the one shared by the file.
        const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        const GifColorType c =
            map->Colors[image.RasterBits[static_cast<std::size_t>(y) * image.ImageDesc.Width + x]];
        // Packs the colour as 0xRRGGBB: red 255, green 128 and blue 0 give 0xFF8000.
        return (static_cast<std::uint32_t>(c.Red) << 16) | (c.Green << 8) | c.Blue;
    };
    for (int i = 0; i < gif->ImageCount; ++i) {
        GraphicsControlBlock control{};
        // A frame without a control block comes out with a delay of 0.
        DGifSavedExtensionToGCB(gif, i, &control);
        frames.delaysCs.push_back(control.DelayTime);
        std::vector<std::uint32_t> picture;
        // Row by row from the top, the order needed to compare a frame directly with the pixels of
        // the screen image.
        for (int y = 0; y < gif->SavedImages[i].ImageDesc.Height; ++y) {
            for (int x = 0; x < gif->SavedImages[i].ImageDesc.Width; ++x) {
                picture.push_back(colourAt(gif->SavedImages[i], x, y));
            }
        }
        frames.pictures.push_back(std::move(picture));
    }
    // Closing frees the saved images, so the pixels have been copied out by now.
    DGifCloseFile(gif, &error);
    return frames;
}

TEST_F(ConsoleLookTest, ARecordingHoldsAFrameForEachChangeShownForItsDeviceTime) {
    const fs::path file = m_scratch.path() / "form.gif";
    // Without the Today item the screen keeps to 256 colours, so every frame is stored exactly.
    ASSERT_EQ(run("reg set \"HKLM\\Software\\Microsoft\\Today\\Items\\Norv Plus\" Enabled dword 0\n"
                  "boot\nwait 2000\n")
                  .status,
              0);
    // The three waits add up to 3500 ms of device time, which is 350 hundredths in the file.
    const ScriptRun result = run("record start \"" + file.string() +
                                 "\"\n"
                                 "wait 1000\n"
                                 "launch form.exe\n"
                                 "wait 2000\n"
                                 "close FormWindow\n"
                                 "wait 500\n"
                                 "record stop\n");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("recording " + file.string() + "\n"), std::string::npos);
    EXPECT_TRUE(std::regex_search(result.out, std::regex("recorded .*form.gif [0-9]+ frames\n$")))
        << result.out;

    const GifFrames frames = readGif(file);
    EXPECT_EQ(frames.width, 240);
    EXPECT_EQ(frames.height, 320);
    // At least the screen before the form, the form, and the screen after it.
    ASSERT_GE(frames.delaysCs.size(), 3u);
    // The whole recording lasts the device time it covered.
    int totalCs = 0;
    for (int delay : frames.delaysCs) {
        totalCs += delay;
    }
    EXPECT_EQ(totalCs, 350);
    // The Today screen first, the form over it later, and the screen as it is now last.
    const platform::ScreenImage screen = m_machine->screenImage();
    // Closing the form was the last change, so the last frame must match the live screen pixel for
    // pixel.
    EXPECT_EQ(frames.pictures.back(), screen.pixels);
    const auto& today = frames.pictures.front();
    EXPECT_NE(std::find_if(frames.pictures.begin(), frames.pictures.end(),
                           [&](const auto& picture) { return picture != today; }),
              frames.pictures.end());
    // The 500 ms waited between closing the form and stopping the recording.
    EXPECT_EQ(frames.delaysCs.back(), 50);
}

TEST_F(ConsoleLookTest, RecordingTwiceOrStoppingNoneIsAnError) {
    const fs::path file = m_scratch.path() / "a.gif";
    EXPECT_EQ(run("record stop\n").err, "error: 1: record: no recording under way\n");
    ScriptRun result = run("record start \"" + file.string() + "\"\nrecord start b.gif\n");
    EXPECT_EQ(result.err, "error: 2: record: already recording to " + file.string() + "\n");
    // The end of the script ended the recording and wrote it.
    EXPECT_EQ(readGif(file).delaysCs.size(), 1u);
    // The folder does not exist, and the error comes from the start command itself, not from the
    // end of the recording. Only the beginning is compared, which leaves the reason after it open.
    result = run("record start \"" + (m_scratch.path() / "no" / "such" / "a.gif").string() + "\"\n");
    EXPECT_EQ(result.err.rfind("error: 1: record: ", 0), 0u) << result.err;
}

TEST_F(ConsoleLookTest, AFailedExpectationWritesTheScreenWhenAsked) {
    const fs::path shot = m_scratch.path() / "failed.png";
    std::ostringstream out;
    std::ostringstream err;
    handset::Console console(*m_machine, out, err);
    console.setShotOnFail(shot);
    // A passing expectation must leave no picture, so it runs first, while the file cannot yet
    // exist.
    std::istringstream passing("expect nowindow FormWindow\n");
    EXPECT_EQ(console.runScript(passing), 0);
    EXPECT_FALSE(fs::exists(shot));
    // The form was never launched, so this has to fail.
    std::istringstream failing("expect window FormWindow\n");
    EXPECT_EQ(console.runScript(failing), 1);
    EXPECT_TRUE(fs::exists(shot));
    EXPECT_NE(err.str().find("screen written to " + shot.string() + "\n"), std::string::npos) << err.str();
}

TEST_F(ConsoleLookTest, ASnapshotPutsBackTheRegistryTheFilesAndTheClock) {
    // Setting a value and deleting it again leaves a key with nothing in it, which a snapshot
    // could easily lose. The changes after the save are the ones that loading must undo.
    ScriptRun result = run(R"(reg set HKCU\Software\Snap Kept sz "before"
reg set HKCU\Software\Snap\Empty\Deeper Count dword 3
reg del HKCU\Software\Snap\Empty\Deeper Count
date 2006-03-04T05:06:07
snapshot save first
reg set HKCU\Software\Snap Kept sz "after"
reg set HKLM\Software\Added X dword 1
date 2007-01-01T00:00:00
)");
    ASSERT_EQ(result.status, 0) << result.err;
    const fs::path files = m_machine.image() / "files";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the snapshot is loaded. Both file changes are made directly in the image's folder, not
    // through the console.
    std::ofstream(files / "My Documents" / "new.txt") << "new";
    fs::remove(files / "Windows" / "norvplus.exe");

    result = run("snapshot load first\n"
                 "reg get HKCU\\Software\\Snap Kept\n"
                 "reg list HKCU\\Software\\Snap\\Empty\n"
                 "reg get HKLM\\Software\\Added X\n"
                 "time\n");
    ASSERT_EQ(result.status, 0) << result.err;
    // The value is back to "before", the empty key is still listed and the added one is gone. The
    // clock is back at the saved second, and only the milliseconds are left open.
    EXPECT_TRUE(std::regex_match(result.out, std::regex("loaded snapshot first\n"
                                                        "REG_SZ \"before\"\n"
                                                        "key Deeper\n"
                                                        "absent\n"
                                                        "2006-03-04 05:06:07.[0-9]{3}\n")))
        << result.out;
    // Loading removes files added since the save as well as putting back deleted ones.
    EXPECT_FALSE(fs::exists(files / "My Documents" / "new.txt"));
    EXPECT_TRUE(fs::exists(files / "Windows" / "norvplus.exe"));
    // The snapshot lives beside the image, not in it.
    EXPECT_TRUE(fs::is_directory(m_machine.image().parent_path() / "image.snapshots" / "first" / "files"));
}

TEST_F(ConsoleLookTest, ASnapshotNameIsOnePlainNameAndAMissingOneIsAnError) {
    const std::string rule =
        "snapshot: a name is 1 to 64 letters, digits, '.', '_' or '-', not starting with '.': ";
    // The first would climb out of the snapshot folder and the second would nest inside it; the
    // others break the rules on the first character and on spaces.
    for (const std::string name : {"../escape", "a/b", ".hidden", "\"two words\""}) {
        SCOPED_TRACE(name);
        const ScriptRun result = run("snapshot save " + name + "\n");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err.rfind("error: 1: " + rule, 0), 0u) << result.err;
    }
    const ScriptRun missing = run("snapshot load never\n");
    EXPECT_EQ(missing.err.rfind("error: 1: snapshot: no snapshot never in ", 0), 0u) << missing.err;
    // From the folder beside the image, "../escape" would have ended up here.
    EXPECT_FALSE(fs::exists(m_machine.image().parent_path() / "escape"));
}

} // namespace
