/*
 * Makes real Windows objects that the checks then find by name, path or process id, and undoes
 * them in the destructor. Handles, views, children, files and directories go into the fixture's
 * lists as soon as they exist, so a later step that throws still leaves them to be cleaned up. The
 * counter names_, joined with the process id, keeps names apart between calls and between test
 * processes running at once. Threads that hold a mutex wait for the one event stop_, which must be
 * set before they are joined, and they must be joined before the handles they use are closed.
 */
#include <winsock2.h>
// winsock2.h before windows.h, which the fixture's header includes.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "support/child_process.h"
#include "support/own_paths.h"
#include "support/registry_sandbox.h"
#include "support/wide_text.h"
#include "win32_fixture.h"

namespace {

// The last error is read when this is called, so another API call made in between can replace the
// code it reports. It returns the exception for the caller to throw.
std::runtime_error failure(const std::string& what) {
    return std::runtime_error(what + " failed with error " + std::to_string(GetLastError()));
}

// A path in the ANSI code page, as the narrow calls that the checks make name it; false
// when the page cannot spell it.
bool ansiForm(const std::wstring& path, std::string& narrow) {
    BOOL usedDefault = FALSE;
    const UINT page = GetACP();
    // This first call has no buffer and only measures. For UTF-8 the flag and the used-default
    // pointer must both be absent, or the call fails. On other pages the flag stops Windows from
    // choosing a similar character, so a letter the page lacks sets usedDefault.
    const int length = WideCharToMultiByte(page, page == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS,
                                           path.data(), static_cast<int>(path.size()), nullptr, 0,
                                           nullptr, page == CP_UTF8 ? nullptr : &usedDefault);
    // An empty path also ends here, since a length of zero makes the conversion fail.
    if (length <= 0 || usedDefault) return false;
    narrow.assign(static_cast<std::size_t>(length), '\0');
    // The flags match those of the measuring call, so the text fills exactly the length it gave.
    // The length is explicit, so no terminating null is written.
    WideCharToMultiByte(page, page == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS, path.data(),
                        static_cast<int>(path.size()), narrow.data(), length, nullptr, nullptr);
    return true;
}

}  // namespace

// Wine's ntdll.dll exports wine_get_version and the one of Windows does not, which tells the two
// apart.
Win32Fixture::Win32Fixture()
    : onWine_(GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr),
      keyRoot_(std::string(kContractKeyRoot) + "\\" + std::to_string(GetCurrentProcessId())) {
    const DWORD root = GetFileAttributesW(L"Z:\\");
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so a missing drive
    // would pass the last test if it were not ruled out first.
    hostReachable_ =
        onWine_ && root != INVALID_FILE_ATTRIBUTES && (root & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Process ids are reused, so a key with this number may already exist.
    removeKeyTree(keyRoot_);  // left by an earlier process
    // Manual reset: one SetEvent releases all the holding threads, and the event stays set for a
    // thread that starts waiting later.
    stop_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (stop_ == nullptr) throw failure("CreateEventA");
}

// The order matters. The holders still use their mutexes and stop_ until they are joined, so
// closing handles comes after that.
Win32Fixture::~Win32Fixture() {
    SetEvent(stop_);
    for (std::thread& holder : holders_) holder.join();
    for (const PROCESS_INFORMATION& child : children_) {
        // A suspended child would never end by itself. TerminateProcess only starts the ending, so
        // the wait gives it up to five seconds to be gone.
        TerminateProcess(child.hProcess, 0);
        WaitForSingleObject(child.hProcess, 5000);
        CloseHandle(child.hThread);
        CloseHandle(child.hProcess);
    }
    // A view keeps its mapping object alive even when the handles are closed, so both have to go.
    for (void* view : views_) UnmapViewOfFile(view);
    for (HANDLE handle : handles_) CloseHandle(handle);
    CloseHandle(stop_);
    for (const std::wstring& file : files_) DeleteFileW(file.c_str());
    for (const std::string& file : hostFiles_) DeleteFileW(fromUtf8(file).c_str());
    // RemoveDirectoryW removes only empty directories, hence after the files.
    for (const std::string& directory : hostDirectories_) {
        RemoveDirectoryW(fromUtf8(directory).c_str());
    }
    // Only this process's own key goes: the common parent stays. Deleting it here would
    // race another test process that has just created it on the way to its own key
    // (RegCreateKeyEx makes a path one key at a time), whose next step then fails.
    removeKeyTree(keyRoot_);
}

// Both failure values are tested because the Windows calls differ in which one they return. The
// fixture owns the handle from here on, and callers use the result without closing it. Creating an
// object under a name already in use opens the existing one and counts as success, so distinct
// names matter.
HANDLE Win32Fixture::keep(HANDLE handle, const std::string& what) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) throw failure(what);
    handles_.push_back(handle);
    return handle;
}

