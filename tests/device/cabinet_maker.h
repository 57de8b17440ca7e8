// Cabinet archives made for the tests with libgcab, as the build makes the package with gcab: any
// entry names, so a test can make a package the build never would.
#pragma once

#include <vector>

#include "device/installer/cabinet.h"

namespace testing_support {

/// A cabinet (MSZIP-compressed) holding the entries in their order.
std::vector<std::uint8_t> makeCabinet(const std::vector<device::installer::CabinetEntry>& entries);

} // namespace testing_support
