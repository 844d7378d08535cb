// Acquisition operations that start-up and the main loop call before they are built.
#include "acq/level0_sample.h"
#include "core/platform/platform.h"
// The level-0 writer comes with the data files.
int32_t AppendLevel0Record() {
    return 0;
}
