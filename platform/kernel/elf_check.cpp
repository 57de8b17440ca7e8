/*
 * Vets the raw bytes of a module before they reach dlopen. moduleFileProblem() reads the header,
 * then the tables the header points at, and stops at the first fault with a short reason. The
 * order matters: each test proves the range that the next read relies on.
 */
#include "kernel/elf_check.h"

#include <elf.h>

#include <cstring>

namespace platform::kernel {
namespace {

#if defined(__x86_64__)
constexpr std::uint16_t kHostMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr std::uint16_t kHostMachine = EM_AARCH64;
#else
#error "no ELF machine number for this host"
#endif

/// True when [offset, offset + size) lies inside a file of fileSize bytes, without overflow.
bool inside(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize) {
    // Subtracting keeps the test from wrapping, as offset + size could. With 100 bytes, offset 90
    // and size 20, 20 <= 10 fails.
    return offset <= fileSize && size <= fileSize - offset;
}

// Copies rather than casts, since the offset may not be aligned for T. It checks no range itself:
// the caller must have done so.
template <typename T> T readAt(std::span<const std::uint8_t> bytes, std::uint64_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

} // namespace

std::optional<std::string> moduleFileProblem(std::span<const std::uint8_t> bytes) {
    const std::uint64_t size = bytes.size();
    if (size < sizeof(Elf64_Ehdr)) {
        return "shorter than a module header";
    }
    auto header = readAt<Elf64_Ehdr>(bytes, 0);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
        return "not a module file";
    }
    if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
        header.e_machine != kHostMachine) {
        return "a module for another processor";
    }
    if (header.e_type != ET_DYN) {
        return "not a loadable module";
    }
    // The 16-bit count is widened before multiplying, so the table size cannot overflow.
    if (header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum == 0 ||
        !inside(header.e_phoff, std::uint64_t{header.e_phnum} * sizeof(Elf64_Phdr), size)) {
        return "its program headers lie outside the file";
    }
    // An offset of 0 means the file has no section table, which is accepted.
    if (header.e_shoff != 0 &&
        (header.e_shentsize != sizeof(Elf64_Shdr) ||
         !inside(header.e_shoff, std::uint64_t{header.e_shnum} * sizeof(Elf64_Shdr), size))) {
        return "its section headers lie outside the file (cut short?)";
    }
    bool loads = false;
    for (std::uint16_t i = 0; i < header.e_phnum; ++i) {
        auto segment = readAt<Elf64_Phdr>(bytes, header.e_phoff + std::uint64_t{i} * sizeof(Elf64_Phdr));
        if (segment.p_type != PT_LOAD && segment.p_type != PT_DYNAMIC) {
            continue;
        }
        loads = loads || segment.p_type == PT_LOAD;
        // Bytes in the file may be fewer than in memory, as for zeroed data, but not more.
        if (!inside(segment.p_offset, segment.p_filesz, size) || segment.p_filesz > segment.p_memsz) {
            return "a segment lies outside the file (cut short?)";
        }
    }
    if (!loads) {
        return "no segment to load";
    }
    return std::nullopt;
}

} // namespace platform::kernel