// ---- Registry ----

// A run that was meant to test another code page (QUENLARK_CODE_PAGE, set by the suite
// that starts Wine in another locale) and did not get it fails instead of testing 1252.
std::vector<std::uint32_t> Win32Fixture::codePages() {
    char wanted[16] = {};
    const DWORD length = GetEnvironmentVariableA("QUENLARK_CODE_PAGE", wanted, sizeof wanted);
    // The length is 0 when the variable is unset and the needed size when the value does not fit,
    // so the comparison is made only for a complete value.
    if (length > 0 && length < sizeof wanted && std::to_string(GetACP()) != wanted) {
        ADD_FAILURE() << "this process runs under code page " << GetACP() << ", not " << wanted;
    }
    // One entry, because the ANSI code page belongs to the running process and useCodePage does
    // nothing in this fixture.
    return {GetACP()};
}

std::string Win32Fixture::privateKey() {
    const std::string key = keyRoot_ + "\\" + std::to_string(++names_);
    HKEY created = nullptr;
    // The registry calls return their status; they do not set the last error.
    const LSTATUS status =
        RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_READ, nullptr, &created, nullptr);
    if (status != ERROR_SUCCESS) {
        throw std::runtime_error("RegCreateKeyExA " + key + " gave error " +
                                 std::to_string(status));
    }
    // The key outlives its handle; callers reach it by its path below HKEY_CURRENT_USER.
    RegCloseKey(created);
    return key;
}

// A missing key is created and an existing one is opened. The bytes are stored as given, so text
// needs its terminating null in `data` already.
void Win32Fixture::setValue(const std::string& keyPath, const std::string& valueName,
                            std::uint32_t type, const std::vector<std::uint8_t>& data) {
    HKEY key = nullptr;
    LSTATUS status =
        RegCreateKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &key, nullptr);
    if (status == ERROR_SUCCESS) {
        status = RegSetValueExA(key, valueName.c_str(), 0, type, data.data(),
                                static_cast<DWORD>(data.size()));
        RegCloseKey(key);
    }
    if (status != ERROR_SUCCESS) {
        throw std::runtime_error("setting " + keyPath + " " + valueName + " gave error " +
                                 std::to_string(status));
    }
}

void Win32Fixture::refuseSettingValues(const std::string& keyPath) {
    if (!makeKeyReadOnly(keyPath)) throw failure("making " + keyPath + " read-only");
}

// ---- Named kernel objects ----

std::string Win32Fixture::uniqueName(const std::string& base) {
    return base + " " + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++names_);
}

// Created without an owner. The kept handle is what keeps the name in existence for the checks.
void Win32Fixture::createMutex(const std::string& name) {
    keep(CreateMutexA(nullptr, FALSE, name.c_str()), "CreateMutexA " + name);
}

// A mutex belongs to a thread, and its owner can take it again without waiting. Another thread
// therefore has to hold it for the calling thread to find it taken.
void Win32Fixture::createMutexHeldElsewhere(const std::string& name) {
    const HANDLE mutex = keep(CreateMutexA(nullptr, FALSE, name.c_str()), "CreateMutexA " + name);
    const HANDLE held = keep(CreateEventA(nullptr, TRUE, FALSE, nullptr), "CreateEventA");
    // A local copy lets the thread capture plain handles instead of the fixture.
    const HANDLE stop = stop_;
    holders_.emplace_back([mutex, held, stop] {
        WaitForSingleObject(mutex, INFINITE);
        SetEvent(held);
        WaitForSingleObject(stop, INFINITE);
        // Only the owning thread may release a mutex, so the thread that took it stays until the
        // end. Leaving without this would abandon it.
        ReleaseMutex(mutex);
    });
    // Without this wait the caller could reach the mutex before the thread has taken it.
    WaitForSingleObject(held, INFINITE);
}

void Win32Fixture::createAbandonedMutex(const std::string& name) {
    // The kept handle matters here: with no handle open the mutex would vanish along with its
    // abandoned state.
    const HANDLE mutex = keep(CreateMutexA(nullptr, FALSE, name.c_str()), "CreateMutexA " + name);
    // The thread ends owning the mutex: Windows marks it abandoned.
    std::thread([mutex] { WaitForSingleObject(mutex, INFINITE); }).join();
}

