// Device contexts: making and releasing them, their clip, their attributes, SelectObject and
// GetDeviceCaps.
#include "gdi/dc.h"

#include <algorithm>
#include <unordered_map>

#include "gdi/screen.h"
#include "kernel/machine_context.h"

namespace platform::gdi {

namespace {

constexpr RECT kNoRect{0, 0, 0, 0};

// The window system's functions: code, not state, so they are the same for every machine.
WindowRegionSource g_regionSource;
WindowTextSink g_textSink = nullptr;

// Memory contexts draw into their selected bitmap, the other kinds into the screen. An empty view
// stands for having nothing to draw on, and the size is tested before row(0) is asked for, since a
// screen without rows has no first row.
SurfaceView surfaceOf(DeviceContext& dc) {
    if (dc.kind == DcKind::Memory) {
        return dc.bitmap ? dc.bitmap->view() : SurfaceView{};
    }
    Screen* screen = currentScreen();
    if (!screen || screen->width() <= 0 || screen->height() <= 0) {
        return SurfaceView{};
    }
    return SurfaceView{screen->row(0), screen->width(), screen->height(), false};
}

// Works out a window context's origin and clip from the window system's region. Clip and origin
// are reset first, so each early return leaves an empty clip and nothing is drawn.
void computeWindowClip(DeviceContext& dc, const SurfaceView& surface) {
    dc.clip.clear();
    dc.origin = POINT{0, 0};
    WindowRegion region;
    if (!g_regionSource.regionOf || !g_regionSource.regionOf(dc.window, region)) {
        return;
    }
    // The origin is taken even for a hidden window, so coordinates still convert while the clip
    // stays empty.
    dc.origin = region.origin;
    if (!region.shown) {
        return;
    }
    RECT visible = intersect(region.bounds, RECT{0, 0, surface.width, surface.height});
    if (!dc.wholeWindow) {
        visible = intersect(visible, region.client);
    }
    // The update rectangle is in client coordinates and has to move to the screen before it is
    // intersected: with the origin at 10,20, an update rectangle of 0,0,50,30 becomes 10,20,60,50.
    if (dc.painting) {
        visible = intersect(visible, offset(dc.paintRect, dc.origin.x, dc.origin.y));
    }
    if (isEmpty(visible)) {
        return;
    }
    dc.clip.push_back(visible);
    // The list starts as one rectangle and each cut may split what is left, so the pieces stay
    // disjoint whatever the order of the covering windows.
    for (const RECT& cut : region.covered) {
        subtract(dc.clip, cut);
    }
}

// The clips worked out for each window in the current layout, so that another context made for the
// same part of the same window (each repaint's BeginPaint, for one) takes the clip as it is instead
// of cutting it again from every window above: a repaint of many overlapping windows then costs
// the same per window however many there are. Forgotten whenever the layout changes.
struct KnownClip {
    bool wholeWindow = false;
    bool painting = false;
    RECT paintRect{};
    int width = 0;
    int height = 0;
    POINT origin{};
    std::vector<RECT> clip;

