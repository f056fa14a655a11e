/*
 * Sets and clears keys below HKEY_CURRENT_USER for tests. RegistrySandbox removes the engine's
 * keys when it is made and again when it goes; values that were there before are not put back.
 * Removal first runs reopenTree() over the keys, because makeKeyReadOnly() may have closed some of
 * them to writing.
 */
#include "support/registry_sandbox.h"

#include <windows.h>
// sddl.h needs the declarations of windows.h first.
#include <sddl.h>

#include "diagnostics/registry_keys.h"

namespace {

// A key made read-only keeps everyone from writing it; give it an open DACL again so
// it can be deleted.
void reopenKey(const std::string& keyPath) {
    HKEY key = nullptr;
    // makeKeyReadOnly() leaves WRITE_DAC to everyone, so this open still works on its keys. A
    // missing key is passed over.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, WRITE_DAC, &key) != ERROR_SUCCESS) {
        return;
    }
    SECURITY_DESCRIPTOR open{};
    InitializeSecurityDescriptor(&open, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&open, TRUE, nullptr, FALSE);  // a null DACL allows all
    RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &open);
    RegCloseKey(key);
}

void reopenTree(const std::string& keyPath) {
    // The parent comes first, so that its new DACL is in place before its subkeys are listed.
    reopenKey(keyPath);
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_ENUMERATE_SUB_KEYS, &key) !=
        ERROR_SUCCESS) {
        return;
    }
    char name[256];
    for (DWORD index = 0;; ++index) {
        // Set anew each turn, because RegEnumKeyExA replaces it with the length of the name found.
        DWORD length = sizeof name;
        if (RegEnumKeyExA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        reopenTree(keyPath + "\\" + std::string(name, length));
    }
    RegCloseKey(key);
}

}  // namespace

bool removeKeyTree(const std::string& keyPath) {
    reopenTree(keyPath);
    // The status is not used: what counts is whether the key still opens, so a key that never
    // existed is removed too.
    RegDeleteTreeA(HKEY_CURRENT_USER, keyPath.c_str());
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        RegCloseKey(key);
        return false;
    }
    return true;
}

bool removeEngineKeys() {
    bool gone = true;
    for (const auto company : registryCompanyNames) {
        // One failure does not stop the loop; the other keys are still removed.
        if (!removeKeyTree("Software\\" + std::string(company))) gone = false;
    }
    return gone;
}

RegistrySandbox::RegistrySandbox() {
    removeEngineKeys();
}

RegistrySandbox::~RegistrySandbox() {
    removeEngineKeys();
}

bool setStringValue(const std::string& keyPath, const std::string& valueName,
                    const std::string& text) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    // The size includes the terminating null, as REG_SZ expects: "abc" is stored as 4 bytes.
    const LSTATUS status = RegSetValueExA(key, valueName.c_str(), 0, REG_SZ,
                                          reinterpret_cast<const BYTE*>(text.c_str()),
                                          static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

bool makeKeyReadOnly(const std::string& keyPath) {
    HKEY key = nullptr;
    // Creates the key when it is missing, so a test can block a key that was not there before.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        WRITE_DAC, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    // Everyone: read (KR), read and change the DACL (RC, WD), delete (SD).
    PSECURITY_DESCRIPTOR readOnly = nullptr;
    // The P keeps out entries inherited from the parent key, which could grant writing again.
    bool ok = ConvertStringSecurityDescriptorToSecurityDescriptorA(
                  "D:P(A;;KRRCWDSD;;;WD)", SDDL_REVISION_1, &readOnly, nullptr) != FALSE;
    if (ok) {
        ok = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, readOnly) == ERROR_SUCCESS;
        // The conversion allocates the descriptor, and the caller has to free it with LocalFree.
        LocalFree(readOnly);
    }
    RegCloseKey(key);
    return ok;
}
