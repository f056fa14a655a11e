// Makes a crash of this program say so. Without it, an unhandled exception (an access
// violation, for one) under Wine ends the process with exit code 0, as if all went well.
#pragma once

// From now on an unhandled exception writes "<program file name>: crashed: exception
// <code> at <address>" to standard error and ends the process with the exception's code,
// which is never 0. On a system without such exceptions it does nothing: a crash there
// ends the process through a signal, which no caller takes for success.
void reportCrashesOnStandardError();
