// The registry as the checks read and write it: status codes, the size reported when a
// buffer is too small, and refused access.
#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "implementations.h"

namespace {

template <typename Fixture>
class RegistryContract : public Contract<Fixture> {};
TYPED_TEST_SUITE(RegistryContract, Implementations, ImplementationName);

TYPED_TEST(RegistryContract, QueryReportsTheNeededSizeWhenTheBufferIsTooSmall) {
    const std::string key = this->fixture.privateKey();
    const std::string text = "C:\\Games\\Docking Station";  // 24 characters and a zero
    this->fixture.setValue(key, "Main Directory", win::kRegSz, bytesOf(std::string(text + '\0')));

    RegKey opened = RegKey::Null;
    ASSERT_EQ(this->system().regOpenKey(key, 0, win::kKeyRead, opened), win::kSuccess);
    ASSERT_NE(opened, RegKey::Null);

    struct Case {
        const char* what;
        std::uint32_t capacity;
        std::int32_t status;
        std::uint32_t size;
    };
    const Case cases[] = {
        {"no room at all", 0, win::kErrorMoreData, 25},
        {"one byte short, the zero missing", 24, win::kErrorMoreData, 25},
        {"exactly large enough", 25, win::kSuccess, 25},
        {"larger", 260, win::kSuccess, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Nothing is written past the capacity, however short it is.
        std::array<std::uint8_t, 261> buffer{};
        buffer.fill(0xEE);
        std::uint32_t type = 0;
        std::uint32_t size = c.capacity;
        EXPECT_EQ(
            this->system().regQueryValue(opened, "Main Directory", &type, buffer.data(), &size),
            c.status);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(type, win::kRegSz);
        EXPECT_EQ(buffer[c.capacity], 0xEE);
        if (c.status == win::kSuccess) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()), size), text + '\0');
        }
    }
    // Measuring without a buffer.
    std::uint32_t size = 0;
    EXPECT_EQ(this->system().regQueryValue(opened, "Main Directory", nullptr, nullptr, &size),
              win::kSuccess);
    EXPECT_EQ(size, 25u);

    std::array<std::uint8_t, 260> buffer{};
    size = 260;
    EXPECT_EQ(
        this->system().regQueryValue(opened, "Catalogue Directory", nullptr, buffer.data(), &size),
        win::kErrorFileNotFound);
    EXPECT_EQ(this->system().regCloseKey(opened), win::kSuccess);
}

TYPED_TEST(RegistryContract, MissingKeysAreNotFoundAndCreateMakesThemWithTheirParents) {
    const std::string key = this->fixture.privateKey();
    RegKey opened = static_cast<RegKey>(1);
    EXPECT_EQ(this->system().regOpenKey(key + "\\Missing", 0, win::kKeyRead, opened),
              win::kErrorFileNotFound);
    EXPECT_EQ(opened, RegKey::Null);

    RegKey created = RegKey::Null;
    ASSERT_EQ(this->system().regCreateKey(key + "\\A\\B", win::kRegOptionNonVolatile,
                                          win::kKeySetValue, created),
              win::kSuccess);
    const std::string value = std::string("x") + '\0';
    EXPECT_EQ(this->system().regSetValue(created, "Name", win::kRegSz,
                                         reinterpret_cast<const std::uint8_t*>(value.data()),
                                         static_cast<std::uint32_t>(value.size())),
              win::kSuccess);
    // This handle may set values but not read them.
    std::uint32_t size = 0;
    EXPECT_EQ(this->system().regQueryValue(created, "Name", nullptr, nullptr, &size),
              win::kErrorAccessDenied);
    EXPECT_EQ(this->system().regCloseKey(created), win::kSuccess);

    ASSERT_EQ(this->system().regOpenKey(key + "\\A\\B", 0, win::kKeyRead, opened), win::kSuccess);
    size = 0;
    EXPECT_EQ(this->system().regQueryValue(opened, "Name", nullptr, nullptr, &size), win::kSuccess);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(this->system().regCloseKey(opened), win::kSuccess);
    RegKey parent = RegKey::Null;
    ASSERT_EQ(this->system().regOpenKey(key + "\\A", 0, win::kKeyRead, parent), win::kSuccess);
    EXPECT_EQ(this->system().regCloseKey(parent), win::kSuccess);
}

TYPED_TEST(RegistryContract, AKeyThatMayNotBeWrittenRefusesOpeningToSetValues) {
    const std::string key = this->fixture.privateKey() + "\\Locked";
    this->fixture.refuseSettingValues(key);

    RegKey opened = static_cast<RegKey>(1);
    EXPECT_EQ(this->system().regOpenKey(key, 0, win::kKeySetValue, opened),
              win::kErrorAccessDenied);
    EXPECT_EQ(opened, RegKey::Null);
    opened = static_cast<RegKey>(1);
    EXPECT_EQ(
        this->system().regCreateKey(key, win::kRegOptionNonVolatile, win::kKeySetValue, opened),
        win::kErrorAccessDenied);
    EXPECT_EQ(opened, RegKey::Null);

    ASSERT_EQ(this->system().regOpenKey(key, 0, win::kKeyRead, opened), win::kSuccess);
    EXPECT_EQ(this->system().regCloseKey(opened), win::kSuccess);
}

