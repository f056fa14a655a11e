// TCP exchanges on a thread of their own while other work runs on the calling thread, for
// the systems with real sockets: SystemApi::tcpExchangesAlongside made once.
#pragma once

#include <functional>
#include <vector>

#include "platform/system_api.h"

// Runs `exchanges` on a new thread and `alongside` on this one, and returns once both are
// done. Where no thread can be started, the two run one after the other. An exception of
// either comes out once both have ended.
std::vector<TcpExchange> runExchangesAlongside(
    const std::function<std::vector<TcpExchange>()>& exchanges,
    const std::function<void()>& alongside);