    // The update rectangle is compared only for paint contexts, because computeWindowClip ignores
    // it for the others. A new input to that function needs a field and a test here, or a stale
    // clip would be reused.
    bool sameRequest(const DeviceContext& dc, const SurfaceView& surface) const {
        return wholeWindow == dc.wholeWindow && painting == dc.painting &&
               (!painting || sameRect(paintRect, dc.paintRect)) && width == surface.width &&
               height == surface.height;
    }
};

struct KnownClips {
    std::uint64_t generation = 0;
    std::unordered_map<HWND, KnownClip> byWindow;
};

// Holds one entry per window, in the running machine's own attachment. A different request for the
// same window, such as the whole window after the client area, replaces the entry instead of
// adding one.
void windowClip(DeviceContext& dc, const SurfaceView& surface, std::uint64_t generation) {
    KnownClips& known = kernel::currentContext().attachment<KnownClips>();
    // All entries go at once when the generation differs, since a change to one window can alter
    // what covers another.
    if (known.generation != generation) {
        known.byWindow.clear();
        known.generation = generation;
    }
    auto found = known.byWindow.find(dc.window);
    if (found != known.byWindow.end() && found->second.sameRequest(dc, surface)) {
        dc.origin = found->second.origin;
        dc.clip = found->second.clip;
        return;
    }
    computeWindowClip(dc, surface);
    // pixelAt and fill trust the clip for their bounds, so no rectangle may remain when there is
    // no surface behind it.
    if (!surface) {
        dc.clip.clear();
    }
    known.byWindow[dc.window] = KnownClip{dc.wholeWindow, dc.painting, dc.paintRect, surface.width,
                                          surface.height, dc.origin,   dc.clip};
}

std::uint64_t currentLayoutGeneration() {
    return g_regionSource.layoutGeneration ? g_regionSource.layoutGeneration() : 0;
}

// Brings origin and clip up to date before drawing. Memory and screen contexts are worked out each
// time, which is how a newly selected bitmap's size takes effect; window contexts go first to
// their own kept clip, then to the clips known per window, and only then to a new computation.
void refresh(DeviceContext& dc, const SurfaceView& surface) {
    switch (dc.kind) {
    case DcKind::Memory:
    case DcKind::Screen:
        dc.origin = POINT{0, 0};
        dc.clip.clear();
        if (surface) {
            dc.clip.push_back(RECT{0, 0, surface.width, surface.height});
        }
        break;
    case DcKind::Window: {
        std::uint64_t generation = currentLayoutGeneration();
        // clipKnown tells a new context from one already computed: without a layoutGeneration
        // function the generation is 0, which is also what a new context holds.
        if (dc.clipKnown && dc.clipGeneration == generation && dc.clipWidth == surface.width &&
            dc.clipHeight == surface.height) {
            break;
        }
        windowClip(dc, surface, generation);
        dc.clipKnown = true;
        dc.clipGeneration = generation;
        dc.clipWidth = surface.width;
        dc.clipHeight = surface.height;
        break;
    }
    }
}

// Every new context passes through here, so it has a pen, a brush and a font before its handle is
// given out. The object table then owns it, and pointers from findDC last only until the handle is
// erased.
HDC insertDC(std::unique_ptr<DeviceContext> dc) {
    dc->pen = GetStockObject(BLACK_PEN);
    dc->brush = GetStockObject(WHITE_BRUSH);
    dc->font = GetStockObject(SYSTEM_FONT);
    return insertObject<HDC>(std::move(dc));
}

} // namespace

void setWindowRegionSource(WindowRegionSource source) {
    g_regionSource = source;
}

void setWindowTextSink(WindowTextSink sink) {
    g_textSink = sink;
}

void reportWindowText(const DeviceContext& dc, std::u16string_view text) {
    // Memory and screen contexts have no window, so their text is not reported.
    if (g_textSink && dc.window && !text.empty()) {
        g_textSink(dc.window, text);
    }
}

// Rebuilds the list with each overlapped rectangle replaced by what remains around the overlap.
// Cutting 3,4,6,8 out of 0,0,10,10 leaves 0,0,10,4 above, 0,8,10,10 below, 0,4,3,8 on the left and
// 6,4,10,8 on the right. A rectangle wholly inside the cut leaves no piece.
void subtract(std::vector<RECT>& rects, const RECT& cut) {
    if (isEmpty(cut)) {
        return;
    }
    std::vector<RECT> out;
    out.reserve(rects.size() + 4);
    for (const RECT& r : rects) {
        RECT overlap = intersect(r, cut);
        if (isEmpty(overlap)) {
            out.push_back(r);
            continue;
        }
        // Up to four pieces: above, below, then left and right of the overlap's band.
        if (overlap.top > r.top) {
            out.push_back(RECT{r.left, r.top, r.right, overlap.top});
        }
        if (overlap.bottom < r.bottom) {
            out.push_back(RECT{r.left, overlap.bottom, r.right, r.bottom});
        }
        if (overlap.left > r.left) {
            out.push_back(RECT{r.left, overlap.top, overlap.left, overlap.bottom});
        }
        if (overlap.right < r.right) {
            out.push_back(RECT{overlap.right, overlap.top, r.right, overlap.bottom});
        }
    }
    rects = std::move(out);
}

std::uint32_t* DrawTarget::pixelAt(int x, int y) const {
    if (!clip) {
        return nullptr;
    }
    for (const RECT& r : *clip) {
        // Right and bottom edges are outside, so neighbouring rectangles never share a pixel. The
        // clip lies inside the surface, which keeps the row and the offset in range without
        // another test.
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
            return surface.row(y) + x;
        }
    }
    return nullptr;
}