void Win32Fixture::createEvent(const std::string& name, bool manualReset, bool signalled) {
    keep(CreateEventA(nullptr, manualReset ? TRUE : FALSE, signalled ? TRUE : FALSE, name.c_str()),
         "CreateEventA " + name);
}

std::span<std::byte> Win32Fixture::createMapping(const std::string& name, std::size_t size) {
    // INVALID_HANDLE_VALUE asks for memory backed by the paging file. The size is passed as two
    // 32-bit halves: 0x100001000 becomes 1 and 0x1000. A size of zero is refused by Windows and
    // throws.
    const HANDLE mapping =
        keep(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE,
                                static_cast<DWORD>(static_cast<std::uint64_t>(size) >> 32),
                                static_cast<DWORD>(size), name.c_str()),
             "CreateFileMappingA " + name);
    void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (view == nullptr) throw failure("MapViewOfFile " + name);
    views_.push_back(view);
    // The span has the size asked for, not that of the mapped pages: 30 bytes give a span of 30
    // although 4096 are mapped. It is valid until the fixture is destroyed.
    return {static_cast<std::byte*>(view), size};
}

void Win32Fixture::createReservedMapping(const std::string& name, std::size_t size,
                                         std::size_t committed) {
    // SEC_RESERVE sets address space aside without storage. The upper half of the size is fixed at
    // zero, so `size` has to fit in 32 bits.
    const HANDLE mapping =
        keep(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_RESERVE, 0,
                                static_cast<DWORD>(size), name.c_str()),
             "CreateFileMappingA " + name);
    void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (view == nullptr) throw failure("MapViewOfFile " + name);
    views_.push_back(view);
    // Committing through this view commits the pages of the mapping itself, so other views see
    // them too. Whole pages are committed, 4096 bytes for 30. Zero is skipped because VirtualAlloc
    // refuses an empty size.
    if (committed > 0 && VirtualAlloc(view, committed, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
        throw failure("VirtualAlloc " + name);
    }
}

namespace {

// A security descriptor whose DACL has no entries: it grants nobody anything. The
// creator of an object keeps the handle that creating it gave.
struct GrantingNothing {
    SECURITY_DESCRIPTOR descriptor{};
    ACL acl{};
    SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, FALSE};

    GrantingNothing() {
        InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
        InitializeAcl(&acl, sizeof acl, ACL_REVISION);
        // TRUE says that a DACL is present. The list must be there and empty: a null DACL would
        // grant everyone everything.
        SetSecurityDescriptorDacl(&descriptor, TRUE, &acl, FALSE);
    }
    // The attributes point at the descriptor and the descriptor at the list, all inside this
    // object, so a copy would still point into the original.
    GrantingNothing(const GrantingNothing&) = delete;
    GrantingNothing& operator=(const GrantingNothing&) = delete;
};

}  // namespace

void Win32Fixture::createRefusingObject(ObjectKind kind, const std::string& name) {
    // A local is enough, since it lives until the create call below has returned.
    GrantingNothing nothing;
    SECURITY_ATTRIBUTES& attributes = nothing.attributes;
    switch (kind) {
        case ObjectKind::Mutex:
            keep(CreateMutexA(&attributes, FALSE, name.c_str()), "CreateMutexA " + name);
            break;
        case ObjectKind::Event:
            keep(CreateEventA(&attributes, FALSE, FALSE, name.c_str()), "CreateEventA " + name);
            break;
        case ObjectKind::Mapping:
            keep(CreateFileMappingA(INVALID_HANDLE_VALUE, &attributes, PAGE_READWRITE, 0, 4096,
                                    name.c_str()),
                 "CreateFileMappingA " + name);
            break;
    }
}

// ---- Processes ----

RunningProcess Win32Fixture::startProcess() {
    return startChild(nullptr);
}

// Opening the child by its id is refused, but the handle from its creation keeps its rights, so
// the destructor can still end it.
RunningProcess Win32Fixture::startRefusingProcess() {
    GrantingNothing nothing;
    return startChild(&nothing.attributes);
}

