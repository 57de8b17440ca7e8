// The object table, stock objects, system colours, pens, brushes and the object calls
// (SelectObject, DeleteObject, GetObject).
//
// Deleting a stock object or a system colour brush does nothing and returns FALSE. Deleting an
// object that a device context still has selected is refused (FALSE, ERROR_INVALID_PARAMETER): the object
// stays valid, and can be deleted once it has been selected out.
#include <algorithm>
#include <array>
#include <cstring>

#include "gdi/dc.h"
#include "gdi/gdi_objects.h"
#include "kernel/machine_context.h"

namespace platform::gdi {

namespace {

constexpr std::uintptr_t kStockBase = 0x100;
constexpr std::uintptr_t kSystemBrushBase = 0x200;
constexpr int kSystemColorCount = COLOR_STATICTEXT + 1;
// The platform lets the colour index carry this flag.
constexpr int kSystemColorIndexFlag = 0x40000000;

// The handset's colour scheme: white windows and dialogs, grey controls, a dark blue highlight
// and light yellow tips.
constexpr std::array<COLORREF, kSystemColorCount> kSystemColors = {
    RGB(224, 224, 224), // COLOR_SCROLLBAR
    RGB(255, 255, 255), // COLOR_BACKGROUND
    RGB(0, 0, 128),     // COLOR_ACTIVECAPTION
    RGB(128, 128, 128), // COLOR_INACTIVECAPTION
    RGB(192, 192, 192), // COLOR_MENU
    RGB(255, 255, 255), // COLOR_WINDOW
    RGB(0, 0, 0),       // COLOR_WINDOWFRAME
    RGB(0, 0, 0),       // COLOR_MENUTEXT
    RGB(0, 0, 0),       // COLOR_WINDOWTEXT
    RGB(255, 255, 255), // COLOR_CAPTIONTEXT
    RGB(192, 192, 192), // COLOR_ACTIVEBORDER
    RGB(192, 192, 192), // COLOR_INACTIVEBORDER
    RGB(128, 128, 128), // COLOR_APPWORKSPACE
    RGB(0, 0, 128),     // COLOR_HIGHLIGHT
    RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192), // COLOR_BTNFACE
    RGB(128, 128, 128), // COLOR_BTNSHADOW
    RGB(128, 128, 128), // COLOR_GRAYTEXT
    RGB(0, 0, 0),       // COLOR_BTNTEXT
    RGB(192, 192, 192), // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
    RGB(0, 0, 0),       // COLOR_3DDKSHADOW
    RGB(223, 223, 223), // COLOR_3DLIGHT
    RGB(0, 0, 0),       // COLOR_INFOTEXT
    RGB(255, 255, 225), // COLOR_INFOBK
    RGB(255, 255, 255), // COLOR_STATIC
    RGB(0, 0, 0),       // COLOR_STATICTEXT
};

struct StockTable {
    std::array<Brush, 6> brushes{{
        Brush{false, RGB(255, 255, 255), -1},
        Brush{false, RGB(192, 192, 192), -1},
        Brush{false, RGB(128, 128, 128), -1},
        Brush{false, RGB(64, 64, 64), -1},
        Brush{false, RGB(0, 0, 0), -1},
        Brush{true, 0, -1},
    }};
    std::array<Pen, 3> pens{{
        Pen{PS_SOLID, 1, RGB(255, 255, 255)},
        Pen{PS_SOLID, 1, RGB(0, 0, 0)},
        Pen{PS_NULL, 1, 0},
    }};
    Font systemFont;
    Font guiFont;
    std::array<Brush, kSystemColorCount> systemBrushes{};

    StockTable() {
        for (int i = 0; i < kSystemColorCount; ++i) {
            systemBrushes[static_cast<std::size_t>(i)] =
                Brush{false, kSystemColors[static_cast<std::size_t>(i)], i};
        }
    }
};

// Everything GDI keeps for a machine: its objects and the records of its stock objects (the
// stock fonts get their font records when first used).
//
// Every handle lookup goes through here, so the context keeps a direct pointer to its tables in
// its slot for them beside the attachment that owns them; the tables clear it as they go (the
// context is bound while its attachments are destroyed).
struct GdiTables {
    HandleTable<std::unique_ptr<GdiObject>> objects{HandleKind::GdiObject};
    StockTable stock;

