// Windows status codes, wait results, access masks and value types that cross the
// SystemApi seam. They are named once here so every implementation and every check
// speaks the same numbers as the real API.
#pragma once

#include <cstdint>

namespace win {

// Status codes (LSTATUS / GetLastError values).
inline constexpr std::int32_t kSuccess = 0;
inline constexpr std::int32_t kErrorFileNotFound = 2;
inline constexpr std::int32_t kErrorPathNotFound = 3;
inline constexpr std::int32_t kErrorAccessDenied = 5;
inline constexpr std::int32_t kErrorInvalidHandle = 6;
inline constexpr std::int32_t kErrorFileExists = 80;
inline constexpr std::int32_t kErrorInvalidParameter = 87;
inline constexpr std::int32_t kErrorInsufficientBuffer = 122;
inline constexpr std::int32_t kErrorMoreData = 234;
inline constexpr std::int32_t kErrorCallNotImplemented = 120;

// Wait results.
inline constexpr std::uint32_t kWaitObject0 = 0x00000000;
inline constexpr std::uint32_t kWaitObject1 = 0x00000001;
inline constexpr std::uint32_t kWaitAbandoned = 0x00000080;
inline constexpr std::uint32_t kWaitTimeout = 0x00000102;
inline constexpr std::uint32_t kWaitFailed = 0xFFFFFFFF;
inline constexpr std::uint32_t kInfinite = 0xFFFFFFFF;

// Access masks.
inline constexpr std::uint32_t kSynchronize = 0x00100000;
inline constexpr std::uint32_t kProcessQueryLimitedInformation = 0x00001000;
inline constexpr std::uint32_t kProcessQueryInformation = 0x00000400;
inline constexpr std::uint32_t kEventModifyState = 0x00000002;
inline constexpr std::uint32_t kFileMapWrite = 0x00000002;
inline constexpr std::uint32_t kFileMapRead = 0x00000004;
inline constexpr std::uint32_t kMutexAllAccess = 0x001F0001;
inline constexpr std::uint32_t kEventAllAccess = 0x001F0003;
inline constexpr std::uint32_t kFileMapAllAccess = 0x000F001F;
inline constexpr std::uint32_t kKeyQueryValue = 0x0001;
inline constexpr std::uint32_t kKeySetValue = 0x0002;
inline constexpr std::uint32_t kKeyRead = 0x00020019;

// Registry value types and key options.
inline constexpr std::uint32_t kRegNone = 0;
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;
inline constexpr std::uint32_t kRegMultiSz = 7;
inline constexpr std::uint32_t kRegQword = 11;
inline constexpr std::uint32_t kRegOptionNonVolatile = 0;

// Buffer size used for every path and registry value read (MAX_PATH).
inline constexpr std::uint32_t kMaxPath = 260;

}  // namespace win