void DrawTarget::fill(const RECT& rect, std::uint32_t pixel) const {
    if (!clip) {
        return;
    }
    if (surface.monochrome) {
        pixel = toMonochrome(pixel);
    }
    for (const RECT& r : *clip) {
        RECT part = intersect(r, rect);
        // Skipping empty parts also keeps the width positive before it is cast to an unsigned
        // count.
        if (isEmpty(part)) {
            continue;
        }
        for (int y = part.top; y < part.bottom; ++y) {
            fillPixels(surface.row(y) + part.left, static_cast<std::size_t>(part.right - part.left), pixel);
        }
    }
}

RECT DrawTarget::clipBounds() const {
    if (!clip || clip->empty()) {
        return kNoRect;
    }
    // Starts from a real rectangle, because an all-zero start would stretch the bounds to 0,0. The
    // result may take in covered areas between the pieces: 10,10,20,20 and 30,5,40,15 give
    // 10,5,40,20.
    RECT bounds = clip->front();
    for (const RECT& r : *clip) {
        bounds.left = std::min(bounds.left, r.left);
        bounds.top = std::min(bounds.top, r.top);
        bounds.right = std::max(bounds.right, r.right);
        bounds.bottom = std::max(bounds.bottom, r.bottom);
    }
    return bounds;
}

DeviceContext* findDC(HDC dc) {
    auto* found = findObject<std::unique_ptr<DeviceContext>>(dc);
    return found ? found->get() : nullptr;
}

DrawTarget drawTarget(HDC handle) {
    DeviceContext* dc = findDC(handle);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return DrawTarget{};
    }
    // The surface comes first because the clip is cut to its size. The target points at the
    // context's own clip, so it must not be used after the context is deleted, and should be
    // fetched again after another bitmap is selected.
    SurfaceView surface = surfaceOf(*dc);
    refresh(*dc, surface);
    return DrawTarget{dc, surface, dc->origin, &dc->clip};
}

HDC createWindowDC(HWND window, bool wholeWindow, bool painting, const RECT& paintRect) {
    auto dc = std::make_unique<DeviceContext>();
    // A null window means the whole screen, and the window-only fields then have no effect on the
    // clip.
    dc->kind = window ? DcKind::Window : DcKind::Screen;
    dc->window = window;
    dc->wholeWindow = wholeWindow;
    dc->painting = painting;
    dc->paintRect = paintRect;
    return insertDC(std::move(dc));
}

bool releaseWindowDC(HDC handle) {
    DeviceContext* dc = findDC(handle);
    // Memory contexts are refused because DeleteDC also has their bitmaps to settle.
    if (!dc || dc->kind == DcKind::Memory) {
        return false;
    }
    objects().erase(rawHandle(handle));
    return true;
}

} // namespace platform::gdi

using namespace platform;
using namespace platform::gdi;

int ReleaseDC(HWND, HDC dc) {
    DeviceContext* context = findDC(dc);
    // The window argument is ignored. A context made for painting is refused here, while
    // releaseWindowDC itself accepts it.
    if (!context || context->painting) {
        return 0;
    }
    return releaseWindowDC(dc) ? 1 : 0;
}

