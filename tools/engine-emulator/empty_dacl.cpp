/*
 * Builds security attributes around an empty DACL and can put the same descriptor on the running
 * process; prepareEmptyDacl must succeed before denyThisProcess uses that descriptor.
 */
#include "tools/engine-emulator/empty_dacl.h"

bool prepareEmptyDacl(EmptyDacl& dacl) {
    if (InitializeAcl(&dacl.acl, sizeof dacl.acl, ACL_REVISION) == FALSE) return false;
    if (InitializeSecurityDescriptor(&dacl.descriptor, SECURITY_DESCRIPTOR_REVISION) == FALSE) {
        return false;
    }
    // Present and empty; a null DACL instead would grant everyone everything.
    if (SetSecurityDescriptorDacl(&dacl.descriptor, TRUE, &dacl.acl, FALSE) == FALSE) {
        return false;
    }
    dacl.attributes.nLength = sizeof dacl.attributes;
    // The attributes and the descriptor point into `dacl` itself, so it must outlive their use.
    dacl.attributes.lpSecurityDescriptor = &dacl.descriptor;
    dacl.attributes.bInheritHandle = FALSE;
    return true;
}

bool denyThisProcess(EmptyDacl& dacl) {
    return SetKernelObjectSecurity(GetCurrentProcess(), DACL_SECURITY_INFORMATION,
                                   &dacl.descriptor) != FALSE;
}
