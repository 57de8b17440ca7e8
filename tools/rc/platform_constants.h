// The platform's named constants that resource scripts use in styles and ids (WS_*, DS_*, SS_*,
// BS_*, ES_*, LBS_*, CBS_*, LVS_*, TBS_*, TCS_*, TVS_*, WS_EX_*, IDOK...), so that scripts can name
// them without including the platform's headers.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace rc {

/// The value of a platform constant, or nothing when the name is not one.
std::optional<std::uint32_t> platformConstant(std::string_view name);

} // namespace rc
