// Files of the session read whole, by an ANSI and by a UTF-16 path: the bytes as they are
// on disk, line ends included, and nothing for a file that is not there. And a file
// replaced whole: a new file written, moved over the old one, a leftover removed.
#include <string>

#include "implementations.h"

namespace {

template <typename Fixture>
class FileContract : public Contract<Fixture> {};
TYPED_TEST_SUITE(FileContract, Implementations, ImplementationName);

// An ASCII path in UTF-16.
std::u16string wide(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

TYPED_TEST(FileContract, AWholeFileIsReadUnconvertedAndAMissingOneIsNothing) {
    const std::string contents = "\"Game Name\" \"Docking Station\"\r\nlast";
    const std::string path = this->fixture.createFile("machine.cfg", contents);
    SystemApi& system = this->system();

    EXPECT_EQ(system.readFile(path), std::optional<std::string>(contents));
    EXPECT_EQ(system.readFileWide(wide(path)), std::optional<std::string>(contents));
    EXPECT_EQ(system.readFile(path + ".absent"), std::nullopt);
    EXPECT_EQ(system.readFileWide(wide(path + ".absent")), std::nullopt);
}

TYPED_TEST(FileContract, AnEmptyFileIsReadAsNoBytes) {
    const std::string path = this->fixture.createFile("empty.cfg", "");
    EXPECT_EQ(this->system().readFile(path), std::optional<std::string>(""));
}

TYPED_TEST(FileContract, ANewFileIsWrittenOnceMovedOverAnotherAndRemoved) {
    const std::string old = this->fixture.createFile("report.txt", "old report");
    const std::string fresh = old + ".new";
    SystemApi& system = this->system();

    EXPECT_EQ(system.writeNewFile(wide(fresh), "new\r\nreport"), 0u);
    EXPECT_EQ(system.readFile(fresh), std::optional<std::string>("new\r\nreport"));
    // A new file's name must be free: the one there is left as it is.
    EXPECT_EQ(system.writeNewFile(wide(fresh), "other"),
              static_cast<std::uint32_t>(win::kErrorFileExists));
    EXPECT_EQ(system.readFile(fresh), std::optional<std::string>("new\r\nreport"));

    EXPECT_EQ(system.moveFileReplacing(wide(fresh), wide(old)), 0u);
    EXPECT_EQ(system.readFile(old), std::optional<std::string>("new\r\nreport"));
    EXPECT_EQ(system.readFile(fresh), std::nullopt);
    EXPECT_EQ(system.moveFileReplacing(wide(fresh), wide(old)),
              static_cast<std::uint32_t>(win::kErrorFileNotFound));

    EXPECT_EQ(system.writeNewFile(wide(fresh), ""), 0u);
    EXPECT_EQ(system.readFile(fresh), std::optional<std::string>(""));
    EXPECT_EQ(system.deleteFile(wide(fresh)), 0u);
    EXPECT_EQ(system.readFile(fresh), std::nullopt);
    EXPECT_EQ(system.deleteFile(wide(fresh)), static_cast<std::uint32_t>(win::kErrorFileNotFound));
}

// A file is made, or moved to, only in a folder that exists; the folder is not made.
TYPED_TEST(FileContract, NoFileIsWrittenIntoAFolderThatIsNotThere) {
    const std::string beside = this->fixture.createFile("kept.txt", "kept");
    const std::string folder = beside.substr(0, beside.rfind('\\'));
    const std::string absent = folder + "\\absent-folder\\report.txt";
    SystemApi& system = this->system();

    EXPECT_EQ(system.writeNewFile(wide(absent), "report"),
              static_cast<std::uint32_t>(win::kErrorPathNotFound));
    EXPECT_EQ(system.moveFileReplacing(wide(beside), wide(absent)),
              static_cast<std::uint32_t>(win::kErrorPathNotFound));
    EXPECT_EQ(system.readFile(beside), std::optional<std::string>("kept"));
    EXPECT_EQ(system.readFile(absent), std::nullopt);
    // Beside the file that is there, a new one is made.
    EXPECT_EQ(system.writeNewFile(wide(beside + ".fresh"), ""), 0u);
    EXPECT_EQ(system.deleteFile(wide(beside + ".fresh")), 0u);
}

}  // namespace
