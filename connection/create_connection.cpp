#include "connection/create_connection.h"

#include "connection/shared_memory_connection.h"

namespace CreatureConnection {

std::unique_ptr<IConnection> createConnection(std::int32_t /*kind*/, SystemApi& system) {
    // Shared memory is the only way this tool reaches the engine, whatever was asked for.
    return std::make_unique<SharedMemoryConnection>(system);
}

}  // namespace CreatureConnection
