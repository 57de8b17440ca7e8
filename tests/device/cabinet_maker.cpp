// Kept apart from the platform's headers: glib defines TRUE and FALSE its own way.
#include "device/cabinet_maker.h"

#include <libgcab.h>

#include <stdexcept>

namespace testing_support {

std::vector<std::uint8_t> makeCabinet(const std::vector<device::installer::CabinetEntry>& entries) {
    GCabCabinet* cabinet = gcab_cabinet_new();
    GCabFolder* folder = gcab_folder_new(GCAB_COMPRESSION_MSZIP);
    for (const device::installer::CabinetEntry& entry : entries) {
        // g_bytes_new copies the data, so the caller's entry need not outlive this step. The two
        // unrefs below drop only the local references; the folder keeps its own to the file.
        GBytes* bytes = g_bytes_new(entry.bytes.data(), entry.bytes.size());
        GCabFile* file = gcab_file_new_with_bytes(entry.name.c_str(), bytes);
        gcab_folder_add_file(folder, file, FALSE, nullptr, nullptr);
        g_object_unref(file);
        g_bytes_unref(bytes);
    }
    gcab_cabinet_add_folder(cabinet, folder, nullptr);
    GOutputStream* out = g_memory_output_stream_new_resizable();
    bool written = gcab_cabinet_write_simple(cabinet, out, nullptr, nullptr, nullptr, nullptr);
    g_output_stream_close(out, nullptr, nullptr);
    auto* memory = G_MEMORY_OUTPUT_STREAM(out);
    const auto* data = static_cast<const std::uint8_t*>(g_memory_output_stream_get_data(memory));
    // The bytes are copied while the stream is alive, since its buffer goes with the last
    // reference.
    std::vector<std::uint8_t> made(data, data + g_memory_output_stream_get_data_size(memory));
    g_object_unref(out);
    g_object_unref(folder);
    g_object_unref(cabinet);
    // The result is tested only after all three objects are released, so the throw leaks none of
    // them.
    if (!written) {
        throw std::runtime_error("cannot make a cabinet");
    }
    return made;
}

} // namespace testing_support
