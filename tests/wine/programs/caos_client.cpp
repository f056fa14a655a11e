// caos-client: one CAOS request to a running engine through SharedMemoryConnection on
// Win32System, as quenlark does, for the tests that start a client from elsewhere (a PID
// namespace of its own, a launcher's stand-in). Arguments: the game name and the script,
// or none for Docking Station and the connection test's script. On standard output "reply CODE
// TEXT" (the reply without the NUL that ends it) and exit 0 when a reply was read; "error
// LASTERROR" and exit 1 when not; exit 2 on wrong arguments. A crash ends it with the crash status,
// never with 0 or 1.
#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "connection/shared_memory_connection.h"
#include "platform/crash_report.h"
#include "platform/win32/win32_system.h"

int main(int argc, char** argv) {
    reportCrashesOnStandardError();
    _setmode(_fileno(stdout), _O_BINARY);  // lines end in a line feed alone
    if (argc != 1 && argc != 3) {
        std::fputs("usage: caos-client [GAME SCRIPT]\n", stderr);
        return 2;
    }
    Win32System system;
    CreatureConnection::SharedMemoryConnection connection(system);
    CreatureConnection::ConnectionConfig config;
    if (argc == 3) config.gameName = argv[1];
    connection.setConfig(config);
    const std::string script = argc == 3 ? argv[2] : "execute\nouts \"DiagnosticTest\"";
    std::string reply;
    std::int32_t code = 0;
    if (!connection.execute(script, reply, code)) {
        std::printf("error %s\n", connection.getStatus().lastError.c_str());
        return 1;
    }
    if (!reply.empty() && reply.back() == '\0') reply.pop_back();
    std::printf("reply %d %s\n", static_cast<int>(code), reply.c_str());
    return 0;
}
