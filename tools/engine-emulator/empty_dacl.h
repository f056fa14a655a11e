// Security attributes whose DACL is present and empty: it grants nobody any access, so
// another process that opens an object made with them is refused (ERROR_ACCESS_DENIED).
// The creator keeps the handle that creation gives it, with every right.
#pragma once

#include <windows.h>

struct EmptyDacl {
    ACL acl{};
    SECURITY_DESCRIPTOR descriptor{};
    SECURITY_ATTRIBUTES attributes{};

    EmptyDacl() = default;
    EmptyDacl(const EmptyDacl&) = delete;
    EmptyDacl& operator=(const EmptyDacl&) = delete;
};

// Fills `dacl` in; false when Windows refuses to build it.
bool prepareEmptyDacl(EmptyDacl& dacl);

// Gives this process the empty DACL: other processes may no longer open it.
bool denyThisProcess(EmptyDacl& dacl);
