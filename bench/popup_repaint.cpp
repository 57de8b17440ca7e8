// Host time of a full repaint of a screen of overlapping popups, for 64 and for 256 of them (or the
// counts given): each popup erases its background and draws a frame and a few lines. A window's
// drawing calls are clipped to what shows of it; when that clip is kept with the window layout a
// repaint costs the same per window however many there are, so the per-window figures should match
// and the ratio of the two repaints follow the ratio of the counts.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/booted_machine.h"

namespace {

LRESULT popupProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        Rectangle(dc, 1, 1, client.right - 1, client.bottom - 1);
        for (int y = 6; y < client.bottom - 4; y += 8) {
            MoveToEx(dc, 4, y, nullptr);
            LineTo(dc, client.right - 4, y);
        }
        EndPaint(window, &paint);
        return 0;
    }
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

// Opens as many popups as its command line says, each overlapping the last, spread over the screen.
int popupsEntry(HINSTANCE instance, LPCWSTR commandLine) {
    int count = 0;
    for (const WCHAR* c = commandLine; *c >= u'0' && *c <= u'9'; ++c) {
        count = count * 10 + (*c - u'0');
    }
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = popupProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = u"BenchPopup";
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_INFOBK + 1);
    RegisterClass(&windowClass);
    for (int i = 0; i < count; ++i) {
        CreateWindowEx(0, u"BenchPopup", u"Popup", WS_POPUP | WS_VISIBLE, (i * 13) % 140, 26 + (i * 29) % 180,
                       100, 110, nullptr, nullptr, instance, nullptr);
    }
    MSG message{};
    while (GetMessage(&message, nullptr, 0, 0)) {
        DispatchMessage(&message);
    }
    return 0;
}

// Host microseconds per full repaint with `count` popups on screen.
double repaintMicroseconds(int count, int repaints) {
    testing_support::BootedMachine machine;
    machine->registerBuiltin(u"\\Windows\\benchpopups.exe", popupsEntry);
    const std::string digits = std::to_string(count);
    const std::u16string commandLine(digits.begin(), digits.end());
    if (!machine->launch(u"benchpopups", commandLine).ok()) {
        std::fprintf(stderr, "cannot start the popup program\n");
        std::exit(1);
    }
    machine->runFor(1000);
    if (!machine->findWindow(u"BenchPopup", std::nullopt)) {
        std::fprintf(stderr, "the popup program has no window\n");
        std::exit(1);
    }
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repaints; ++i) {
        // Every window is invalidated, then the program paints them all before the device is idle.
        machine->execute([] { InvalidateRect(nullptr, nullptr, TRUE); });
        machine->runUntilIdle();
    }
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
           repaints;
}

} // namespace

int main(int argc, char** argv) {
    const int fewer = argc > 1 ? std::atoi(argv[1]) : 64;
    const int more = argc > 2 ? std::atoi(argv[2]) : 256;
    const int repaints = argc > 3 ? std::atoi(argv[3]) : 50;
    if (fewer <= 0 || more <= 0 || repaints <= 0) {
        std::fprintf(stderr, "usage: popup_repaint_bench [FEWER MORE [REPAINTS]]\n");
        return 2;
    }
    const double fewerUs = repaintMicroseconds(fewer, repaints);
    const double moreUs = repaintMicroseconds(more, repaints);
    std::printf("%4d popups            %.0f us per repaint, %.2f us per window\n", fewer, fewerUs,
                fewerUs / fewer);
    std::printf("%4d popups            %.0f us per repaint, %.2f us per window\n", more, moreUs,
                moreUs / more);
    std::printf("repaint ratio          %.2f for %.2f times the windows\n", moreUs / fewerUs,
                static_cast<double>(more) / fewer);
    return 0;
}
