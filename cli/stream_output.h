// Writing the program's output so that a failed write is noticed: a full disk, a closed
// pipe or a closed descriptor makes the program fail instead of claiming success.
#pragma once

#include <cstdio>
#include <string_view>

// A write into a pipe whose reader is gone fails with EPIPE instead of ending the program
// through SIGPIPE, so that the failure is reported and the exit status tells it, as on
// Windows. Nothing to do on Windows.
void failWritesToClosedPipes();

// Writes every byte (NULs included) and flushes. False when the stream is in error
// afterwards: a buffered fwrite that failed leaves a later fflush returning 0, so the
// stream's error state is what tells.
bool writeAndFlush(std::FILE* stream, std::string_view bytes);

// The errno value that tells why a write just failed: `error` (what the write left), or
// on Windows EPIPE when the system's last error says the pipe's reader is gone. Call it
// before anything else can change the last error.
int writeFailureError(int error);

// "quenlark-report: cannot write <what>: <reason>" on standard error, for the errno value
// the failed write left (no reason when it left none).
void reportWriteFailure(std::string_view what, int error);