HDC CreateCompatibleDC(HDC dc) {
    // The given context is only checked, and nothing is copied from it; null is accepted.
    if (dc && !findDC(dc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto context = std::make_unique<DeviceContext>();
    context->kind = DcKind::Memory;
    // A fresh memory context draws into a 1 x 1 monochrome bitmap of its own, deleted with the
    // context unless it was selected out.
    context->bitmap = std::make_shared<Bitmap>(1, 1, true);
    // Counted as selected from the start, so SelectObject refuses to put this bitmap into a second
    // context. The context and the object table share its ownership.
    context->bitmap->selectedIn = 1;
    context->ownBitmap = insertObject<HBITMAP>(context->bitmap);
    context->bitmapHandle = context->ownBitmap;
    return insertDC(std::move(context));
}

BOOL DeleteDC(HDC dc) {
    DeviceContext* context = findDC(dc);
    if (!context) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (context->kind != DcKind::Memory) {
        // Window contexts are given back with ReleaseDC or EndPaint.
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Both handles are read before the erase, which destroys the context they are stored in.
    HBITMAP selected = context->bitmapHandle;
    HBITMAP own = context->ownBitmap;
    if (auto bitmap = findBitmap(selected)) {
        bitmap->selectedIn = std::max(bitmap->selectedIn - 1, 0);
    }
    objects().erase(rawHandle(dc));
    // If another bitmap is selected at this point, the context's first bitmap was handed to the
    // caller by SelectObject and its handle stays valid.
    if (own && selected == own) {
        objects().erase(rawHandle(own));
    }
    return TRUE;
}

int GetDeviceCaps(HDC dc, int index) {
    // Going through drawTarget makes the answers follow the surface: a window context reports the
    // screen's size, not the window's, and a new memory context reports 1 x 1 at 1 bit per pixel.
    DrawTarget target = drawTarget(dc);
    if (!target) {
        return 0;
    }
    switch (index) {
    case HORZRES:
        return target.surface.width;
    case VERTRES:
        return target.surface.height;
    case BITSPIXEL:
        return target.surface.monochrome ? 1 : 32;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    default:
        return 0;
    }
}

// The kind of object is found by trying each look-up in turn, and the object replaced is returned
// so that the caller can select it back.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    DeviceContext* context = findDC(dc);
    if (!context) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (findPen(object)) {
        return std::exchange(context->pen, object);
    }
    // Small values are system colour indexes plus one, which stand for brushes elsewhere in the
    // API but are not objects that can be selected.
    if (findBrush(object) && reinterpret_cast<std::uintptr_t>(object) > COLOR_STATICTEXT + 1) {
        return std::exchange(context->brush, object);
    }
    if (findFont(object)) {
        return std::exchange(context->font, object);
    }
    if (std::shared_ptr<Bitmap> bitmap = findBitmap(object)) {
        if (context->kind != DcKind::Memory) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // Tested before the selectedIn check, which would otherwise refuse a bitmap for being
        // selected in this very context.
        if (context->bitmapHandle == object) {
            return object;
        }
        if (bitmap->selectedIn > 0) {
            // A bitmap can be selected into one memory context at a time.
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // The old bitmap is freed for other contexts only once nothing can fail any more, so a
        // refused call leaves the selection as it was.
        HBITMAP previous = context->bitmapHandle;
        if (auto old = findBitmap(previous)) {
            old->selectedIn = std::max(old->selectedIn - 1, 0);
        }
        bitmap->selectedIn = 1;
        context->bitmap = bitmap;
        context->bitmapHandle = static_cast<HBITMAP>(object);
        return previous;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

namespace {

/// Sets one of a context's colours (only its RGB bits count) and returns the one it replaces.
COLORREF exchangeColor(HDC dc, COLORREF DeviceContext::*field, COLORREF color) {
    DeviceContext* context = findDC(dc);
    if (!context) {
        SetLastError(ERROR_INVALID_HANDLE);
        return CLR_INVALID;
    }
    return std::exchange(context->*field, color & 0xFFFFFF);
}

} // namespace

COLORREF SetTextColor(HDC dc, COLORREF color) {
    return exchangeColor(dc, &DeviceContext::textColor, color);
}

COLORREF GetTextColor(HDC dc) {
    DeviceContext* context = findDC(dc);
    return context ? context->textColor : CLR_INVALID;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
    return exchangeColor(dc, &DeviceContext::bkColor, color);
}

COLORREF GetBkColor(HDC dc) {
    DeviceContext* context = findDC(dc);
    return context ? context->bkColor : CLR_INVALID;
}

int SetBkMode(HDC dc, int mode) {
    DeviceContext* context = findDC(dc);
    if (!context || (mode != TRANSPARENT && mode != OPAQUE)) {
        // The handle error takes precedence over the mode error. The 0 returned is neither of the
        // two modes, so it cannot be mistaken for a previous one.
        SetLastError(context ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return 0;
    }
    return std::exchange(context->bkMode, mode);
}
