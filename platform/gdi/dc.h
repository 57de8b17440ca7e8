// Device contexts: what a drawing call draws into, where and through which clip.
//
// A device context targets a surface: the screen (window and screen contexts) or the bitmap
// selected into a memory context. Logical coordinates become surface coordinates by adding the
// context's origin (the client area's or window's top-left on the screen; 0,0 for a memory
// context). The clip is a list of disjoint rectangles in surface coordinates:
//  - screen context: the screen;
//  - window context: the window's rectangle (its client area but for GetWindowDC), cut to each ancestor's,
//  minus the visible top-level
//    windows above its own top-level window and minus its own visible children; during
//    BeginPaint also cut to the window's update rectangle. A window that is hidden has an empty
//    clip. GDI knows nothing of windows: the window system hands it a window's region through
//    the WindowRegionSource it installs, together with a layout generation that moves whenever a
//    window is created, destroyed, shown, hidden, moved, resized or restacked. A window context
//    keeps its clip until the generation (or the surface's size) moves, so drawing calls between
//    two layout changes do not ask the window system anything, and a context kept across a
//    change still follows it.
//  - memory context: the selected bitmap.
//
// Drawing code (lines, blits and the font code's glyphs) goes through a DrawTarget:
//
//     DrawTarget target = drawTarget(dc);     // fails (empty) for a stale handle
//     if (!target) return FALSE;
//     int sx = target.origin.x + x, sy = target.origin.y + y;
//     if (std::uint32_t* p = target.pixelAt(sx, sy)) *p = pixel;   // 0x00RRGGBB
//
// pixelAt is nullptr outside the clip; on a monochrome target store only 0 or 0xFFFFFF
// (toMonochrome()). Text attributes (textColor, bkColor, bkMode, font) are read from
// target.dc. Everything runs on the simulated CPU: no locks.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "gdi/gdi_objects.h"
#include "platform/host/rect.h"

namespace platform::gdi {

enum class DcKind { Screen, Window, Memory };

struct DeviceContext {
    DcKind kind = DcKind::Memory;
    HWND window = nullptr;          // the window of a window context
    bool wholeWindow = false;       // GetWindowDC: the scroll bars beside the client area too
    bool painting = false;          // made by BeginPaint: clipped to the update rectangle
    RECT paintRect{};               // the update rectangle, client coordinates (painting only)
    std::shared_ptr<Bitmap> bitmap; // the selected bitmap of a memory context
    HBITMAP bitmapHandle = nullptr; // its handle
    HBITMAP ownBitmap = nullptr;    // the 1 x 1 monochrome bitmap a memory context starts with

    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    HGDIOBJ pen = nullptr;   // set to the stock black pen when made
    HGDIOBJ brush = nullptr; // the stock white brush
    HGDIOBJ font = nullptr;  // the stock system font
    POINT position{0, 0};    // the current position of MoveToEx and LineTo

    // Computed: see drawTarget(). A window context's clip is kept while clipGeneration is the
    // current layout generation and the surface keeps clipWidth x clipHeight.
    POINT origin{0, 0};
    std::vector<RECT> clip;
    bool clipKnown = false;
    std::uint64_t clipGeneration = 0;
    int clipWidth = 0;
    int clipHeight = 0;
};

/// What the window system tells GDI of a window: where it is and what of the screen it may draw
/// on. Screen coordinates throughout.
struct WindowRegion {
    POINT origin{0, 0};        // the window's top-left
    bool shown = false;        // the window and all its ancestors are visible
    RECT bounds{};             // its rectangle cut to each ancestor's
    RECT client{};             // its client area (the window less its scroll bars)
    std::vector<RECT> covered; // what is drawn over it (windows above, its own children), in order
};

/// The window system's side of window contexts. Both are plain functions of the running machine's
/// window system, so one source serves every machine.
struct WindowRegionSource {
    /// Moves whenever a change of the windows can change any window's region.
    std::uint64_t (*layoutGeneration)() = nullptr;
    /// The region of a window; false when there is no such window.
    bool (*regionOf)(HWND window, WindowRegion& region) = nullptr;
};

/// Installs the window system's source (done once, when a window system is made). Without one,
/// window contexts draw nothing.
void setWindowRegionSource(WindowRegionSource source);

/// Told of the text that DrawText and ExtTextOut draw into a window's context (the window
/// system's side; one plain function serves every machine).
using WindowTextSink = void (*)(HWND window, std::u16string_view text);
/// Installs the sink (done once, when a window system is made).
void setWindowTextSink(WindowTextSink sink);
/// Hands drawn text to the sink when the context belongs to a window.
void reportWindowText(const DeviceContext& dc, std::u16string_view text);

/// What a drawing call needs of a device context, with its clip brought up to date.
struct DrawTarget {
    DeviceContext* dc = nullptr;
    SurfaceView surface;
    POINT origin{0, 0};                      // surface coordinates of logical 0,0
    const std::vector<RECT>* clip = nullptr; // surface coordinates, disjoint, inside the surface

    explicit operator bool() const { return dc != nullptr; }
    /// The pixel at a surface point if it is inside the clip, else nullptr.
    std::uint32_t* pixelAt(int x, int y) const;
    /// Fills a rectangle of surface coordinates, cut to the clip.
    void fill(const RECT& rect, std::uint32_t pixel) const;
    /// The clip's bounding rectangle (surface coordinates); empty when nothing can be drawn.
    RECT clipBounds() const;
};

/// The device context of a handle, or nullptr (stale, forged, or another kind of object).
DeviceContext* findDC(HDC dc);
/// The target of a device context; empty for a bad handle (the error is set). A context whose
/// surface is gone (no screen) has a target with an empty clip.
DrawTarget drawTarget(HDC dc);

/// Makes a window context (BeginPaint with painting set and the update rectangle).
HDC createWindowDC(HWND window, bool wholeWindow, bool painting, const RECT& paintRect);
/// Deletes a window or paint context; false for a bad handle.
bool releaseWindowDC(HDC dc);

using platform::intersect;
using platform::isEmpty;

/// Cuts a rectangle out of a list of disjoint rectangles.
void subtract(std::vector<RECT>& rects, const RECT& cut);

} // namespace platform::gdi
