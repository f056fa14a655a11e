// TCP exchanges with several targets at once over one system's sockets: the behaviour of
// SystemApi::tcpExchanges (open slots, one deadline, the reply bound, each outcome), made
// once for every system that has sockets.
#pragma once

#include <chrono>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "platform/system_api.h"
#include "platform/tcp_sockets.h"

// Runs the exchanges on this thread until each has ended or the deadline has passed, at
// most kTcpExchangesAtOnce open at a time; the answers come in the targets' order.
std::vector<TcpExchange> runTcpExchanges(TcpSockets& sockets, std::span<const TcpTarget> targets,
                                         const std::string& request, std::size_t maxReply,
                                         std::chrono::steady_clock::time_point deadline);
