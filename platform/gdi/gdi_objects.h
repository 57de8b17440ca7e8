// The graphics objects of the device: surfaces (bitmaps), pens, brushes, fonts, icons, image lists
// and device contexts, all kept in one table whose handles carry a generation number. One table
// for every kind means a handle of one kind given where another is expected is recognised as
// the wrong kind, and a deleted or forged handle finds nothing.
//
// Stock objects are not in the table: their handles are (0x100 + index) << 2 (see
// GetStockObject), below every table handle, and they are never deleted.
//
// The tables belong to the machine context of the caller (kernel/machine_context.h): each machine
// has its own, made with it and gone with it, and a host thread that runs no machine (a tool or a
// test drawing into memory bitmaps) has its own too. The font engine's caches stay process-wide:
// they hold faces read from the host's font folders and sized renderings of them, nothing a
// machine can change.
#pragma once

#include <cstdint>
#include <cwchar>
#include <memory>
#include <variant>
#include <vector>

#include "platform/gdi.h"
#include "platform/host/handle_table.h"
#include "platform/kernel.h"

namespace platform::gdi {

/// Pixels of a bitmap or the screen: 0x00RRGGBB, rows from the top. A monochrome surface keeps
/// only 0x000000 (bit 0) and 0xFFFFFF (bit 1).
struct SurfaceView {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    bool monochrome = false;

    explicit operator bool() const { return pixels != nullptr; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    std::uint32_t* row(int y) const { return pixels + static_cast<std::size_t>(y) * width; }
};

/// Sets `count` pixels from `first` on to `pixel`. A plain loop stores one pixel at a time, and
/// filling backgrounds is most of what a repaint writes; the C library's wide-character fill
/// stores a 32-bit pattern as wide as the processor allows.
inline void fillPixels(std::uint32_t* first, std::size_t count, std::uint32_t pixel) {
    static_assert(sizeof(wchar_t) == sizeof(std::uint32_t), "pixels are filled as wide characters");
    std::wmemset(reinterpret_cast<wchar_t*>(first), static_cast<wchar_t>(pixel), count);
}

/// A bitmap: its own pixels.
struct Bitmap {
    int width = 0;
    int height = 0;
    bool monochrome = false;
    std::vector<std::uint32_t> pixels;
    int selectedIn = 0; // how many memory device contexts have it selected (0 or 1)

    Bitmap(int w, int h, bool mono);
    SurfaceView view() {
        return SurfaceView{pixels.empty() ? nullptr : pixels.data(), width, height, monochrome};
    }
};

struct Pen {
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct Brush {
    bool null = false;
    COLORREF color = 0;
    int systemColor = -1; // a system colour brush follows its colour
};

/// Defined by the font code: whatever it needs to render a font (faces, sizes, caches).
struct FontRecord;

struct Font {
    LOGFONT logFont{};
    std::shared_ptr<FontRecord> record;
};

/// An icon: a colour picture and an AND mask of the same size (bit 1: transparent).
struct Icon {
    std::shared_ptr<Bitmap> color;
    std::shared_ptr<Bitmap> mask;
    bool isIcon = true;
    DWORD hotspotX = 0;
    DWORD hotspotY = 0;
};

struct ImageList {
    int width = 0;
    int height = 0;
    UINT flags = 0;
    struct Image {
        std::shared_ptr<Bitmap> color;
        std::shared_ptr<Bitmap> mask; // null: opaque
    };
    std::vector<Image> images;
};

struct DeviceContext; // dc.h

using GdiObject =
    std::variant<std::shared_ptr<Bitmap>, Pen, Brush, Font, Icon, ImageList, std::unique_ptr<DeviceContext>>;

/// The table of every graphics object of the running machine.
HandleTable<std::unique_ptr<GdiObject>>& objects();

template <typename Handle> std::uintptr_t rawHandle(Handle handle) {
    return reinterpret_cast<std::uintptr_t>(handle);
}

/// The object of a handle if it is of kind T; nullptr for a stale, forged or other handle.
template <typename T, typename Handle> T* findObject(Handle handle) {
    std::unique_ptr<GdiObject>* slot = objects().find(rawHandle(handle));
    return slot ? std::get_if<T>(slot->get()) : nullptr;
}

template <typename Handle, typename T> Handle insertObject(T value) {
    return reinterpret_cast<Handle>(objects().insert(std::make_unique<GdiObject>(std::move(value))));
}

/// The stock object index of a stock handle, or -1.
int stockIndex(HGDIOBJ object);
/// Pens and brushes, stock or created; nullptr for a handle that is neither.
const Pen* findPen(HGDIOBJ pen);
const Brush* findBrush(HGDIOBJ brush);
/// The bitmap of a handle (nullptr for a stale one).
std::shared_ptr<Bitmap> findBitmap(HGDIOBJ bitmap);

// Fonts. The font code creates font objects here and reads them back; the two stock fonts get
// their record from it through setStockFont. A device context starts with SYSTEM_FONT selected.

/// Makes a font object; the handle is an HFONT that SelectObject, GetObject and DeleteObject know.
HFONT insertFont(const LOGFONT& logFont, std::shared_ptr<FontRecord> record);
/// The font of a handle, created or stock (SYSTEM_FONT, DEFAULT_GUI_FONT); nullptr otherwise. A
/// stock font has a null record until setStockFont gave it one.
Font* findFont(HGDIOBJ font);
/// Gives a stock font (SYSTEM_FONT or DEFAULT_GUI_FONT) its description and record.
void setStockFont(int index, const LOGFONT& logFont, std::shared_ptr<FontRecord> record);

/// The system colour table (COLOR_x), 0x00BBGGRR like every COLORREF.
COLORREF systemColor(int index);

/// Pixels in surfaces are 0x00RRGGBB; a COLORREF is 0x00BBGGRR.
constexpr std::uint32_t toPixel(COLORREF color) {
    return ((color & 0xff) << 16) | (color & 0xff00) | ((color >> 16) & 0xff);
}
constexpr COLORREF toColorRef(std::uint32_t pixel) {
    return ((pixel >> 16) & 0xff) | (pixel & 0xff00) | ((pixel & 0xff) << 16);
}
/// A colour as a monochrome surface keeps it: white for light colours, black for dark ones.
std::uint32_t toMonochrome(std::uint32_t pixel);

} // namespace platform::gdi
