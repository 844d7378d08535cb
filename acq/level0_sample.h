// The level-0 writer of the data files: appends the sample that the integration has handed
// over (Integration.Level0*) to the detector-voltage file.
#pragma once

#include <cstdint>

// The writer's result (1 appended, 0 not).
int32_t AppendLevel0Record();

// The sample's pointing: the elevation and azimuth where the antenna is now.
void CopyLevel0Angles();
