// Image lists: images of one size, each with an optional mask (white: transparent).
//
// Adding with a mask colour makes the mask from that colour and blackens those pixels of the
// image, as the platform does. Drawing, normal or transparent, shows the destination through the
// mask (the list's background colour is always "none").
#include <algorithm>

#include "gdi/bitmaps.h"
#include "platform/commctrl.h"

using namespace platform;
using namespace platform::gdi;

namespace {

// The pointer leads into the object table, so it is good only until the list's handle is erased. A
// failed lookup has already set the last error, and callers just return their own failure value.
ImageList* listOrError(HIMAGELIST handle) {
    ImageList* list = findObject<ImageList>(handle);
    if (!list) {
        SetLastError(ERROR_INVALID_HANDLE);
    }
    return list;
}

/// The images of a strip: one per list width, left to right.
std::vector<std::shared_ptr<Bitmap>> cut(const ImageList& list, Bitmap& strip, bool monochrome) {
    std::vector<std::shared_ptr<Bitmap>> out;
    // Whole images only: a strip 50 pixels wide in a list of width 16 gives 3 images and its last
    // 2 columns are dropped. A strip narrower than one image gives none, which append refuses. The
    // division relies on ImageList_Create having refused a width of zero.
    int count = strip.width / list.width;
    out.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        // Rows below the list's height are ignored. A shorter strip is scaled up instead: with 8
        // rows in a list of height 16, the source rectangle is 8 high and the result 16.
        out.push_back(resample(strip.view(), i * list.width, 0, list.width,
                               std::min(list.height, strip.height), list.width, list.height, monochrome));
    }
    return out;
}

int append(ImageList& list, std::vector<ImageList::Image> images) {
    if (images.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // The result is the index of the first new image, so it is taken before the list grows: adding
    // 2 images to a list of 3 returns 3, and they become 3 and 4.
    int first = static_cast<int>(list.images.size());
    for (auto& image : images) {
        list.images.push_back(std::move(image));
    }
    return first;
}

} // namespace

HIMAGELIST ImageList_Create(int width, int height, UINT flags, int, int) {
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return insertObject<HIMAGELIST>(ImageList{width, height, flags, {}});
}

BOOL ImageList_Destroy(HIMAGELIST handle) {
    if (!listOrError(handle)) {
        return FALSE;
    }
    objects().erase(rawHandle(handle));
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST handle) {
    ImageList* list = listOrError(handle);
    // An empty list and a bad handle both give 0; only the bad handle sets the last error.
    return list ? static_cast<int>(list->images.size()) : 0;
}