TYPED_TEST(RegistryContract, KeyPathsAndValueNamesIgnoreCase) {
    const std::string key = this->fixture.privateKey() + "\\Creatures Engine";
    this->fixture.setValue(key, "Default Game", win::kRegSz, bytesOf(std::string("DS") + '\0'));
    std::string shouted = key;
    for (char& letter : shouted) letter = static_cast<char>(std::toupper(letter));

    RegKey opened = RegKey::Null;
    ASSERT_EQ(this->system().regOpenKey(shouted, 0, win::kKeyRead, opened), win::kSuccess);
    std::array<std::uint8_t, 16> buffer{};
    std::uint32_t size = buffer.size();
    EXPECT_EQ(this->system().regQueryValue(opened, "default game", nullptr, buffer.data(), &size),
              win::kSuccess);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(this->system().regCloseKey(opened), win::kSuccess);
}

// A value of any type is measured and read by the same rules, its type given back.
TYPED_TEST(RegistryContract, ABinaryValueIsMeasuredAndReadWithItsType) {
    const std::string key = this->fixture.privateKey();
    this->fixture.setValue(key, "V", win::kRegBinary, {1, 2, 3, 4, 5});
    RegKey opened = RegKey::Null;
    ASSERT_EQ(this->system().regOpenKey(key, 0, win::kKeyQueryValue, opened), win::kSuccess);

    std::uint32_t size = 0;
    std::uint32_t type = 0;
    EXPECT_EQ(this->system().regQueryValue(opened, "V", &type, nullptr, &size), win::kSuccess);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(type, win::kRegBinary);
    std::array<std::uint8_t, 8> buffer{9, 9, 9, 9, 9, 9, 9, 9};
    size = 5;
    EXPECT_EQ(this->system().regQueryValue(opened, "V", nullptr, buffer.data(), &size),
              win::kSuccess);
    EXPECT_EQ((std::vector<std::uint8_t>(buffer.begin(), buffer.end())),
              (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 9, 9, 9}));
    EXPECT_EQ(this->system().regCloseKey(opened), win::kSuccess);
}

// A key handle may do only what it was opened for, whatever the key itself allows.
TYPED_TEST(RegistryContract, AHandleDoesOnlyWhatItWasOpenedFor) {
    const std::string key = this->fixture.privateKey();
    this->fixture.setValue(key, "V", win::kRegSz, bytesOf(std::string("x") + '\0'));
    RegKey writer = RegKey::Null;
    RegKey reader = RegKey::Null;
    ASSERT_EQ(this->system().regOpenKey(key, 0, win::kKeySetValue, writer), win::kSuccess);
    ASSERT_EQ(this->system().regOpenKey(key, 0, win::kKeyRead, reader), win::kSuccess);
    EXPECT_NE(writer, reader);

    std::uint32_t size = 0;
    EXPECT_EQ(this->system().regQueryValue(writer, "V", nullptr, nullptr, &size),
              win::kErrorAccessDenied);
    const std::uint8_t data[] = {'y', 0};
    EXPECT_EQ(this->system().regSetValue(reader, "V", win::kRegSz, data, 2),
              win::kErrorAccessDenied);
    // Setting "v" sets "V": the reader sees the new value.
    EXPECT_EQ(this->system().regSetValue(writer, "v", win::kRegSz, data, 2), win::kSuccess);
    std::array<std::uint8_t, 4> buffer{};
    size = buffer.size();
    EXPECT_EQ(this->system().regQueryValue(reader, "V", nullptr, buffer.data(), &size),
              win::kSuccess);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(buffer[0], 'y');
    EXPECT_EQ(this->system().regCloseKey(writer), win::kSuccess);
    EXPECT_EQ(this->system().regCloseKey(reader), win::kSuccess);
}

// The narrow calls take key paths and value names as zero-terminated strings: a name
// with an embedded NUL ends there.
TYPED_TEST(RegistryContract, KeyPathsAndValueNamesEndAtAnEmbeddedNul) {
    using namespace std::string_literals;
    const std::string key = this->fixture.privateKey() + "\\Docking Station";
    RegKey created = RegKey::Null;
    ASSERT_EQ(this->system().regCreateKey(key + "\0\\Evil"s, win::kRegOptionNonVolatile,
                                          win::kKeySetValue, created),
              win::kSuccess);
    const std::string text = "C:\\Games";
    EXPECT_EQ(this->system().regSetValue(created, "Main Directory\0Evil"s, win::kRegSz,
                                         reinterpret_cast<const std::uint8_t*>(text.c_str()),
                                         static_cast<std::uint32_t>(text.size() + 1)),
              win::kSuccess);
    EXPECT_EQ(this->system().regCloseKey(created), win::kSuccess);

    // The key and the value were made under the names before the NUL.
    for (const std::string& path : {key, key + "\0Other"s}) {
        RegKey opened = RegKey::Null;
        ASSERT_EQ(this->system().regOpenKey(path, 0, win::kKeyRead, opened), win::kSuccess);
        for (const std::string& name : {"Main Directory"s, "Main Directory\0x"s}) {
            std::array<std::uint8_t, 260> buffer{};
            std::uint32_t size = 260;
            EXPECT_EQ(this->system().regQueryValue(opened, name, nullptr, buffer.data(), &size),
                      win::kSuccess);
            EXPECT_EQ(size, text.size() + 1);
        }
        EXPECT_EQ(this->system().regCloseKey(opened), win::kSuccess);
    }
    RegKey evil = RegKey::Null;
    EXPECT_EQ(this->system().regOpenKey(key + "\\Evil", 0, win::kKeyRead, evil),
              win::kErrorFileNotFound);
}

