// A Windows program that starts and exits having loaded what quenlark-report.exe must
// load: KERNEL32 and the C runtime as every program does, ADVAPI32 for the registry and,
// when built with QUENLARK_BARE_WINSOCK, WS2_32 for the TCP exchange. The calls are never
// made (no program is started with that many arguments); they only keep the imports.
#if defined(QUENLARK_BARE_WINSOCK)
// winsock2.h goes before windows.h, whose older winsock.h it replaces.
#include <winsock2.h>
#endif
#include <windows.h>

int main(int argc, char**) {
    if (argc > 1000) {
        RegCloseKey(HKEY_CURRENT_USER);
#if defined(QUENLARK_BARE_WINSOCK)
        WSACleanup();
#endif
    }
    return 0;
}
