// The cabinet format is read with libgcab, from a memory stream: nothing is written to the host.
#include "device/installer/cabinet.h"

#include <libgcab.h>

#include <memory>

namespace device::installer {

namespace {

struct GObjectRelease {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T> using GObjectPtr = std::unique_ptr<T, GObjectRelease>;

struct GBytesRelease {
    void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
struct GErrorRelease {
    void operator()(GError* error) const { g_error_free(error); }
};
// Frees only the list's nodes. The files they point to stay with their folder.
struct GSListRelease {
    void operator()(GSList* list) const { g_slist_free(list); }
};

/// The message of a failed libgcab call, freeing the error.
platform::Error failure(const char* what, GError* error) {
    // Owned first, so the error is freed after its message has been copied into the result. A null
    // error gives "unknown error".
    std::unique_ptr<GError, GErrorRelease> owned(error);
    return platform::Error{std::string(what) + ": " + (owned ? owned->message : "unknown error")};
}

} // namespace

platform::Result<std::vector<CabinetEntry>> readCabinet(std::span<const std::uint8_t> archive) {
    // g_bytes_new copies the archive, so the stream does not depend on the caller's memory.
    std::unique_ptr<GBytes, GBytesRelease> bytes(g_bytes_new(archive.data(), archive.size()));
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
    GObjectPtr<GCabCabinet> cabinet(gcab_cabinet_new());
    GError* error = nullptr;
    // Loading reads the headers and the tables of folders and files; the file data is decompressed
    // by the extract call below.
    if (!gcab_cabinet_load(cabinet.get(), stream.get(), nullptr, &error)) {
        return failure("not a cabinet archive", error);
    }
    // Without a folder to extract to, libgcab decompresses every file into memory, checking each
    // data block's checksum and length.
    if (!gcab_cabinet_extract(cabinet.get(), nullptr, nullptr, nullptr, nullptr, nullptr, &error)) {
        return failure("damaged cabinet archive", error);
    }
    std::vector<CabinetEntry> entries;
    // The array belongs to the cabinet and is not released here.
    GPtrArray* folders = gcab_cabinet_get_folders(cabinet.get());
    for (guint f = 0; f < folders->len; ++f) {
        auto* folder = static_cast<GCabFolder*>(g_ptr_array_index(folders, f));
        std::unique_ptr<GSList, GSListRelease> files(gcab_folder_get_files(folder));
        for (GSList* item = files.get(); item != nullptr; item = item->next) {
            auto* file = static_cast<GCabFile*>(item->data);
            // Borrowed from the file object, so it must not be unreferenced. A null here refuses
            // the archive and drops the entries gathered so far.
            GBytes* content = gcab_file_get_bytes(file);
            if (content == nullptr) {
                return platform::Error{std::string("damaged cabinet archive: no data for ") +
                                       gcab_file_get_name(file)};
            }
            gsize size = 0;
            const auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(content, &size));
            // Copied because the cabinet frees its own data when this function returns. An empty
            // file becomes an entry with no bytes.
            entries.push_back({gcab_file_get_name(file), std::vector<std::uint8_t>(data, data + size)});
        }
    }
    return entries;
}

} // namespace device::installer
