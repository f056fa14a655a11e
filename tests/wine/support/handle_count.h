// How many handles this process holds, for tests that prove a run leaves none open.
#pragma once

#include <windows.h>

// The handles this process holds. GetProcessHandleCount where it counts; Wine 8 answers
// 0 there (it does not keep that count), so then every slot of this process's handle
// table is asked about on its own. 0 when neither can be read.
DWORD handleCount();
