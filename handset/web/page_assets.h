// The files of the web page, built into the program: the page is served from memory, so the
// handset needs nothing beside its own binary and fetches nothing from outside.
#pragma once

#include <span>
#include <string_view>

namespace handset::web {

struct PageAsset {
    std::string_view path;        // as requested: "/", "/app.js"
    std::string_view contentType; // without the charset: every file is UTF-8 text
    std::string_view bytes;
};

std::span<const PageAsset> pageAssets();

} // namespace handset::web