RunningProcess Win32Fixture::startChild(SECURITY_ATTRIBUTES* attributes) {
    const std::string image = ownImagePath();
    if (image.empty()) throw failure("GetModuleFileNameW");
    const std::wstring wideImage = fromUtf8(image);
    // What the checks' narrow calls give for it; a folder the page cannot spell has none.
    std::string imagePath;
    // Checked before the child is created, so a path that cannot be spelled leaves no process
    // behind.
    if (!ansiForm(wideImage, imagePath)) {
        throw std::runtime_error("code page " + std::to_string(GetACP()) + " cannot spell " +
                                 image);
    }
    // This program itself, started suspended: it never runs, and ends with the fixture.
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    // The quotes keep a path with spaces in one piece as the first argument.
    if (createChildProcess(image, "\"" + image + "\" --gtest_list_tests", attributes, FALSE,
                           CREATE_SUSPENDED, startup, child) == FALSE) {
        throw failure("CreateProcessW " + image);
    }
    children_.push_back(child);
    // "C:\t\a.exe" gives "a.exe". Without a backslash, npos + 1 wraps to 0 and the whole text is
    // kept.
    const std::wstring fileName = wideImage.substr(wideImage.find_last_of(L'\\') + 1);
    // wchar_t has 16 bits on Windows, so the units carry over one to one.
    return {static_cast<std::uint32_t>(child.dwProcessId),
            std::u16string(fileName.begin(), fileName.end()), imagePath};
}

namespace {

// A host path as Wine reaches it: the host's root is drive Z:.
std::string throughZ(const std::string& hostPath) {
    // "/tmp/a" becomes "Z:\tmp\a". The host path has to start with a slash, or the result would be
    // relative to the drive's current directory.
    std::string path = "Z:" + hostPath;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

}  // namespace

// ---- Files ----

std::string Win32Fixture::createFile(const std::string& name, const std::string& contents) {
    const std::string folder = temporaryFolder();
    if (folder.empty()) throw failure("GetTempPathW");
    // The folder is joined without a separator, so it has to end in one. The given name comes
    // last, which keeps its extension at the end.
    const std::wstring widePath =
        fromUtf8(folder + "quenlark-contract-" + std::to_string(GetCurrentProcessId()) + "-" +
                 std::to_string(++names_) + "-" + name);
    // The checks read it through the narrow calls, by its name in the ANSI code page.
    std::string path;
    if (!ansiForm(widePath, path)) {
        throw std::runtime_error("code page " + std::to_string(GetACP()) + " cannot spell " +
                                 folder);
    }
    const HANDLE file =
        CreateFileW(widePath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw failure("CreateFileW " + folder + name);
    // Recorded before writing, so a file whose write fails is deleted as well.
    files_.push_back(widePath);
    DWORD wrote = 0;
    const BOOL written =
        WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &wrote, nullptr);
    // The file was opened without sharing, so it must be closed before a check can open it, and
    // before the throw below.
    CloseHandle(file);
    if (written == FALSE || wrote != contents.size()) throw failure("WriteFile " + path);
    return path;
}

std::string Win32Fixture::hostDirectory() {
    const std::string path = kContractHostDirectory + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(++names_);
    if (CreateDirectoryW(fromUtf8(throughZ(path)).c_str(), nullptr) == FALSE) {
        throw failure("CreateDirectoryW " + throughZ(path));
    }
    // The Z: form is kept for removal, while the caller gets the host form, which writeHostFile
    // translates again.
    hostDirectories_.push_back(throughZ(path));
    return path;
}

void Win32Fixture::writeHostFile(const std::string& hostPath, const std::string& contents) {
    const std::string path = throughZ(hostPath);
    const HANDLE file =
        CreateFileW(fromUtf8(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw failure("CreateFileW " + path);
    // Writing one path twice records it twice; the second deletion finds nothing, and its result
    // is ignored.
    hostFiles_.push_back(path);
    DWORD wrote = 0;
    const BOOL written =
        WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &wrote, nullptr);
    CloseHandle(file);
    if (written == FALSE || wrote != contents.size()) throw failure("WriteFile " + path);
}

// A port the system has just handed out and taken back: nothing listens on it.
std::uint16_t Win32Fixture::closedTcpPort() {
    WSADATA data{};
    // Winsock counts its startups, so the WSACleanup below undoes just this one and leaves other
    // users in the process running.
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) throw failure("WSAStartup");
    const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    // The port in the address is still zero, which lets bind choose a free one; getsockname then
    // writes the choice back into `address`. The chain stops at the first step that fails.
    const bool bound =
        socket != INVALID_SOCKET &&
        bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    if (socket != INVALID_SOCKET) closesocket(socket);
    WSACleanup();
    if (!bound) throw failure("bind");
    return ntohs(address.sin_port);
}
