// Where the font engine finds its font files.
//
// A font file is looked up by its file name in a list of folders, first to last:
//  - the folders of the HANDSET_FONT_PATH environment variable (separated by ':'), when it is set,
//    and then no others, so that a test can point the engine at a folder of its own (or at an
//    empty one to see how text behaves without fonts);
//  - otherwise the folders where Debian's packages put them: /usr/share/wine/fonts (the Tahoma
//    compatible faces of fonts-wine), /usr/share/fonts/truetype/wqy (the CJK fallback of
//    fonts-wqy-microhei), then /usr/share/fonts/truetype and /usr/local/share/fonts.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace platform::gdi {

inline constexpr const char* kFontPathVariable = "HANDSET_FONT_PATH";

/// The folders searched, in order, as the environment gives them now.
std::vector<std::filesystem::path> fontFolders();
/// The first regular file of that name in the folders, or nothing.
std::optional<std::filesystem::path> findFontFile(std::string_view fileName);

} // namespace platform::gdi
