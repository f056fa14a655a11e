#include "kit_zip.h"

#include <windows.h>

#include <array>

#include "kit_files.h"
#include "kit_text.h"

namespace {

struct Entry {
    std::string name;  // UTF-8, with forward slashes
    std::string bytes;
    unsigned short dosTime = 0;
    unsigned short dosDate = 0;
};

void put16(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, unsigned long value) {
    put16(out, static_cast<unsigned>(value & 0xFFFF));
    put16(out, static_cast<unsigned>((value >> 16) & 0xFFFF));
}

// Every file below `relative` (a folder under `base`), depth first.
bool collect(const std::wstring& base, const std::wstring& relative, std::vector<Entry>& entries,
             std::string& fault) {
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((base + L"\\" + relative + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return true;  // a folder that is not there adds nothing
    bool ok = true;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = relative + L"\\" + name;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            ok = collect(base, path, entries, fault);
            continue;
        }
        Entry entry;
        entry.name = toUtf8(path);
        for (char& c : entry.name) {
            if (c == '\\') c = '/';
        }
        if (!readWholeFile(base + L"\\" + path, entry.bytes)) {
            fault = "cannot read " + toUtf8(path) + " (error " + errorText(GetLastError()) + ")";
            ok = false;
            continue;
        }
        FILETIME local{};
        WORD date = 0;
        WORD time = 0;
        if (FileTimeToLocalFileTime(&found.ftLastWriteTime, &local) &&
            FileTimeToDosDateTime(&local, &date, &time)) {
            entry.dosDate = date;
            entry.dosTime = time;
        }
        entries.push_back(std::move(entry));
    } while (ok && FindNextFileW(search, &found));
    FindClose(search);
    return ok;
}

}  // namespace

unsigned long crc32Of(const std::string& bytes, unsigned long crc) {
    static const std::array<unsigned long, 256> table = [] {
        std::array<unsigned long, 256> made{};
        for (unsigned long n = 0; n < 256; ++n) {
            unsigned long c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320ul ^ (c >> 1) : c >> 1;
            made[n] = c;
        }
        return made;
    }();
    crc = ~crc & 0xFFFFFFFFul;
    for (const char each : bytes) {
        crc = table[(crc ^ static_cast<unsigned char>(each)) & 0xFF] ^ (crc >> 8);
    }
    return ~crc & 0xFFFFFFFFul;
}

std::string writeZip(const std::wstring& base, const std::vector<std::wstring>& folders,
                     const std::wstring& archive) {
    std::vector<Entry> entries;
    std::string fault;
    for (const std::wstring& folder : folders) {
        if (!collect(base, folder, entries, fault)) return fault;
    }
    // Bit 11: the names are UTF-8.
    const unsigned flags = 0x0800;
    std::string out;
    std::string directory;
    for (const Entry& entry : entries) {
        if (entry.bytes.size() >= 0xFFFFFFFFul || out.size() >= 0xFFFFFFFFul) {
            return "the results are too large for a zip of this kind";
        }
        const unsigned long crc = crc32Of(entry.bytes);
        const unsigned long offset = static_cast<unsigned long>(out.size());
        put32(out, 0x04034b50ul);
        put16(out, 20);
        put16(out, flags);
        put16(out, 0);  // stored
        put16(out, entry.dosTime);
        put16(out, entry.dosDate);
        put32(out, crc);
        put32(out, static_cast<unsigned long>(entry.bytes.size()));
        put32(out, static_cast<unsigned long>(entry.bytes.size()));
        put16(out, static_cast<unsigned>(entry.name.size()));
        put16(out, 0);
        out += entry.name;
        out += entry.bytes;

        put32(directory, 0x02014b50ul);
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, flags);
        put16(directory, 0);
        put16(directory, entry.dosTime);
        put16(directory, entry.dosDate);
        put32(directory, crc);
        put32(directory, static_cast<unsigned long>(entry.bytes.size()));
        put32(directory, static_cast<unsigned long>(entry.bytes.size()));
        put16(directory, static_cast<unsigned>(entry.name.size()));
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, offset);
        directory += entry.name;
    }
    if (entries.size() > 0xFFFF) return "the results hold too many files for a zip of this kind";
    const unsigned long directoryOffset = static_cast<unsigned long>(out.size());
    out += directory;
    put32(out, 0x06054b50ul);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<unsigned>(entries.size()));
    put16(out, static_cast<unsigned>(entries.size()));
    put32(out, static_cast<unsigned long>(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);

    const std::wstring partial = archive + L".partial";
    const HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "error " + errorText(GetLastError());
    DWORD written = 0;
    const bool whole =
        WriteFile(file, out.data(), static_cast<DWORD>(out.size()), &written, nullptr) != FALSE &&
        written == out.size();
    const DWORD writeError = GetLastError();
    CloseHandle(file);
    if (!whole) {
        DeleteFileW(partial.c_str());
        return "error " + errorText(writeError);
    }
    if (!MoveFileExW(partial.c_str(), archive.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        const DWORD error = GetLastError();
        DeleteFileW(partial.c_str());
        return "error " + errorText(error);
    }
    return {};
}
