// Host time for text as the resident program paints it: the tips window's cycle (make the bold
// and the normal 9-point fonts, measure the tip with DrawText's calc rectangle, draw it centred
// in a bitmap, delete the fonts) and a Today-strip-like line with a Chinese name, repeated with the
// font caches warm. The first cycle, which opens the faces and renders the glyphs, is timed apart.
// Prints the time per cycle and cycles per host second.
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "support/booted_machine.h"

namespace {

LOGFONT tahoma(LONG height, LONG weight) {
    LOGFONT font{};
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = CLEARTYPE_QUALITY;
    std::u16string name = u"Tahoma";
    std::copy(name.begin(), name.end(), font.lfFaceName);
    return font;
}

void cycle(HDC dc) {
    LOGFONT boldDescription = tahoma(-12, FW_BOLD);
    LOGFONT normalDescription = tahoma(-12, FW_NORMAL);
    LOGFONT listDescription = tahoma(-11, FW_NORMAL);
    HFONT bold = CreateFontIndirect(&boldDescription);
    HFONT normal = CreateFontIndirect(&normalDescription);
    HFONT list = CreateFontIndirect(&listDescription);
    HGDIOBJ old = SelectObject(dc, bold);
    RECT size{0, 0, 240, 2048};
    DrawText(dc, u"Battery: 87%", -1, &size, DT_CALCRECT);
    SelectObject(dc, normal);
    SetBkMode(dc, TRANSPARENT);
    DrawText(dc, u"Battery: 87%", -1, &size, DT_CENTER | DT_VCENTER);
    SelectObject(dc, list);
    RECT row{0, 20, 240, 40};
    DrawText(dc, u"\u6A94\u6848\u7E3D\u7BA1 Free memory: 12.3 MB", -1, &row, DT_SINGLELINE | DT_VCENTER);
    SelectObject(dc, old);
    DeleteObject(bold);
    DeleteObject(normal);
    DeleteObject(list);
}

} // namespace

int main() {
    testing_support::BootedMachine machine;
    constexpr int kCycles = 5000;
    double firstMs = 0;
    double warmMs = 0;
    machine->execute([&] {
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 240, 60);
        ReleaseDC(nullptr, screen);
        HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
        auto start = std::chrono::steady_clock::now();
        cycle(dc);
        auto warm = std::chrono::steady_clock::now();
        for (int i = 0; i < kCycles; ++i) {
            cycle(dc);
        }
        auto end = std::chrono::steady_clock::now();
        firstMs = std::chrono::duration<double, std::milli>(warm - start).count();
        warmMs = std::chrono::duration<double, std::milli>(end - warm).count();
        SelectObject(dc, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(dc);
    });
    std::printf("first cycle (faces opened, glyphs rendered): %.3f ms\n", firstMs);
    std::printf("warm cycle: %.4f ms, %.0f cycles per host second\n", warmMs / kCycles,
                kCycles * 1000.0 / warmMs);
    return 0;
}