// True for a code page of one byte a character (1252, 1250, 1251 ...), where 0x5C is a
// backslash wherever it stands.
bool oneByteACharacter(std::uint32_t codePage) {
#if defined(_WIN32)
    CPINFO info{};
    return GetCPInfo(codePage, &info) != FALSE && info.MaxCharSize == 1;
#else
    return codePage != 932;
#endif
}

// The narrow calls read a key path in the code page: in 932 a byte 0x5C after a lead byte
// is the second byte of a character (SO is 83 5C) and separates nothing; in 1252 and the
// other pages of one byte a character the same bytes are two characters, the second a
// backslash. The other pages of two bytes (936 ...) read them by tables nothing here holds.
TYPED_TEST(RegistryContract, TheCodePageDecidesWhichBytesSeparateKeyNames) {
    struct Case {
        std::string path;  // below the test's own key
        std::int32_t status;
    };
    const std::string so = "\x83\x5c";
    for (const std::uint32_t codePage : this->fixture.codePages()) {
        SCOPED_TRACE(codePage);
        if (codePage != 932 && !oneByteACharacter(codePage)) {
            GTEST_SKIP() << "no cases for the bytes 83 5C in code page " << codePage;
        }
        this->fixture.useCodePage(codePage);
        const std::string key = this->fixture.privateKey();
        RegKey created = RegKey::Null;
        ASSERT_EQ(this->system().regCreateKey(key + "\\" + so + "A\\Inner",
                                              win::kRegOptionNonVolatile, win::kKeyRead, created),
                  win::kSuccess);
        EXPECT_EQ(this->system().regCloseKey(created), win::kSuccess);

        const bool japanese = codePage == 932;
        const Case cases[] = {
            {so + "A\\Inner", win::kSuccess},
            {so + "A", win::kSuccess},
            // In 932 the lead byte alone is no character: no key of that name was made.
            {"\x83", japanese ? win::kErrorFileNotFound : win::kSuccess},
        };
        for (const Case& c : cases) {
            RegKey opened = RegKey::Null;
            EXPECT_EQ(this->system().regOpenKey(key + "\\" + c.path, 0, win::kKeyRead, opened),
                      c.status)
                << ::testing::PrintToString(c.path);
            if (opened != RegKey::Null) {
                EXPECT_EQ(this->system().regCloseKey(opened), win::kSuccess);
            }
        }
    }
}

// The narrow calls take a path of at most 260 characters (measured under Wine: they read
// it into the thread's buffer of 260 characters and a zero); one more fails with
// ERROR_MORE_DATA, to create and to open alike. Characters, not bytes: in 932 a path of
// double-byte characters has twice as many bytes.
TYPED_TEST(RegistryContract, TheCodePageCountsTheCharactersOfAKeyPathThatHoldsAtMost260) {
    for (const std::uint32_t codePage : this->fixture.codePages()) {
        SCOPED_TRACE(codePage);
        this->fixture.useCodePage(codePage);
        const std::string key = this->fixture.privateKey() + "\\";
        const std::string character = codePage == 932 ? "\x83\x5c" : "D";
        for (const std::size_t characters : {std::size_t{260}, std::size_t{261}}) {
            SCOPED_TRACE(characters);
            std::string path = key;
            for (std::size_t n = key.size(); n < characters; ++n) path += character;
            const std::int32_t status = characters <= 260 ? win::kSuccess : win::kErrorMoreData;

            RegKey created = RegKey::Null;
            EXPECT_EQ(this->system().regCreateKey(path, win::kRegOptionNonVolatile, win::kKeyRead,
                                                  created),
                      status);
            if (created != RegKey::Null) {
                EXPECT_EQ(this->system().regCloseKey(created), win::kSuccess);
            }
            RegKey opened = RegKey::Null;
            EXPECT_EQ(this->system().regOpenKey(path, 0, win::kKeyRead, opened), status);
            EXPECT_EQ(opened == RegKey::Null, status != win::kSuccess);
            if (opened != RegKey::Null) {
                EXPECT_EQ(this->system().regCloseKey(opened), win::kSuccess);
            }
        }
    }
}

}  // namespace
