/*
 * Holds the shared countdown that Allocate consults before each request, so memory exhaustion can
 * be simulated.
 */
#include "foundation/Memory.h"

namespace kx5 {

namespace {
long allocationCountdown = -1;
long allocationsRefused = 0;
}

void SetAllocationFailureCountdown(long countdown) {
    allocationCountdown = countdown;
    allocationsRefused = 0;
}

long AllocationsRefused() { return allocationsRefused; }

bool AllocationShouldFail() {
    if (allocationCountdown < 0) return false;
    // Zero stays put: from 2, two calls pass, then each later one is refused and counted.
    if (allocationCountdown == 0) {
        ++allocationsRefused;
        return true;
    }
    --allocationCountdown;
    return false;
}

}  // namespace kx5
