// One check for every SystemApi: the narrow registry calls take their key paths and value
// names as zero-terminated strings, so a name with an embedded NUL ends at it. Run on
// the model natively and on Win32System under Wine (inside a registry sandbox).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/system_api.h"

inline void expectRegistryNamesEndAtNul(SystemApi& system) {
    using namespace std::string_literals;
    const std::string cut = "Software\\Gameware Development\\Docking Station";
    RegKey created = RegKey::Null;
    ASSERT_EQ(system.regCreateKey(cut + "\0\\Evil"s, win::kRegOptionNonVolatile, win::kKeySetValue,
                                  created),
              win::kSuccess);
    const std::string text = "C:\\Games";
    EXPECT_EQ(system.regSetValue(created, "Main Directory\0Evil"s, win::kRegSz,
                                 reinterpret_cast<const std::uint8_t*>(text.c_str()),
                                 static_cast<std::uint32_t>(text.size() + 1)),
              win::kSuccess);
    system.regCloseKey(created);

    // The key and the value were made under the names before the NUL.
    for (const std::string& path : {cut, cut + "\0Other"s}) {
        RegKey opened = RegKey::Null;
        ASSERT_EQ(system.regOpenKey(path, 0, win::kKeyRead, opened), win::kSuccess);
        for (const std::string& name : {"Main Directory"s, "Main Directory\0x"s}) {
            std::array<std::uint8_t, win::kMaxPath> buffer{};
            std::uint32_t size = win::kMaxPath;
            EXPECT_EQ(system.regQueryValue(opened, name, nullptr, buffer.data(), &size),
                      win::kSuccess);
            EXPECT_EQ(size, text.size() + 1);
        }
        system.regCloseKey(opened);
    }
    RegKey evil = RegKey::Null;
    EXPECT_EQ(system.regOpenKey(cut + "\\Evil", 0, win::kKeyRead, evil), win::kErrorFileNotFound);
}
