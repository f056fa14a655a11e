// How Win32System lists the running processes: one NtQuerySystemInformation call for the
// process records (about a fifth of what a Toolhelp snapshot walked entry by entry costs
// under Wine), and the Toolhelp snapshot where that call is missing or fails. Both give
// the same entries, in the same order, with the same names. Compiled only for Windows;
// windows.h stays inside the source file.
#pragma once

#include <optional>
#include <vector>

#include "platform/system_api.h"

// NtQuerySystemInformation(infoClass, buffer, length, &returnLength) as ntdll exports it:
// an NTSTATUS (a long) back. x64 has one calling convention, so no WINAPI is needed here.
using SystemInformationQuery = long (*)(int infoClass, void* buffer, unsigned long length,
                                        unsigned long* returnLength);

// ntdll's NtQuerySystemInformation, found with GetProcAddress; null when it is not there.
SystemInformationQuery ntdllSystemInformationQuery();

// The process records that `query` gives for SystemProcessInformation, turned into
// snapshot entries as Toolhelp turns them: the name cut at its first zero and at the 259
// units that szExeFile holds, the idle process (pid 0, no name) named "[System Process]".
// The buffer grows while the call answers STATUS_INFO_LENGTH_MISMATCH (a bounded number
// of times). Nothing when `query` is null, fails, or gives records that do not fit.
std::optional<std::vector<ProcessEntry>> processesFromSystemInformation(
    SystemInformationQuery query);

// CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0) walked with Process32FirstW and
// Process32NextW, then closed; nothing when the snapshot cannot be taken.
std::optional<std::vector<ProcessEntry>> processesFromToolhelp();

// The entries from `query`, or from Toolhelp when that gives nothing.
std::optional<std::vector<ProcessEntry>> listProcesses(SystemInformationQuery query);