    GdiTables() = default;
    GdiTables(const GdiTables&) = delete;
    GdiTables& operator=(const GdiTables&) = delete;
    ~GdiTables() {
        kernel::MachineContext& context = kernel::currentContext();
        if (context.current<GdiTables>() == this) {
            context.setCurrent<GdiTables>(nullptr);
        }
    }
};

GdiTables& tables() {
    kernel::MachineContext& context = kernel::currentContext();
    if (GdiTables* known = context.current<GdiTables>()) {
        return *known;
    }
    GdiTables& made = context.attachment<GdiTables>();
    context.setCurrent(&made);
    return made;
}

StockTable& stock() {
    return tables().stock;
}

bool isSystemBrush(HGDIOBJ object) {
    std::uintptr_t raw = rawHandle(object);
    return (raw & 3) == 0 && (raw >> 2) >= kSystemBrushBase &&
           (raw >> 2) < kSystemBrushBase + kSystemColorCount;
}

// A class brush may be a system colour index plus one instead of a handle.
bool isColorIndexBrush(HGDIOBJ object) {
    std::uintptr_t raw = rawHandle(object);
    return raw >= 1 && raw <= static_cast<std::uintptr_t>(kSystemColorCount);
}

bool selectedAnywhere(HGDIOBJ object) {
    bool selected = false;
    objects().forEach([&](std::uintptr_t, std::unique_ptr<GdiObject>& entry) {
        if (auto* dc = std::get_if<std::unique_ptr<DeviceContext>>(entry.get())) {
            const DeviceContext& c = **dc;
            if (c.pen == object || c.brush == object || c.font == object ||
                (c.bitmapHandle && c.bitmapHandle == object)) {
                selected = true;
            }
        }
    });
    return selected;
}

/// GetObject's copy: the size wanted without a buffer, else as much as fits.
template <typename T> int copyOut(const T& info, int size, LPVOID out) {
    if (!out) {
        return static_cast<int>(sizeof(T));
    }
    if (size < static_cast<int>(sizeof(T))) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(out, &info, sizeof(T));
    return static_cast<int>(sizeof(T));
}

} // namespace

Bitmap::Bitmap(int w, int h, bool mono)
    : width(std::max(w, 0)), height(std::max(h, 0)), monochrome(mono),
      pixels(static_cast<std::size_t>(width) * height, 0u) {}

HandleTable<std::unique_ptr<GdiObject>>& objects() {
    return tables().objects;
}

} // namespace platform::gdi

HGDIOBJ GetStockObject(int object) {
    using namespace platform::gdi;
    bool known =
        (object >= WHITE_BRUSH && object <= NULL_PEN) || object == SYSTEM_FONT || object == DEFAULT_GUI_FONT;
    if (!known) {
        return nullptr;
    }
    // Stock objects live below every table handle and are never freed.
    return reinterpret_cast<HGDIOBJ>((kStockBase + static_cast<std::uintptr_t>(object)) << 2);
}

namespace platform::gdi {

int stockIndex(HGDIOBJ object) {
    std::uintptr_t raw = rawHandle(object);
    if ((raw & 3) != 0) {
        return -1;
    }
    std::uintptr_t value = raw >> 2;
    if (value < kStockBase || value > kStockBase + DEFAULT_GUI_FONT) {
        return -1;
    }
    int index = static_cast<int>(value - kStockBase);
    bool known = index <= NULL_PEN || index == SYSTEM_FONT || index == DEFAULT_GUI_FONT;
    return known ? index : -1;
}

const Pen* findPen(HGDIOBJ pen) {
    int index = stockIndex(pen);
    if (index >= WHITE_PEN && index <= NULL_PEN) {
        return &stock().pens[static_cast<std::size_t>(index - WHITE_PEN)];
    }
    return findObject<Pen>(pen);
}

const Brush* findBrush(HGDIOBJ brush) {
    int index = stockIndex(brush);
    if (index >= WHITE_BRUSH && index <= NULL_BRUSH) {
        return &stock().brushes[static_cast<std::size_t>(index)];
    }
    if (isSystemBrush(brush)) {
        return &stock().systemBrushes[(rawHandle(brush) >> 2) - kSystemBrushBase];
    }
    if (isColorIndexBrush(brush)) {
        return &stock().systemBrushes[rawHandle(brush) - 1];
    }
    return findObject<Brush>(brush);
}

std::shared_ptr<Bitmap> findBitmap(HGDIOBJ bitmap) {
    auto* found = findObject<std::shared_ptr<Bitmap>>(bitmap);
    return found ? *found : nullptr;
}

HFONT insertFont(const LOGFONT& logFont, std::shared_ptr<FontRecord> record) {
    return insertObject<HFONT>(Font{logFont, std::move(record)});
}

Font* findFont(HGDIOBJ font) {
    int index = stockIndex(font);
    if (index == SYSTEM_FONT) {
        return &stock().systemFont;
    }
    if (index == DEFAULT_GUI_FONT) {
        return &stock().guiFont;
    }
    return findObject<Font>(font);
}

void setStockFont(int index, const LOGFONT& logFont, std::shared_ptr<FontRecord> record) {
    Font* font = index == SYSTEM_FONT        ? &stock().systemFont
                 : index == DEFAULT_GUI_FONT ? &stock().guiFont
                                             : nullptr;
    if (font) {
        *font = Font{logFont, std::move(record)};
    }
}

COLORREF systemColor(int index) {
    index &= ~kSystemColorIndexFlag;
    if (index < 0 || index >= kSystemColorCount) {
        return 0;
    }
    return kSystemColors[static_cast<std::size_t>(index)];
}

std::uint32_t toMonochrome(std::uint32_t pixel) {
    int r = static_cast<int>((pixel >> 16) & 0xff);
    int g = static_cast<int>((pixel >> 8) & 0xff);
    int b = static_cast<int>(pixel & 0xff);
    return (r * 30 + g * 59 + b * 11) >= 128 * 100 ? 0xFFFFFFu : 0u;
}

} // namespace platform::gdi

