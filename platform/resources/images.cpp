// The image and menu loading calls: icons, bitmaps and menus from a module's resources.
#include <string>

#include "kernel/process.h"
#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/resources.h"
#include "platform/user.h"
#include "resources/icon_loading.h"
#include "resources/icon_origin.h"
#include "resources/menu_resource.h"
#include "resources/resource_format.h"

namespace platform::resources {

namespace {

namespace fmt = resource_format;

} // namespace

// The mask rows are padded to 16 bits, as CreateBitmap expects of 1-bit data. Either bitmap can
// fail on its own, so each is released separately, whether or not the icon was made.
HICON createIcon(const Picture& picture) {
    HBITMAP colour = createBitmap(picture);
    std::vector<std::uint8_t> maskRows = picture.maskRows();
    HBITMAP mask = CreateBitmap(picture.width, picture.height, 1, 1, maskRows.data());
    HICON icon = nullptr;
    if (colour && mask) {
        // TRUE makes this an icon rather than a cursor, so the two zero hotspot fields have no
        // effect.
        ICONINFO info{TRUE, 0, 0, mask, colour};
        icon = CreateIconIndirect(&info);
    }
    // The icon keeps copies of its bitmaps.
    if (colour) {
        DeleteObject(colour);
    }
    if (mask) {
        DeleteObject(mask);
    }
    return icon;
}

// Rows of 32-bit pixels already end on a 16-bit boundary, so the pixel vector is passed as it is.
// Transparency is not carried over; createIcon supplies it as a separate mask.
HBITMAP createBitmap(const Picture& picture) {
    return CreateBitmap(picture.width, picture.height, 1, 32, picture.pixels.data());
}

// The steps are lookup, decoding, creation and recording, each needing the one before. A missing
// resource and a damaged one set different errors; when createIcon fails, no error is set here.
HICON loadIconResource(const ResourceTable& table, const ResourceRef& name, int width, int height,
                       std::u16string_view moduleDevicePath) {
    auto index = table.find(ResourceRef{fmt::kTypeGroupIcon, {}}, name);
    if (!index) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    auto picture = iconPicture(table.data(*index), width, height);
    if (!picture) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    HICON icon = createIcon(*picture);
    // The origin is recorded just for an icon that exists, under its handle. An icon named by a
    // string is recorded with id 0.
    if (icon) {
        setIconOrigin(icon, IconOrigin{std::u16string(moduleDevicePath), name.name.empty() ? name.id : 0});
    }
    return icon;
}

} // namespace platform::resources

namespace {

using platform::resources::ResourceRef;
using platform::resources::ResourceTable;

// Module 0 means the calling process's program, as elsewhere in the API.
HMODULE moduleOrProgram(HMODULE module) {
    return module ? module : GetModuleHandle(nullptr);
}

// Gives an empty path when the handle matches no loaded module.
std::u16string devicePathOf(HMODULE module) {
    auto loaded = platform::kernel::moduleFromHandle(module);
    return loaded ? loaded->devicePath : std::u16string();
}

// The module is resolved once and used for both the resources and the path. Passing the raw
// instance to devicePathOf would lose the program's path when instance is 0.
HICON loadIcon(HINSTANCE instance, LPCWSTR name, int width, int height) {
    auto nameRef = ResourceRef::fromApi(name);
    if (!nameRef) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HMODULE module = moduleOrProgram(instance);
    ResourceTable table(platform::kernel::moduleResources(module));
    return platform::resources::loadIconResource(table, *nameRef, width, height, devicePathOf(module));
}

// Width and height of 0 keep the bitmap's own size. A bad name, a missing resource and damaged
// data each set their own error.
HBITMAP loadBitmap(HINSTANCE instance, LPCWSTR name, int width, int height) {
    auto nameRef = ResourceRef::fromApi(name);
    if (!nameRef) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ResourceTable table(platform::kernel::moduleResources(moduleOrProgram(instance)));
    auto index = table.find(ResourceRef{resource_format::kTypeBitmap, {}}, *nameRef);
    if (!index) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    auto picture = platform::resources::bitmapPicture(table.data(*index), width, height);
    if (!picture) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return platform::resources::createBitmap(*picture);
}

// Recurses for popups. On failure the items already appended stay in menu, and the caller has to
// destroy it.
bool appendItems(HMENU menu, const std::vector<platform::resources::MenuResourceItem>& items) {
    for (const auto& item : items) {
        // Just the state bits pass through; the item's kind is chosen by the branches below. The
        // separator test comes first, so an item flagged as both separator and popup becomes a
        // separator.
        UINT state = item.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
        if (item.flags & MF_SEPARATOR) {
            if (!AppendMenu(menu, MF_SEPARATOR, 0, nullptr)) {
                return false;
            }
        } else if (item.flags & MF_POPUP) {
            HMENU popup = CreatePopupMenu();
            if (!popup || !appendItems(popup, item.children) ||
                !AppendMenu(menu, MF_POPUP | state, reinterpret_cast<UINT_PTR>(popup), item.text.c_str())) {
                // The popup is not attached to its parent on this path, so destroying the parent
                // would not free it. Once attached, it belongs to the parent and goes with it.
                DestroyMenu(popup);
                return false;
            }
        } else if (!AppendMenu(menu, MF_STRING | state, item.id, item.text.c_str())) {
            return false;
        }
    }
    return true;
}

} // namespace

// Size 0 x 0 selects the first image stored in the icon, at its own size.
HICON LoadIcon(HINSTANCE instance, LPCWSTR name) {
    return loadIcon(instance, name, 0, 0);
}

// The result is an HICON or an HBITMAP according to type. With LR_DEFAULTSIZE an icon request of
// 16 x 0 becomes 16 x 32, because just the sides left at 0 are filled in.
HANDLE LoadImage(HINSTANCE instance, LPCWSTR name, UINT type, int width, int height, UINT flags) {
    if (width < 0 || height < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The default size is the system's icon size; bitmaps keep their own.
    if ((flags & LR_DEFAULTSIZE) && type == IMAGE_ICON) {
        width = width ? width : 32;
        height = height ? height : 32;
    }
    switch (type) {
    case IMAGE_ICON:
        return loadIcon(instance, name, width, height);
    case IMAGE_BITMAP:
        return loadBitmap(instance, name, width, height);
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

HBITMAP LoadBitmap(HINSTANCE instance, LPCWSTR name) {
    return loadBitmap(instance, name, 0, 0);
}

HMENU LoadMenu(HINSTANCE instance, LPCWSTR name) {
    auto nameRef = ResourceRef::fromApi(name);
    if (!nameRef) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ResourceTable table(platform::kernel::moduleResources(moduleOrProgram(instance)));
    auto index = table.find(ResourceRef{resource_format::kTypeMenu, {}}, *nameRef);
    if (!index) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    auto items = platform::resources::parseMenuResource(table.data(*index));
    if (!items) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    HMENU menu = CreateMenu();
    // A menu that could be filled only in part is destroyed, together with the popups already
    // attached to it, so the caller gets a complete menu or null.
    if (!appendItems(menu, *items)) {
        DestroyMenu(menu);
        return nullptr;
    }
    return menu;
}
