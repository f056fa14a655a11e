// The engine's registry keys of the Wine prefix, emptied before and after a test: both
// company keys below HKEY_CURRENT_USER are removed with everything beneath them. Also the
// helpers that set values up and refuse access the way another user's key would.
#pragma once

#include <string>

class RegistrySandbox {
public:
    RegistrySandbox();
    ~RegistrySandbox();
    RegistrySandbox(const RegistrySandbox&) = delete;
    RegistrySandbox& operator=(const RegistrySandbox&) = delete;
};

// Removes both company keys; true when neither exists afterwards.
bool removeEngineKeys();
// Removes the key with everything beneath it, read-only keys included; true when it does
// not exist afterwards.
bool removeKeyTree(const std::string& keyPath);

// Creates the key (with its parents) and stores `text` as REG_SZ with its zero.
bool setStringValue(const std::string& keyPath, const std::string& valueName,
                    const std::string& text);

// Gives the key a DACL that lets everyone read it, change its DACL and delete it, and
// nothing else: opening it to set a value is refused (error 5).
bool makeKeyReadOnly(const std::string& keyPath);