int ImageList_Add(HIMAGELIST handle, HBITMAP image, HBITMAP mask) {
    ImageList* list = listOrError(handle);
    if (!list) {
        return -1;
    }
    std::shared_ptr<Bitmap> picture = findBitmap(image);
    std::shared_ptr<Bitmap> maskBitmap = mask ? findBitmap(mask) : nullptr;
    // A null mask is allowed, but a mask handle that finds no bitmap fails the call before
    // anything is added, even when the list keeps no masks.
    if (!picture || (mask && !maskBitmap)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    std::vector<std::shared_ptr<Bitmap>> colors = cut(*list, *picture, false);
    std::vector<std::shared_ptr<Bitmap>> masks;
    if (maskBitmap && (list->flags & ILC_MASK)) {
        masks = cut(*list, *maskBitmap, true);
    }
    std::vector<ImageList::Image> images;
    for (std::size_t i = 0; i < colors.size(); ++i) {
        // The mask strip may hold fewer images than the picture. With 4 pictures and 2 masks,
        // images 2 and 3 get a null mask and are drawn opaque.
        images.push_back(ImageList::Image{colors[i], i < masks.size() ? masks[i] : nullptr});
    }
    return append(*list, std::move(images));
}

int ImageList_AddMasked(HIMAGELIST handle, HBITMAP image, DWORD maskColor) {
    ImageList* list = listOrError(handle);
    if (!list) {
        return -1;
    }
    std::shared_ptr<Bitmap> picture = findBitmap(image);
    if (!picture) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    // Surfaces hold red in the high byte and a COLORREF in the low one, so the key must be
    // converted before comparing: red 0x0000FF becomes 0xFF0000.
    std::uint32_t key = toPixel(maskColor & 0xFFFFFF);
    std::vector<ImageList::Image> images;
    for (auto& color : cut(*list, *picture, false)) {
        auto mask = std::make_shared<Bitmap>(color->width, color->height, true);
        // One index serves both bitmaps because the mask is made with the picture's size. It
        // starts as all zeros, opaque, so only the matching pixels need writing.
        for (std::size_t i = 0; i < color->pixels.size(); ++i) {
            if (color->pixels[i] == key) {
                mask->pixels[i] = 0xFFFFFF;
                color->pixels[i] = 0;
            }
        }
        // Without ILC_MASK the mask is dropped, yet the matching pixels stay black in the stored
        // picture.
        images.push_back(ImageList::Image{color, (list->flags & ILC_MASK) ? mask : nullptr});
    }
    return append(*list, std::move(images));
}

int ImageList_ReplaceIcon(HIMAGELIST handle, int index, HICON iconHandle) {
    ImageList* list = listOrError(handle);
    if (!list) {
        return -1;
    }
    const Icon* icon = findObject<Icon>(iconHandle);
    if (!icon || index < -1 || index >= static_cast<int>(list->images.size())) {
        SetLastError(icon ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return -1;
    }
    ImageList::Image image{resample(icon->color->view(), 0, 0, icon->color->width, icon->color->height,
                                    list->width, list->height, false),
                           resample(icon->mask->view(), 0, 0, icon->mask->width, icon->mask->height,
                                    list->width, list->height, true)};
    // Index -1 appends and returns the new last index; any other index overwrites that image in
    // place, leaving its neighbours' indices alone.
    if (index == -1) {
        list->images.push_back(std::move(image));
        return static_cast<int>(list->images.size()) - 1;
    }
    list->images[static_cast<std::size_t>(index)] = std::move(image);
    return index;
}

BOOL ImageList_Remove(HIMAGELIST handle, int index) {
    ImageList* list = listOrError(handle);
    if (!list) {
        return FALSE;
    }
    // Here -1 means every image. The list itself stays valid and can be filled again.
    if (index == -1) {
        list->images.clear();
        return TRUE;
    }
    if (index < 0 || index >= static_cast<int>(list->images.size())) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Later images move down by one: after removing 1 from a list of 4, the old 2 and 3 are found
    // at 1 and 2.
    list->images.erase(list->images.begin() + index);
    return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST handle, int index, HDC dc, int x, int y, UINT) {
    ImageList* list = listOrError(handle);
    if (!list) {
        return FALSE;
    }
    if (index < 0 || index >= static_cast<int>(list->images.size())) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DrawTarget target = drawTarget(dc);
    if (!target) {
        return FALSE;
    }
    const ImageList::Image& image = list->images[static_cast<std::size_t>(index)];
    drawMasked(target, x, y, list->width, list->height, *image.color, image.mask.get());
    return TRUE;
}

BOOL ImageList_GetIconSize(HIMAGELIST handle, int* width, int* height) {
    ImageList* list = listOrError(handle);
    if (!list || !width || !height) {
        return FALSE;
    }
    *width = list->width;
    *height = list->height;
    return TRUE;
}

HICON ImageList_GetIcon(HIMAGELIST handle, int index, UINT) {
    ImageList* list = listOrError(handle);
    if (!list) {
        return nullptr;
    }
    if (index < 0 || index >= static_cast<int>(list->images.size())) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const ImageList::Image& image = list->images[static_cast<std::size_t>(index)];
    Icon icon;
    // The icon gets its own copies, so it outlives changes to the list or its destruction.
    icon.color = copyBitmap(*image.color);
    // DrawIconEx and GetIconInfo dereference an icon's mask unchecked, so an opaque image gets an
    // all-zero mask rather than null.
    icon.mask =
        image.mask ? copyBitmap(*image.mask) : std::make_shared<Bitmap>(list->width, list->height, true);
    return insertObject<HICON>(std::move(icon));
}
