// The receivers' physical temperatures: a housekeeping input of the acquisition board, or an
// extra detector channel of the receiver's video/ADC unit.
#include "acq/board.h"
#include "acq/spike_filter.h"
#include "core/config/hardware_config.h"
#include "core/config/radiometer_type.h"
#include "core/config/sensor_scaling.h"
#include "core/state.h"
#include "devices/sensors.h"

namespace {

constexpr int DETECTOR_CONVERSIONS = 200;
constexpr int TEMPERATURE_SAMPLES = 10;

// The detector channel that carries receiver 1's temperature, before the board mapping.
int ReceiverOneTempChannel() {
    const int order = Radiometer.Receiver1ChannelOrder;
    // Order 5 is treated like order 2 only while receiver 1 has fewer than three channels; with
    // three or more it ends at channel 7.
    if (order == 2 || (order == 5 && State.ChannelCountRx1 < 3)) return 3;
    if (order == 4) return 6;
    return 7;
}

float DetectorChannelVolts(int receiver, int channel) {
    // The filter starts empty, so the extremes subtracted below come from this run's conversions.
    ResetSpikeFilterChannel(receiver, channel);
    int64_t sum = 0;
    int32_t count = 0;
    for (int i = 0; i < DETECTOR_CONVERSIONS; ++i) {
        int32_t ok = 0;
        const int32_t value = ReadDetector(receiver, channel, &ok);
        if (!ok) continue;
        sum += value;
        ++count;
        InsertSpikeFilter(value, receiver, channel);
    }
    // Trims the extremes from both the sum and the count. With a depth of 5, 200 good conversions
    // leave 190 in the mean. The strict comparison keeps at least one value after trimming.
    if (count > 2 * SpikeFilterDepth()) {
        sum -= SpikeFilterExtremes(receiver, channel);
        count -= 2 * SpikeFilterDepth();
    }
    // No conversion succeeded. The callers still apply offset and scale to this zero, so the
    // temperature becomes Offset * Scale.
    if (count == 0) return 0.0f;
    return static_cast<float>(static_cast<double>(sum) / count / COUNTS_PER_VOLT);
}

} // namespace

float ReadReceiverTempVolts(int receiver, int samples) {
    const int readout =
        receiver == 1 ? HwConfig.Receiver1TempReadout : HwConfig.Receiver2TempReadout;
    if (readout == 0) return ReadHousekeepingVolts(receiver == 1 ? 3 : 2, samples);
    // A receiver without channels has no detector channel to carry its temperature; a second
    // housing without channels of its own still has its housekeeping input above.
    const int channels = receiver == 1 ? State.ChannelCountRx1 : State.ChannelCountRx2;
    if (channels == 0) return 0.0f;
    return DetectorChannelVolts(receiver, receiver == 1 ? ReceiverOneTempChannel() : 7);
}

float ReadReceiverTemp1() {
    const LinearScale& s = SensorScale.Receiver1Temp;
    return (ReadReceiverTempVolts(1, TEMPERATURE_SAMPLES) + s.Offset) * s.Scale;
}

float ReadReceiverTemp2() {
    const LinearScale& s = SensorScale.Receiver2Temp;
    return (ReadReceiverTempVolts(2, TEMPERATURE_SAMPLES) + s.Offset) * s.Scale;
}
