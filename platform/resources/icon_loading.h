// Icons and bitmaps made from resources, shared by the loading calls and icon extraction.
#pragma once

#include <optional>
#include <string_view>

#include "platform/types.h"
#include "resources/image_resource.h"
#include "resources/resource_table.h"

namespace platform::resources {

/// An icon of the picture through the public graphics calls; null when they fail.
HICON createIcon(const Picture& picture);
/// A 32-bit bitmap of the picture; null when the graphics calls fail.
HBITMAP createBitmap(const Picture& picture);

/// The icon resource name of table at width x height (0: the first image's size), recording as
/// its origin the module's device path and the resource's id. Null with the last error set when
/// there is no such icon or it is damaged.
HICON loadIconResource(const ResourceTable& table, const ResourceRef& name, int width, int height,
                       std::u16string_view moduleDevicePath);

} // namespace platform::resources
