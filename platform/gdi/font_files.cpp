/*
 * Looks up a font file by name in an ordered folder list, which each lookup rebuilds from the
 * environment, so a changed variable counts from the next call.
 */
#include "gdi/font_files.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace platform::gdi {

std::vector<std::filesystem::path> fontFolders() {
    std::vector<std::filesystem::path> folders;
    if (const char* variable = std::getenv(kFontPathVariable)) {
        std::string_view list(variable);
        while (!list.empty()) {
            std::size_t colon = list.find(':');
            std::string_view folder = list.substr(0, colon);
            // Empty entries are dropped: "/a::/b" gives /a and /b, while ":" alone gives an empty
            // list, not the defaults.
            if (!folder.empty()) {
                folders.emplace_back(folder);
            }
            list = colon == std::string_view::npos ? std::string_view{} : list.substr(colon + 1);
        }
        return folders;
    }
    for (const char* folder : {"/usr/share/wine/fonts", "/usr/share/fonts/truetype/wqy",
                               "/usr/share/fonts/truetype", "/usr/local/share/fonts"}) {
        folders.emplace_back(folder);
    }
    return folders;
}

std::optional<std::filesystem::path> findFontFile(std::string_view fileName) {
    for (const std::filesystem::path& folder : fontFolders()) {
        std::filesystem::path candidate = folder / fileName;
        std::error_code error;
        // With the error code passed in, a folder that cannot be examined counts as a miss instead
        // of throwing.
        if (std::filesystem::is_regular_file(candidate, error)) {
            return candidate;
        }
    }
    return std::nullopt;
}

} // namespace platform::gdi
