// Each operation counts its call, and either fails it as Windows would or hands it on.
// Releasing operations always hand the call on: the handle, view, key or mutex is given
// back for real, and only the result says that it failed.
#include "platform/fault_injecting_system.h"

#include <stdexcept>

using Operation = FaultInjectingSystem::Operation;

std::string_view FaultInjectingSystem::nameOf(Operation operation) {
    return rowOf(operation).member;
}

std::vector<Operation> FaultInjectingSystem::allOperations() {
    std::vector<Operation> operations;
    for (const OperationRow& row : kSystemOperations) {
        if (row.failure != OperationFailure::Never && row.failure != OperationFailure::Tells) {
            operations.push_back(row.operation);
        }
    }
    return operations;
}

bool FaultInjectingSystem::releases(Operation operation) {
    const OperationFailure failure = rowOf(operation).failure;
    return failure == OperationFailure::Released || failure == OperationFailure::ReleasedKey;
}

void FaultInjectingSystem::failCall(Operation operation, int nth) {
    if (nth < 1) throw std::invalid_argument("FaultInjectingSystem: failCall counts from 1");
    failingCalls_[operation].insert(callCounts_[operation] + nth);
}

int FaultInjectingSystem::callCount(Operation operation) const {
    auto found = callCounts_.find(operation);
    return found == callCounts_.end() ? 0 : found->second;
}

bool FaultInjectingSystem::fails(Operation operation) {
    const int call = ++callCounts_[operation];
    auto found = failingCalls_.find(operation);
    const bool chosen = found != failingCalls_.end() && found->second.erase(call) > 0;
    // Any call that reaches the target sets or leaves its own last error.
    injectedError_.reset();
    if (!chosen && failingAlways_.count(operation) == 0) return false;
    ++failuresInjected_;
    return true;
}

Handle FaultInjectingSystem::failedOpen(std::uint32_t status) {
    injectedError_ = status;
    return Handle::Null;
}

namespace {

// A registry open or create that fails leaves its key null.
void nullKey(RegKey& key) {
    key = RegKey::Null;
}
template <class Argument>
void nullKey(const Argument&) {}
template <class... Arguments>
void nullKeys(Arguments&... arguments) {
    (nullKey(arguments), ...);
}

}  // namespace

// One body for each way of failing (the table's last column).
#define QUENLARK_FAIL_Empty(Name, member, arguments) \
    if (fails(Operation::Name)) return {};           \
    return target_.member arguments;
#define QUENLARK_FAIL_Refused(Name, member, arguments)          \
    if (fails(Operation::Name)) return win::kErrorAccessDenied; \
    return target_.member arguments;
#define QUENLARK_FAIL_RefusedKey(Name, member, arguments) \
    if (fails(Operation::Name)) {                         \
        nullKeys arguments;                               \
        return win::kErrorAccessDenied;                   \
    }                                                     \
    return target_.member arguments;
#define QUENLARK_FAIL_GoneObject(Name, member, arguments)                   \
    if (fails(Operation::Name)) return failedOpen(win::kErrorFileNotFound); \
    return target_.member arguments;
#define QUENLARK_FAIL_GoneProcess(Name, member, arguments)                      \
    if (fails(Operation::Name)) return failedOpen(win::kErrorInvalidParameter); \
    return target_.member arguments;
#define QUENLARK_FAIL_Released(Name, member, arguments) \
    const bool failed = fails(Operation::Name);         \
    const bool released = target_.member arguments;     \
    return !failed && released;
#define QUENLARK_FAIL_ReleasedKey(Name, member, arguments) \
    const bool failed = fails(Operation::Name);            \
    const std::int32_t status = target_.member arguments;  \
    return failed ? win::kErrorInvalidHandle : status;
#define QUENLARK_FAIL_WaitFailed(Name, member, arguments) \
    if (fails(Operation::Name)) return win::kWaitFailed;  \
    return target_.member arguments;
#define QUENLARK_FAIL_Tells(Name, member, arguments) \
    return injectedError_ ? *injectedError_ : target_.member arguments;
#define QUENLARK_FAIL_Never(Name, member, arguments) return target_.member arguments;

#define QUENLARK_FAULT_DEFINITION(Name, member, Result, parameters, arguments, failure) \
    Result FaultInjectingSystem::member parameters {                                    \
        QUENLARK_FAIL_##failure(Name, member, arguments)                                \
    }
QUENLARK_SYSTEM_OPERATIONS(QUENLARK_FAULT_DEFINITION)
#undef QUENLARK_FAULT_DEFINITION
