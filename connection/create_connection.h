// The factory that callers use to get an engine connection of a given kind.
#pragma once

#include <cstdint>
#include <memory>

#include "connection/connection.h"
#include "platform/system_api.h"

namespace CreatureConnection {

// Every kind (0, 1, 2 or any other value) gives a new SharedMemoryConnection with the
// default settings, talking to the engine through `system`.
std::unique_ptr<IConnection> createConnection(std::int32_t kind,
                                              SystemApi& system = defaultSystem());

}  // namespace CreatureConnection
