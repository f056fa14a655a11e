// The guarded copy: one small routine written in assembly, so that its bounds are known,
// and a vectored exception handler, present while a copy runs, that turns an access fault
// inside that routine into a return of false by resuming at the routine's failure exit.
// Faults anywhere else pass on untouched. MinGW has no __try, and ReadProcessMemory on
// ourselves goes through the wineserver by pid, which names another process when we run
// in a PID namespace other than the server's.
#include "platform/win32/guarded_copy.h"

#include <windows.h>

#include <cstdint>

// quenlark_guarded_copy(destination, source, bytes): 1 when all bytes were copied, 0 when
// an access faulted. A leaf that leaves the stack alone (rdi and rsi, which the callee
// keeps, wait in the scratch registers r10 and r11), so it needs no unwind data, and its
// failure exit restores them from there whatever the fault interrupted.
asm(R"(
    .text
    .p2align 4
    .globl quenlark_guarded_copy
    .globl quenlark_guarded_copy_failed
    .globl quenlark_guarded_copy_end
quenlark_guarded_copy:
    mov %rdi, %r10
    mov %rsi, %r11
    mov %rcx, %rdi
    mov %rdx, %rsi
    mov %r8, %rcx
    rep movsb
    mov %r10, %rdi
    mov %r11, %rsi
    mov $1, %eax
    ret
quenlark_guarded_copy_failed:
    mov %r10, %rdi
    mov %r11, %rsi
    xor %eax, %eax
    ret
quenlark_guarded_copy_end:
)");

extern "C" {
int quenlark_guarded_copy(void* destination, const void* source, std::size_t bytes);
extern const char quenlark_guarded_copy_failed[];
extern const char quenlark_guarded_copy_end[];
}

namespace {

std::uintptr_t addressOf(const void* code) {
    return reinterpret_cast<std::uintptr_t>(code);
}

bool isAccessFault(DWORD code) {
    return code == EXCEPTION_ACCESS_VIOLATION || code == EXCEPTION_IN_PAGE_ERROR ||
           code == EXCEPTION_GUARD_PAGE;
}

LONG CALLBACK resumeAtFailureExit(EXCEPTION_POINTERS* exception) {
    CONTEXT& context = *exception->ContextRecord;
    const std::uintptr_t at = context.Rip;
    if (!isAccessFault(exception->ExceptionRecord->ExceptionCode) ||
        at < addressOf(reinterpret_cast<const void*>(&quenlark_guarded_copy)) ||
        at >= addressOf(quenlark_guarded_copy_end)) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    context.Rip = addressOf(quenlark_guarded_copy_failed);
    return EXCEPTION_CONTINUE_EXECUTION;
}

// The handler, first in line, for as long as one copy runs.
class FaultHandlerDuringCopy {
public:
    FaultHandlerDuringCopy() : handler_(AddVectoredExceptionHandler(1, resumeAtFailureExit)) {}
    ~FaultHandlerDuringCopy() {
        if (handler_ != nullptr) RemoveVectoredExceptionHandler(handler_);
    }
    FaultHandlerDuringCopy(const FaultHandlerDuringCopy&) = delete;
    FaultHandlerDuringCopy& operator=(const FaultHandlerDuringCopy&) = delete;

    bool installed() const { return handler_ != nullptr; }

private:
    void* handler_;
};

}  // namespace

bool guardedCopy(void* destination, const void* source, std::size_t bytes) {
    if (bytes == 0) return true;
    const FaultHandlerDuringCopy handler;
    // Without the handler a fault would end the process: no copy at all is the safe answer.
    if (!handler.installed()) return false;
    return quenlark_guarded_copy(destination, source, bytes) != 0;
}
