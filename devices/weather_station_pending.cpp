// The weather station before it is driven: it never answers.
#include "devices/sensors.h"

int32_t ProbeWeatherStation() {
    return 0;
}
void PollWeatherStation() {}
