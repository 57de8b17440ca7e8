// Icons: a colour picture and a monochrome mask, kept as copies of the bitmaps they were made of.
//
// Drawing (DI_NORMAL) applies the mask, then the colour: where the mask is white the destination
// shows through, elsewhere the colour is drawn. Icons here have no inverting pixels, so the colour
// is copied rather than combined, which also keeps a colour bitmap that is not black under its
// mask from tinting the background. An icon without a colour bitmap is a monochrome icon: its mask
// is twice as high, the AND mask on top and the picture below.
#include <algorithm>

#include "gdi/bitmaps.h"
#include "resources/icon_origin.h"

using namespace platform;
using namespace platform::gdi;

namespace {

std::shared_ptr<Bitmap> monochromeCopy(const Bitmap& source, int top, int height) {
    auto out = std::make_shared<Bitmap>(source.width, height, true);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < source.width; ++x) {
            std::uint32_t pixel = source.pixels[static_cast<std::size_t>(top + y) * source.width + x];
            out->pixels[static_cast<std::size_t>(y) * source.width + x] = toMonochrome(pixel);
        }
    }
    return out;
}

} // namespace

HICON CreateIconIndirect(const ICONINFO* info) {
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::shared_ptr<Bitmap> mask = findBitmap(info->hbmMask);
    std::shared_ptr<Bitmap> color = info->hbmColor ? findBitmap(info->hbmColor) : nullptr;
    if (!mask || (info->hbmColor && !color)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Icon icon;
    icon.isIcon = info->fIcon != FALSE;
    icon.hotspotX = info->xHotspot;
    icon.hotspotY = info->yHotspot;
    if (color) {
        if (color->width != mask->width || color->height != mask->height) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        icon.color = copyBitmap(*color);
        icon.color->monochrome = false;
        icon.mask = monochromeCopy(*mask, 0, mask->height);
    } else {
        if (mask->height < 2 || mask->height % 2 != 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        int half = mask->height / 2;
        icon.mask = monochromeCopy(*mask, 0, half);
        icon.color = monochromeCopy(*mask, half, half);
        icon.color->monochrome = false;
    }
    icon.color->selectedIn = 0;
    return insertObject<HICON>(std::move(icon));
}

BOOL GetIconInfo(HICON handle, ICONINFO* info) {
    const Icon* icon = findObject<Icon>(handle);
    if (!icon || !info) {
        SetLastError(icon ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The caller owns the bitmaps it is given.
    info->fIcon = icon->isIcon ? TRUE : FALSE;
    info->xHotspot = icon->hotspotX;
    info->yHotspot = icon->hotspotY;
    info->hbmMask = insertObject<HBITMAP>(copyBitmap(*icon->mask));
    info->hbmColor = insertObject<HBITMAP>(copyBitmap(*icon->color));
    return TRUE;
}

BOOL DestroyIcon(HICON handle) {
    if (!findObject<Icon>(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    objects().erase(rawHandle(handle));
    resources::forgetIconOrigin(handle);
    return TRUE;
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON handle, int width, int height, UINT, HBRUSH, UINT flags) {
    const Icon* icon = findObject<Icon>(handle);
    if (!icon) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    DrawTarget target = drawTarget(dc);
    if (!target) {
        return FALSE;
    }
    if (width <= 0) {
        width = icon->color->width;
    }
    if (height <= 0) {
        height = icon->color->height;
    }
    switch (flags & DI_NORMAL) {
    case DI_NORMAL:
        drawMasked(target, x, y, width, height, *icon->color, icon->mask.get());
        return TRUE;
    case DI_MASK:
        drawMaskOnly(target, x, y, width, height, *icon->mask);
        return TRUE;
    case DI_IMAGE:
        drawMasked(target, x, y, width, height, *icon->color, nullptr);
        return TRUE;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
    return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
}
