/*
 * Takes a snapshot of the open kernel handles and GDI table entries; an icon counts twice, once in
 * gdiObjects and once in icons.
 */
#include "platform/host/resource_counts.h"

#include <variant>

#include "gdi/gdi_objects.h"
#include "kernel/object.h"

namespace platform {

ResourceCounts resourceCounts() {
    ResourceCounts counts;
    counts.kernelHandles = kernel::openHandleCount();
    gdi::objects().forEach([&](std::uintptr_t, std::unique_ptr<gdi::GdiObject>& object) {
        ++counts.gdiObjects;
        if (object && std::holds_alternative<gdi::Icon>(*object)) {
            ++counts.icons;
        }
    });
    return counts;
}

} // namespace platform
