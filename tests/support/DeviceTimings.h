#pragma once
#include "connection/TransportPrinterLibrary.h"

namespace zarvo::test {

// Short device waits for tests of the real transports: the fault tests stay
// quick, and the waits stay real.
inline LibraryTimings ShortDeviceTimings() {
    LibraryTimings t;
    t.connectTimeoutMs = 2000;
    t.writeTimeoutMs = 2000;
    t.firstByteWaitMs = 200;
    t.interByteGapMs = 50;
    t.replyTimeoutMs = 500;
    return t;
}

}  // namespace zarvo::test
