#pragma once

// The timer proxies over value factories live with the other binding
// templates; this name stays for the code that includes it.

#include "datamodel/binding/CaptureObjectTimerProxy.h"
