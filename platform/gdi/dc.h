// Device contexts: what a drawing call draws into, where and through which clip.
//
// A device context targets a surface: the screen (window and screen contexts) or the bitmap
// selected into a memory context. Logical coordinates become surface coordinates by adding the
// context's origin (the client area's or window's top-left on the screen; 0,0 for a memory
// context). The clip is a list of disjoint rectangles in surface coordinates:
//  - screen context: the screen;
//  - window context: the window's rectangle, cut to each ancestor's, minus the visible top-level
//    windows above its own top-level window and minus its own visible children; during
//    BeginPaint also cut to the window's update rectangle. A window that is hidden has an empty
//    clip. The clip follows later moves of windows: it is recomputed when the window layout has
//    changed: it is recomputed for every drawing call (a handful of windows makes that cheap), so a
//    context stays right however long it is kept.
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
#include <vector>

#include "gdi/gdi_objects.h"

namespace platform::gdi {

enum class DcKind { Screen, Window, Memory };

struct DeviceContext {
    DcKind kind = DcKind::Memory;
    HWND window = nullptr;          // the window of a window context
    bool wholeWindow = false;       // GetWindowDC (windows have no frame: the same as the client area)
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

    // Computed: see drawTarget().
    POINT origin{0, 0};
    std::vector<RECT> clip;
};

/// What a drawing call needs of a device context, computed fresh (the clip is brought up to date).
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

/// Intersection of two rectangles (empty rectangles have right <= left or bottom <= top).
RECT intersect(const RECT& a, const RECT& b);
bool isEmpty(const RECT& r);
/// Cuts a rectangle out of a list of disjoint rectangles.
void subtract(std::vector<RECT>& rects, const RECT& cut);

} // namespace platform::gdi
