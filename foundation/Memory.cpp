#include "foundation/Memory.h"

namespace kx5 {

namespace {
long allocationCountdown = -1;
}

void SetAllocationFailureCountdown(long countdown) { allocationCountdown = countdown; }

bool AllocationShouldFail() {
    if (allocationCountdown < 0) return false;
    if (allocationCountdown == 0) return true;
    --allocationCountdown;
    return false;
}

}  // namespace kx5
