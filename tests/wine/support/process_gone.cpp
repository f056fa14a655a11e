/*
 * Polls by opening the pid and closes each handle at once, since one kept here would itself keep
 * the process openable.
 */
#include "support/process_gone.h"

bool pidStopsOpening(SystemApi& system, std::uint32_t pid, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        const Handle process = system.openProcess(win::kProcessQueryLimitedInformation, false, pid);
        if (process == Handle::Null) return true;
        system.closeHandle(process);
        if (GetTickCount64() >= deadline) return false;
        Sleep(10);
    }
}
