// The DLLs quenlark-report.exe imports, read from its import table. Under Wine every DLL
// a program imports is loaded at each start, before any of its code runs; the report is
// measured against a floor that loads KERNEL32, the C runtime and ADVAPI32, which it
// needs. Winsock is loaded only by the TCP exchange, when one is made.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "support/build_paths.h"
#include "support/wide_text.h"

namespace {

// A record of type T at `offset` of `bytes`; false when it does not lie inside them.
template <class T>
bool recordAt(const std::string& bytes, std::size_t offset, T& record) {
    if (offset > bytes.size() || sizeof(T) > bytes.size() - offset) return false;
    std::memcpy(&record, bytes.data() + offset, sizeof(T));
    return true;
}

// Where the byte at relative virtual address `rva` lies in the file, by the section
// that holds it.
std::optional<std::size_t> fileOffsetOf(const std::vector<IMAGE_SECTION_HEADER>& sections,
                                        DWORD rva) {
    for (const IMAGE_SECTION_HEADER& section : sections) {
        const DWORD size = std::max(section.Misc.VirtualSize, section.SizeOfRawData);
        if (rva >= section.VirtualAddress && rva - section.VirtualAddress < size) {
            return std::size_t{rva - section.VirtualAddress} + section.PointerToRawData;
        }
    }
    return std::nullopt;
}

// The names in the import table of the 64-bit program at `path`, upper-cased, in the
// table's order; nothing when the file cannot be read as one.
std::optional<std::vector<std::string>> importedDlls(const std::string& path) {
    // By its UTF-16 name: a narrow name would go through the ANSI code page.
    std::ifstream file(std::filesystem::path(fromUtf8(path)), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    IMAGE_DOS_HEADER dos{};
    IMAGE_NT_HEADERS64 nt{};
    if (!recordAt(bytes, 0, dos) || dos.e_magic != IMAGE_DOS_SIGNATURE ||
        !recordAt(bytes, static_cast<std::size_t>(dos.e_lfanew), nt) ||
        nt.Signature != IMAGE_NT_SIGNATURE ||
        nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
        return std::nullopt;
    }
    std::vector<IMAGE_SECTION_HEADER> sections(nt.FileHeader.NumberOfSections);
    const std::size_t sectionTable = static_cast<std::size_t>(dos.e_lfanew) +
                                     offsetof(IMAGE_NT_HEADERS64, OptionalHeader) +
                                     nt.FileHeader.SizeOfOptionalHeader;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (!recordAt(bytes, sectionTable + i * sizeof(IMAGE_SECTION_HEADER), sections[i])) {
            return std::nullopt;
        }
    }

    const IMAGE_DATA_DIRECTORY imports =
        nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    std::vector<std::string> names;
    if (imports.VirtualAddress == 0) return names;
    const std::optional<std::size_t> table = fileOffsetOf(sections, imports.VirtualAddress);
    if (!table) return std::nullopt;
    for (std::size_t at = *table;; at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        IMAGE_IMPORT_DESCRIPTOR descriptor{};
        if (!recordAt(bytes, at, descriptor)) return std::nullopt;
        if (descriptor.Name == 0) return names;  // the table ends with an empty entry
        const std::optional<std::size_t> name = fileOffsetOf(sections, descriptor.Name);
        if (!name || *name >= bytes.size()) return std::nullopt;
        const std::size_t end = bytes.find('\0', *name);
        if (end == std::string::npos) return std::nullopt;
        std::string dll = bytes.substr(*name, end - *name);
        for (char& c : dll) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        names.push_back(dll);
    }
}

}  // namespace

TEST(ReportImports, AreTheDllsOfItsFloorAndNoWinsock) {
    std::optional<std::vector<std::string>> dlls = importedDlls(reportProgramPath());
    ASSERT_TRUE(dlls.has_value()) << reportProgramPath();
    std::sort(dlls->begin(), dlls->end());
    EXPECT_EQ(*dlls, (std::vector<std::string>{"ADVAPI32.DLL", "KERNEL32.DLL", "MSVCRT.DLL"}));
}