using namespace platform;
using namespace platform::gdi;

COLORREF GetSysColor(int index) {
    return systemColor(index);
}

HBRUSH GetSysColorBrush(int index) {
    index &= ~kSystemColorIndexFlag;
    if (index < 0 || index >= kSystemColorCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return reinterpret_cast<HBRUSH>((kSystemBrushBase + static_cast<std::uintptr_t>(index)) << 2);
}

HPEN CreatePen(int style, int width, COLORREF color) {
    if (style != PS_SOLID && style != PS_DASH && style != PS_NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return insertObject<HPEN>(Pen{style, std::max(width, 1), color & 0xFFFFFF});
}

HBRUSH CreateSolidBrush(COLORREF color) {
    return insertObject<HBRUSH>(Brush{false, color & 0xFFFFFF, -1});
}

BOOL DeleteObject(HGDIOBJ object) {
    if (stockIndex(object) >= 0 || isSystemBrush(object)) {
        return FALSE;
    }
    std::unique_ptr<GdiObject>* entry = objects().find(rawHandle(object));
    if (!entry) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    bool drawingObject = std::holds_alternative<Pen>(**entry) || std::holds_alternative<Brush>(**entry) ||
                         std::holds_alternative<Font>(**entry) ||
                         std::holds_alternative<std::shared_ptr<Bitmap>>(**entry);
    if (!drawingObject) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (selectedAnywhere(object)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    objects().erase(rawHandle(object));
    return TRUE;
}

int GetObject(HGDIOBJ object, int size, LPVOID out) {
    if (std::shared_ptr<Bitmap> bitmap = findBitmap(object)) {
        if (!out) {
            return static_cast<int>(sizeof(BITMAP));
        }
        if (size < static_cast<int>(sizeof(BITMAP))) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        BITMAP info{};
        info.bmType = 0;
        info.bmWidth = bitmap->width;
        info.bmHeight = bitmap->height;
        info.bmWidthBytes = bitmap->monochrome ? ((bitmap->width + 15) / 16) * 2 : bitmap->width * 4;
        info.bmPlanes = 1;
        info.bmBitsPixel = bitmap->monochrome ? 1 : 32;
        info.bmBits = nullptr;
        std::memcpy(out, &info, sizeof(info));
        return static_cast<int>(sizeof(BITMAP));
    }
    if (const Pen* pen = findPen(object)) {
        LOGPEN info{static_cast<UINT>(pen->style), POINT{pen->width, 0}, pen->color};
        return copyOut(info, size, out);
    }
    // A colour index plus one is a class brush only, not an object.
    if (const Brush* brush = rawHandle(object) > kSystemColorCount ? findBrush(object) : nullptr) {
        LOGBRUSH info{brush->null ? static_cast<UINT>(BS_NULL) : static_cast<UINT>(BS_SOLID), brush->color,
                      0};
        return copyOut(info, size, out);
    }
    if (Font* font = findFont(object)) {
        if (!out) {
            return static_cast<int>(sizeof(LOGFONT));
        }
        int copied = std::min(size, static_cast<int>(sizeof(LOGFONT)));
        if (copied <= 0) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        std::memcpy(out, &font->logFont, static_cast<std::size_t>(copied));
        return copied;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
}
