/*
 * Builds a small directory tree for one test and takes it down again. The constructor goes from
 * the outside in (root, folder, program, configuration) and stops at the first failure with error_
 * set and ready_ still false. The destructor deletes the files before the folders, because
 * RemoveDirectoryW takes only an empty one.
 */
#include "support/game_install.h"

#include <windows.h>

#include "support/build_paths.h"
#include "support/own_paths.h"
#include "support/wide_text.h"

bool writeWholeFile(const std::string& path, const std::string& content) {
    const HANDLE file = CreateFileW(fromUtf8(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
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
    const std::string temp = temporaryFolder();
    if (temp.empty()) {
        error_ = "no temporary folder";
        return;
    }
    root_ = temp + "quenlark-" + std::to_string(GetCurrentProcessId());
    directory_ = root_ + "\\" + folder;
    executable_ = directory_ + "\\" + exeName;
    // Not checked: the root may be there from another install of this process, and if it is
    // missing, creating the folder below it fails and is reported.
    CreateDirectoryW(fromUtf8(root_).c_str(), nullptr);
    if (!CreateDirectoryW(fromUtf8(directory_).c_str(), nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS) {
        error_ = "cannot create " + directory_;
        return;
    }
    if (!CopyFileW(fromUtf8(program).c_str(), fromUtf8(executable_).c_str(), FALSE)) {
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
    DeleteFileW(fromUtf8(directory_ + "\\machine.cfg").c_str());
    DeleteFileW(fromUtf8(executable_).c_str());
    RemoveDirectoryW(fromUtf8(directory_).c_str());
    RemoveDirectoryW(fromUtf8(root_).c_str());  // fails while another install still uses it
}
