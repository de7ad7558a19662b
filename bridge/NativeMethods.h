// The native methods the host classes AppActivity and VireoActivity call back, as one table
// for host/host.h. Each runs on the engine's main thread; the host side only posts them.
#pragma once
#include <vector>

#include "host/host.h"

std::vector<host::NativeMethod> Native_Method_Table();
// Installs the table as the host's callbacks (the native entry point does this).
void Install_Native_Methods();
