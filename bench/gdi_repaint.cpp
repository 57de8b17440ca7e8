// Host time for a full repaint of the screen: every window invalidated, erased with its class
// brush and painted (fills, rectangles, dashed lines, a blit and an icon), with a screen of
// windows as a program shows them: a full-screen window with children and two overlapping popups.
// Prints the time per repaint and repaints per host second.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"
#include "support/booted_machine.h"

namespace {

// The benchmark sends this message once per sample; its handler answers only after the painting is
// done, so the time of one send covers one whole repaint.
constexpr UINT kRepaint = WM_USER + 1;

HBITMAP g_picture = nullptr;
HICON g_icon = nullptr;

// Must run before the first window exists, because each WM_PAINT draws from g_picture and g_icon.
void makeArtwork() {
    std::uint32_t pixels[32 * 32];
    // The unsigned product wraps, and the mask keeps its low 24 bits: pixel 1 becomes 0x3779B1.
    // The multiplier is odd, so only pixel 0 comes out black, the colour that the TransparentBlt
    // in WM_PAINT leaves out.
    for (int i = 0; i < 32 * 32; ++i) {
        pixels[i] = static_cast<std::uint32_t>((i * 2654435761u) & 0xFFFFFF);
    }
    g_picture = CreateBitmap(32, 32, 1, 32, pixels);
    // A mask row is 32 bits, or 4 bytes. 0xF0 sets the leftmost four pixels of each row, where an
    // icon mask keeps the screen.
    std::uint8_t maskBits[32 * 4] = {};
    for (int y = 0; y < 32; ++y) {
        maskBits[y * 4] = 0xF0;
    }
    HBITMAP mask = CreateBitmap(32, 32, 1, 1, maskBits);
    ICONINFO info{TRUE, 0, 0, mask, g_picture};
    g_icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies its bitmaps, so the mask can go at once; g_picture stays because
    // the paint code blits from it.
    DeleteObject(mask);
}

LRESULT paintingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        HPEN dash = CreatePen(PS_DASH, 1, RGB(0, 0, 128));
        HGDIOBJ oldPen = SelectObject(dc, dash);
        HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(COLOR_BTNFACE));
        Rectangle(dc, 2, 2, client.right - 2, client.bottom - 2);
        // A child 50 high gets its lines at y = 8, 20, 32 and 44, so taller windows cost more line
        // calls.
        for (int y = 8; y < client.bottom; y += 12) {
            MoveToEx(dc, 4, y, nullptr);
            LineTo(dc, client.right - 4, y);
        }
        // A bitmap can be selected into only one DC at a time, so g_picture is selected out again
        // below before the memory DC is deleted and the next window paints.
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ oldBitmap = SelectObject(memory, g_picture);
        BitBlt(dc, 6, 6, 32, 32, memory, 0, 0, SRCCOPY);
        TransparentBlt(dc, 40, 6, 32, 32, memory, 0, 0, 32, 32, RGB(0, 0, 0));
        SelectObject(memory, oldBitmap);
        DeleteDC(memory);
        DrawIcon(dc, 76, 6, g_icon);
        // The old pen goes back first, since a pen must not be deleted while a DC still holds it.
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(dash);
        EndPaint(window, &paint);
        return 0;
    }
    // Null arguments invalidate all windows whole, and TRUE asks for the background erase too. The
    // inner loop then dispatches WM_PAINT back into this procedure until none is pending;
    // BeginPaint clears each window's update region, which lets the loop end.
    case kRepaint: {
        InvalidateRect(nullptr, nullptr, TRUE);
        MSG pending;
        while (PeekMessage(&pending, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessage(&pending);
        }
        return 1;
    }
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

int painterEntry(HINSTANCE instance, LPCWSTR) {
    makeArtwork();
    WNDCLASS windowClass{};
    windowClass.lpfnWndProc = paintingProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = u"BenchWhite";
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RegisterClass(&windowClass);
    windowClass.lpszClassName = u"BenchInfo";
    // A system colour is passed as its index plus one, so that index 0 cannot be taken for a null
    // brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_INFOBK + 1);
    RegisterClass(&windowClass);
    HWND main = CreateWindowEx(0, u"BenchWhite", u"Bench", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr,
                               nullptr, instance, nullptr);
    // The children start at y = 40, 100, 160 and 220 and are 50 high, which leaves 10 pixels of
    // the parent between them.
    for (int i = 0; i < 4; ++i) {
        CreateWindowEx(0, u"BenchInfo", nullptr, WS_CHILD | WS_VISIBLE, 10, 40 + i * 60, 220, 50, main,
                       nullptr, instance, nullptr);
    }
    // The popups share the area from x 60 to 170 and y 140 to 180, and both cover parts of the
    // children, so clipping has work to do.
    CreateWindowEx(0, u"BenchInfo", u"Popup", WS_POPUP | WS_VISIBLE, 20, 60, 150, 120, nullptr, nullptr,
                   instance, nullptr);
    CreateWindowEx(0, u"BenchWhite", u"Popup", WS_POPUP | WS_VISIBLE, 60, 140, 160, 140, nullptr, nullptr,
                   instance, nullptr);
    MSG message{};
    while (GetMessage(&message, nullptr, 0, 0)) {
        DispatchMessage(&message);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    int repaints = argc > 1 ? std::atoi(argv[1]) : 500;
    testing_support::BootedMachine machine;
    machine->registerBuiltin(u"\\Windows\\benchpaint.exe", painterEntry);
    if (!machine->launch(u"benchpaint", u"").ok()) {
        std::fprintf(stderr, "cannot start the painting program\n");
        return 1;
    }
    // Gives the program time to create its windows and paint them once before the clock starts.
    machine->runFor(1000);
    // The title is needed as well as the class, because one of the popups is also a BenchWhite
    // window.
    HWND main = machine->findWindow(u"BenchWhite", std::u16string_view(u"Bench"));
    if (!main) {
        std::fprintf(stderr, "the painting program has no window\n");
        return 1;
    }
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repaints; ++i) {
        if (!machine->send(main, kRepaint, 0, 0).ok()) {
            std::fprintf(stderr, "the repaint request was not answered\n");
            return 1;
        }
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("full repaints: %d (7 windows, 240 x 320)\n", repaints);
    std::printf("host time per repaint: %.1f us\n", seconds * 1e6 / repaints);
    std::printf("repaints per host second: %.0f\n", repaints / seconds);
    return 0;
}
