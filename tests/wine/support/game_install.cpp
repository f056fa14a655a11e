#include "support/game_install.h"

#include <windows.h>

#include "support/build_paths.h"

bool writeWholeFile(const std::string& path, const std::string& content) {
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written,
                              nullptr) != FALSE &&
                    written == content.size();
    CloseHandle(file);
    return ok;
}

GameInstall::GameInstall(const std::string& folder, const std::string& machineCfg,
                         const std::string& exeName, const std::string& program) {
    char temp[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathA(sizeof temp, temp);
    if (length == 0 || length > MAX_PATH) {
        error_ = "no temporary folder";
        return;
    }
    root_ = std::string(temp, length) + "quenlark-" + std::to_string(GetCurrentProcessId());
    directory_ = root_ + "\\" + folder;
    executable_ = directory_ + "\\" + exeName;
    CreateDirectoryA(root_.c_str(), nullptr);
    if (!CreateDirectoryA(directory_.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        error_ = "cannot create " + directory_;
        return;
    }
    if (!CopyFileA(program.c_str(), executable_.c_str(), FALSE)) {
        error_ = "cannot copy " + program + " to " + executable_;
        return;
    }
    if (!machineCfg.empty() && !writeWholeFile(directory_ + "\\machine.cfg", machineCfg)) {
        error_ = "cannot write machine.cfg in " + directory_;
        return;
    }
    ready_ = true;
}

GameInstall::~GameInstall() {
    DeleteFileA((directory_ + "\\machine.cfg").c_str());
    DeleteFileA(executable_.c_str());
    RemoveDirectoryA(directory_.c_str());
    RemoveDirectoryA(root_.c_str());  // fails while another install still uses it
}
