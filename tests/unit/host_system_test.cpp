// The host system on the real machine: /proc, real files, real sleeps.
#ifndef _WIN32

#include "platform/host/host_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/utf_text.h"
#include "tests/support/started_image.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A child process running `program` with the first argument `argv0`; it sleeps until
// it is ended, at the latest when the test is over. Other tests read the real process
// list too, so only one child, for a moment, carries an engine's name. Made once the
// child's command line and environment can be read; its pid is 0 when it could not be
// started or its image was never set up (a test failure says so).
class Child {
public:
    Child(const std::string& program, const std::string& argv0) {
        std::string name = argv0;
        std::string seconds = "60";
        char* argv[] = {name.data(), seconds.data(), nullptr};
        const int error = ::posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ);
        if (error != 0) {
            pid_ = 0;
            return;
        }
        if (const std::string notSetUp = waitForStartedImage(pid_, environ); !notSetUp.empty()) {
            ADD_FAILURE() << program << " as " << argv0 << ": " << notSetUp;
            end();
        }
    }
    ~Child() { end(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    std::uint32_t pid() const { return static_cast<std::uint32_t>(pid_); }
    // Kills the child and waits until it is gone from the process table.
    void end() {
        if (pid_ == 0) return;
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid_ = 0;
    }

private:
    pid_t pid_ = 0;
};

// A fresh directory, removed again with everything in it.
class TemporaryDirectory {
public:
    TemporaryDirectory() {
        std::string pattern = (fs::temp_directory_path() / "quenlark-host-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = fs::canonical(pattern);
    }
    ~TemporaryDirectory() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

const std::string kSleep = fs::canonical("/bin/sleep").string();

std::optional<std::u16string> listedName(HostSystem& host, std::uint32_t pid) {
    const auto snapshot = host.snapshotProcesses();
    if (!snapshot) return std::nullopt;
    const auto entry = std::find_if(snapshot->begin(), snapshot->end(),
                                    [pid](const ProcessEntry& e) { return e.pid == pid; });
    if (entry == snapshot->end()) return std::nullopt;
    return entry->exeName;
}

// The image path as the checks ask for it: a 260-byte buffer, size 260 passed in.
std::optional<std::string> imagePath(HostSystem& host, std::uint32_t pid) {
    const Handle process = host.openProcess(win::kProcessQueryLimitedInformation, false, pid);
    if (process == Handle::Null) return std::nullopt;
    char buffer[win::kMaxPath];
    std::uint32_t size = win::kMaxPath;
    std::optional<std::string> path;
    if (host.queryFullProcessImageName(process, 0, buffer, size)) path.emplace(buffer, size);
    host.closeHandle(process);
    return path;
}

TEST(HostSystem, ListsAndQueriesTheTestProcessItself) {
    HostSystem host;
    const auto self = static_cast<std::uint32_t>(::getpid());
    EXPECT_EQ(listedName(host, self), u"quenlark_unit_tests");
    EXPECT_EQ(imagePath(host, self), fs::canonical(program_invocation_name).string());
    EXPECT_EQ(host.openHandleCount(), 0u);
}

TEST(HostSystem, NamesAProcessByTheFileNameOfItsFirstArgument) {
    struct Case {
        std::string argv0;
        std::u16string listed;
    };
    const std::vector<Case> cases = {
        {"C:\\Games\\Docking Station\\launcher.exe", u"launcher.exe"},
        {"/opt/games/Probe Tool.exe", u"Probe Tool.exe"},
        {"Z:\\home/player\\probe.exe", u"probe.exe"},
        {"probe", u"probe"},
        {"C:\\Spiele\\Kreaturen\u00e9\u4e16.exe", u"Kreaturen\u00e9\u4e16.exe"},
        {"bad\xff\xc3.exe", u"bad\uFFFD\uFFFD.exe"},
    };
    HostSystem host;
    std::vector<std::unique_ptr<Child>> children;
    for (const Case& c : cases) {
        children.push_back(std::make_unique<Child>(kSleep, c.argv0));
        ASSERT_NE(children.back()->pid(), 0u) << c.argv0;
    }
    const auto snapshot = host.snapshotProcesses();
    ASSERT_TRUE(snapshot.has_value());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::uint32_t pid = children[i]->pid();
        const auto entry = std::find_if(snapshot->begin(), snapshot->end(),
                                        [pid](const ProcessEntry& e) { return e.pid == pid; });
        ASSERT_NE(entry, snapshot->end()) << cases[i].argv0;
        EXPECT_EQ(entry->exeName, cases[i].listed) << cases[i].argv0;
        // The image is the program really running, whatever its first argument says.
        EXPECT_EQ(imagePath(host, pid), kSleep) << cases[i].argv0;
    }
    EXPECT_EQ(host.openHandleCount(), 0u);
}

TEST(HostSystem, LeavesOutProcessesWithoutACommandLine) {
    HostSystem host;
    const auto snapshot = host.snapshotProcesses();
    ASSERT_TRUE(snapshot.has_value());
    // kthreadd (pid 2) is the parent of every kernel thread; it runs no program.
    std::string kthreadd;
    if (std::ifstream("/proc/2/comm") >> kthreadd; kthreadd == "kthreadd") {
        EXPECT_FALSE(std::any_of(snapshot->begin(), snapshot->end(),
                                 [](const ProcessEntry& e) { return e.pid == 2; }));
    }
    for (const ProcessEntry& entry : *snapshot) EXPECT_FALSE(entry.exeName.empty()) << entry.pid;
}

TEST(HostSystem, AnEndedProcessIsNotListedAndDoesNotOpen) {
    HostSystem host;
    Child child(kSleep, "C:\\Games\\ended.exe");
    ASSERT_NE(child.pid(), 0u);
    const std::uint32_t pid = child.pid();
    const Handle heldAcrossTheEnd =
        host.openProcess(win::kProcessQueryLimitedInformation, false, pid);
    ASSERT_NE(heldAcrossTheEnd, Handle::Null);

    child.end();

    EXPECT_EQ(listedName(host, pid), std::nullopt);
    EXPECT_EQ(host.openProcess(win::kProcessQueryLimitedInformation, false, pid), Handle::Null);
    EXPECT_EQ(host.lastError(), 87u);  // ERROR_INVALID_PARAMETER, as for a pid of no process
    // A handle opened before the end no longer answers, for this or any later process.
    char buffer[win::kMaxPath];
    std::uint32_t size = win::kMaxPath;
    EXPECT_FALSE(host.queryFullProcessImageName(heldAcrossTheEnd, 0, buffer, size));
    EXPECT_EQ(size, win::kMaxPath);
    EXPECT_TRUE(host.closeHandle(heldAcrossTheEnd));
    EXPECT_EQ(host.openHandleCount(), 0u);
}

TEST(HostSystem, AnImagePathMustFitTheBufferWithItsTerminatingZero) {
    TemporaryDirectory directory;
    ASSERT_FALSE(directory.path().empty());
    const std::size_t prefix = directory.path().string().size() + 1;
    ASSERT_LT(prefix + 8, 259u) << "temporary directory too deep for this test";

    struct Case {
        std::size_t pathLength;
        bool fits;
    };
    for (const Case c : {Case{259, true}, Case{260, false}}) {
        const fs::path program = directory.path() / std::string(c.pathLength - prefix, 'e');
        ASSERT_EQ(program.string().size(), c.pathLength);
        fs::copy_file(kSleep, program);
        fs::permissions(program, fs::perms::owner_all);
        Child child(program.string(), "long-path.exe");
        ASSERT_NE(child.pid(), 0u);

        HostSystem host;
        const Handle process =
            host.openProcess(win::kProcessQueryLimitedInformation, false, child.pid());
        ASSERT_NE(process, Handle::Null);
        std::vector<char> buffer(win::kMaxPath, 'x');
        std::uint32_t size = win::kMaxPath;
        EXPECT_EQ(host.queryFullProcessImageName(process, 0, buffer, size), c.fits) << c.pathLength;
        if (c.fits) {
            EXPECT_EQ(size, c.pathLength);
            EXPECT_EQ(std::string(buffer.data()), program.string());
        } else {
            EXPECT_EQ(size, win::kMaxPath);
        }
        EXPECT_TRUE(host.closeHandle(process));
    }
}

TEST(HostSystem, TheSizePassedInIsTheCapacity) {
    HostSystem host;
    const std::string self = fs::canonical(program_invocation_name).string();
    const Handle process = host.openProcess(win::kProcessQueryLimitedInformation, false,
                                            static_cast<std::uint32_t>(::getpid()));
    ASSERT_NE(process, Handle::Null);
    std::vector<char> buffer(1024, 'x');

    std::uint32_t size = static_cast<std::uint32_t>(self.size());  // no room for the zero
    EXPECT_FALSE(host.queryFullProcessImageName(process, 0, buffer, size));
    EXPECT_EQ(size, self.size());

    size = static_cast<std::uint32_t>(self.size() + 1);
    ASSERT_TRUE(host.queryFullProcessImageName(process, 0, buffer, size));
    EXPECT_EQ(size, self.size());
    EXPECT_EQ(std::string(buffer.data(), self.size() + 1), self + '\0');
    EXPECT_EQ(buffer[self.size() + 1], 'x');

    // A size larger than the buffer given is held to the buffer.
    size = 1024;
    EXPECT_FALSE(
        host.queryFullProcessImageName(process, 0, std::span(buffer).first(self.size()), size));

    // The wide form is the same path in UTF-16 units, under the same size rule.
    const std::u16string wideSelf = utf8ToUtf16(self);
    std::vector<char16_t> wideBuffer(1024, u'x');
    size = static_cast<std::uint32_t>(wideSelf.size());
    EXPECT_FALSE(host.queryFullProcessImageNameWide(process, 0, wideBuffer, size));
    size = static_cast<std::uint32_t>(wideSelf.size() + 1);
    ASSERT_TRUE(host.queryFullProcessImageNameWide(process, 0, wideBuffer, size));
    EXPECT_EQ(std::u16string(wideBuffer.data(), size), wideSelf);
    EXPECT_TRUE(host.closeHandle(process));
}

TEST(HostSystem, HandlesAreCountedAndCloseOnce) {
    HostSystem host;
    const auto self = static_cast<std::uint32_t>(::getpid());
    const Handle first = host.openProcess(win::kProcessQueryLimitedInformation, false, self);
    const Handle second = host.openProcess(win::kProcessQueryLimitedInformation, false, self);
    ASSERT_NE(first, Handle::Null);
    ASSERT_NE(second, Handle::Null);
    EXPECT_NE(first, second);
    EXPECT_EQ(host.openHandleCount(), 2u);
    EXPECT_TRUE(host.closeHandle(first));
    EXPECT_FALSE(host.closeHandle(first));
    EXPECT_EQ(host.openHandleCount(), 1u);
    EXPECT_TRUE(host.closeHandle(second));
    EXPECT_EQ(host.openHandleCount(), 0u);

    EXPECT_EQ(host.openProcess(win::kProcessQueryLimitedInformation, false, 0), Handle::Null);
    char buffer[win::kMaxPath];
    std::uint32_t size = win::kMaxPath;
    EXPECT_FALSE(host.queryFullProcessImageName(first, 0, buffer, size));
    EXPECT_FALSE(host.queryFullProcessImageName(Handle::Null, 0, buffer, size));
}

TEST(HostSystem, ReadsFilesWithBackslashesAsSeparators) {
    TemporaryDirectory directory;
    ASSERT_FALSE(directory.path().empty());
    fs::create_directory(directory.path() / "Engine");
    const std::string contents("Game Name \"Docking Station\"\r\nMain Directory \"Main\"\r\n\0x",
                               54);
    std::ofstream(directory.path() / "Engine" / "machine.cfg", std::ios::binary) << contents;
    ASSERT_EQ(::mkfifo((directory.path() / "pipe").c_str(), 0600), 0);
    const std::string base = directory.path().string();

    struct Case {
        std::string path;
        std::optional<std::string> contents;
    };
    const std::vector<Case> cases = {
        {base + "\\Engine\\machine.cfg", contents},
        {base + "/Engine\\machine.cfg", contents},
        {base + "/Engine/machine.cfg", contents},
        {base + "\\Engine\\MACHINE.CFG", std::nullopt},  // host file names keep their case
        {base + "\\Engine", std::nullopt},               // a directory is not a file
        {base + "\\pipe", std::nullopt},                 // never waits for a writer
        {base + "\\missing.cfg", std::nullopt},
        {"", std::nullopt},
    };
    HostSystem host;
    for (const Case& c : cases) EXPECT_EQ(host.readFile(c.path), c.contents) << c.path;
}

TEST(HostSystem, ReadsOnlyARegularFileOfAtMostOneMebibyte) {
    TemporaryDirectory directory;
    ASSERT_FALSE(directory.path().empty());
    const fs::path base = directory.path();
    const std::string full(std::size_t{1} << 20, 'x');
    std::ofstream(base / "full.cfg", std::ios::binary) << full;
    std::ofstream(base / "over.cfg", std::ios::binary) << full << 'x';
    // A gigabyte that takes no room: it must be refused by its size, not read.
    { std::ofstream(base / "sparse.cfg", std::ios::binary); }
    ASSERT_EQ(::truncate((base / "sparse.cfg").c_str(), off_t{1} << 30), 0);
    fs::create_symlink("/dev/zero", base / "zero.cfg");
    fs::create_symlink(base / "full.cfg", base / "link.cfg");

    struct Case {
        const char* name;
        std::optional<std::string> contents;
    };
    const Case cases[] = {
        {"full.cfg", full},
        {"link.cfg", full},  // a link to a regular file reads as that file
        {"over.cfg", std::nullopt},
        {"sparse.cfg", std::nullopt},
        {"zero.cfg", std::nullopt},  // endless: never read
    };
    HostSystem host;
    for (const Case& c : cases) {
        const std::optional<std::string> read = host.readFile((base / c.name).string());
        EXPECT_EQ(read.has_value(), c.contents.has_value()) << c.name;
        if (read && c.contents) {
            EXPECT_TRUE(*read == *c.contents) << c.name;
        }
    }
}

TEST(HostSystem, ConvertsUtf16ToUtf8UpToTheFirstZero) {
    struct Case {
        std::u16string text;
        std::string utf8;
    };
    const std::vector<Case> cases = {
        {u"", ""},
        {u"engine.exe", "engine.exe"},
        {u"Cr\u00e9atures \u4e16\u754c",
         "Cr\xc3\xa9"
         "atures \xe4\xb8\x96\xe7\x95\x8c"},
        {u"\U0001F95A.exe", "\xf0\x9f\xa5\x9a.exe"},
        {std::u16string(u"a\xD800"
                        "b",
                        3),
         "a\xef\xbf\xbd"
         "b"},                                                             // lone high surrogate
        {std::u16string(u"a\xDC00", 2), "a\xef\xbf\xbd"},                  // lone low surrogate
        {std::u16string(u"\xDC00\xD800", 2), "\xef\xbf\xbd\xef\xbf\xbd"},  // reversed pair
        {std::u16string(u"engine.exe\0tail", 15), "engine.exe"},
    };
    HostSystem host;
    for (const Case& c : cases) {
        EXPECT_EQ(host.wideToUtf8(c.text), c.utf8) << c.utf8;
    }
}

TEST(HostSystem, HasNoRegistry) {
    HostSystem host;
    const std::string key = "Software\\Gameware Development\\Creatures Engine";
    for (const std::uint32_t access : {win::kKeyRead, win::kKeySetValue}) {
        RegKey opened = static_cast<RegKey>(1);
        EXPECT_EQ(host.regOpenKey(key, 0, access, opened), win::kErrorFileNotFound) << access;
        EXPECT_EQ(opened, RegKey::Null);
    }
    // What the registry writer does next when the key is absent: it may not create it.
    RegKey created = static_cast<RegKey>(1);
    EXPECT_EQ(host.regCreateKey(key, win::kRegOptionNonVolatile, win::kKeySetValue, created),
              win::kErrorAccessDenied);
    EXPECT_EQ(created, RegKey::Null);

    std::uint8_t data[win::kMaxPath];
    std::uint32_t dataSize = win::kMaxPath;
    EXPECT_NE(host.regQueryValue(RegKey::Null, "Default Game", nullptr, data, &dataSize),
              win::kSuccess);
    EXPECT_NE(host.regSetValue(RegKey::Null, "Default Game", win::kRegSz, data, 1), win::kSuccess);
}

TEST(HostSystem, HasNoNamedObjects) {
    HostSystem host;
    // Each open finds no such object (ERROR_FILE_NOT_FOUND), even after another failure.
    EXPECT_EQ(host.openProcess(win::kSynchronize, false, 0), Handle::Null);
    EXPECT_EQ(host.lastError(), 87u);
    EXPECT_EQ(host.openMutex(win::kMutexAllAccess, false, "Docking Station_mutex"), Handle::Null);
    EXPECT_EQ(host.lastError(), 2u);
    EXPECT_EQ(host.openProcess(win::kSynchronize, false, 0), Handle::Null);
    EXPECT_EQ(host.openEvent(win::kEventAllAccess, false, "Docking Station_request"), Handle::Null);
    EXPECT_EQ(host.lastError(), 2u);
    EXPECT_EQ(host.openProcess(win::kSynchronize, false, 0), Handle::Null);
    EXPECT_EQ(host.openFileMapping(win::kFileMapAllAccess, false, "Docking Station_mem"),
              Handle::Null);
    EXPECT_EQ(host.lastError(), 2u);
    EXPECT_FALSE(host.mapViewOfFile(Handle::Null, win::kFileMapAllAccess, 0, 0, 0));

    // Even a handle that is open (a process) cannot be waited for here.
    const Handle self =
        host.openProcess(win::kSynchronize, false, static_cast<std::uint32_t>(::getpid()));
    ASSERT_NE(self, Handle::Null);
    const Handle both[] = {self, self};
    EXPECT_EQ(host.waitForSingleObject(self, 0), win::kWaitFailed);
    EXPECT_EQ(host.waitForMultipleObjects(both, false, 0), win::kWaitFailed);
    EXPECT_FALSE(host.setEvent(self));
    EXPECT_FALSE(host.resetEvent(self));
    EXPECT_FALSE(host.releaseMutex(self));
    EXPECT_TRUE(host.closeHandle(self));
}

TEST(HostSystem, IsNotWine) {
    HostSystem host;
    EXPECT_EQ(host.wineVersion(), std::nullopt);
}

TEST(HostSystem, SleepsForReal) {
    HostSystem host;
    const auto start = std::chrono::steady_clock::now();
    host.sleep(30);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

// The host's text is UTF-8: kept as it is, each ill-formed piece one U+FFFD, a NUL kept.
// The strict conversion refuses any ill-formed piece, and keeps a U+FFFD that was there.
TEST(HostSystem, AnsiToWideReadsUtf8) {
    struct Case {
        std::string bytes;
        std::u16string wide;
        bool wellFormed;
    };
    const std::vector<Case> cases = {
        {"", u"", true},
        {"engine.exe", u"engine.exe", true},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3), true},
        {"Kr\xc3\xa4he \xf0\x9f\xa5\x9a", u"Kr\u00e4he \U0001F95A", true},
        {"\xef\xbf\xbd", u"\ufffd", true},               // U+FFFD itself
        {"Kr\xe4he", u"Kr\ufffdhe", false},              // a code-page byte
        {"a\xe2\x82", u"a\ufffd", false},                // a cut sequence
        {"\xc0\xaf", u"\ufffd\ufffd", false},            // an overlong form
        {"\xed\xa0\x80", u"\ufffd\ufffd\ufffd", false},  // an encoded surrogate
    };
    HostSystem host;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        EXPECT_EQ(host.ansiToWide(c.bytes), c.wide);
        EXPECT_EQ(host.ansiToWideStrict(c.bytes),
                  c.wellFormed ? std::optional<std::u16string>(c.wide) : std::nullopt);
    }
}

}  // namespace

#endif  // _WIN32
