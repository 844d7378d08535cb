/*
 * Turns a board address, a view and a time into a converter count. convert() looks up what the
 * address carries; for a detector, detectorTemperature() takes the scene from sceneBrightness(),
 * adds the receiver's own terms and hands back the exponent with which the sum becomes a voltage.
 * Scenario values are read through cache(), which rebuilds itself when the scenario's version
 * changes. The noise generator, the Sun's direction and the beam averages are kept between calls
 * as well, so even the noise-free methods change the object. Arguments count receivers from 1 and
 * channels from 0.
 */
#include "sim/radiometer.h"
#include "sim/acq_board_lines.h"
#include "sim/scenario.h"
#include "sim/stepper_axis.h"
#include "sim/sun_model.h"
#include "sim/virtual_clock.h"
#include <algorithm>
#include <cmath>

namespace sim {

namespace {

constexpr double PI = 3.14159265358979323846;
// Half width of the angle range in which the mirror sees a calibration target, degrees.
constexpr double TARGET_HALF_WIDTH_DEG = 4.0;
constexpr double AMBIENT_TARGET_ANGLE = -90.0;
// The calibration assumes the cold target radiates 1.9 K above the boiling nitrogen.
constexpr double COLD_TARGET_EXCESS_K = 1.9;
// Open detector inputs read a few counts of offset noise.
constexpr double OPEN_INPUT_NOISE_COUNTS = 2.0;
// The receiver temperature rides on a detector input with the default scaling of 100 K/V.
constexpr double RECEIVER_TEMPERATURE_K_PER_VOLT = 100.0;

// The difference is wrapped before the comparison, so that -178 lies 2 degrees from a target at
// 180 and not 358.
bool Near(double angle, double target) {
    return std::fabs(WrapDegrees(angle - target, -180.0)) <= TARGET_HALF_WIDTH_DEG;
}

// The clamp comes before the cast, because converting a double outside the range of uint16_t is
// undefined. Negative voltages therefore read 0 and high ones stay at the largest count.
uint16_t ToCounts(double volts) {
    const double counts = std::nearbyint(volts * acq::COUNTS_PER_VOLT);
    return uint16_t(std::clamp(counts, 0.0, double(acq::MAX_COUNT)));
}

} // namespace

// The constant near standard pressure agrees with the formula to a few mK (710.5241 / 9.185 =
// 77.357). At 900 hPa the logarithm is about -0.1185 and the result 76.37 K. The pressure must be
// positive.
double NitrogenBoilingTemperature(double p) {
    if (std::fabs(p - 1013.25) < 1.0) return 77.36;
    return 710.5241 / (9.185 - std::log(p / 1013.25));
}

Radiometer::Radiometer(const Scenario& scenario) : scenario_(scenario) {}

// The reference is to the one member object: it stays valid, but a later call overwrites its
// contents once the scenario has changed. Methods here call cache() freely, since with an
// unchanged version it costs one comparison.
const Radiometer::Cache& Radiometer::cache() {
    if (cache_.version == scenario_.version()) return cache_;
    const Scenario& s = scenario_;
    Cache c;
    c.version = s.version();
    c.build = FindRadiometerBuild(int(s.number("radiometer.type")));
    // An unknown type leaves the build null and the inputs at their defaults, so users of the
    // build have to test the pointer.
    if (c.build) MapBoardAddresses(*c.build, c.inputs);
    c.dicke = s.number("radiometer.dicke") != 0.0;
    for (int r = 0; r < 2; ++r) {
        const nlohmann::json& rx = s.at("receivers." + std::to_string(r + 1));
        for (int ch = 0; ch < 7; ++ch) {
            Channel& k = c.channels[r][ch];
            k.gain = rx["Gain"][ch].get<double>();
            k.tsys = rx["Tsys"][ch].get<double>();
            k.alpha = rx["Alpha"][ch].get<double>();
            k.tn = rx["Tn"][ch].get<double>();
            k.dickeOffset = rx["dicke_offset"][ch].get<double>();
            // The lower limit keeps the product of bandwidth and time constant above zero; the
            // noise formulas divide by its square root.
            k.bandwidthHz = std::max(rx["bandwidth_mhz"][ch].get<double>(), 1e-3) * 1e6;
            k.beamWidthDeg = std::max(rx["beam_width_deg"][ch].get<double>(), 0.0);
        }
        c.driftPerHour[r] = rx["gain_drift_per_hour"].get<double>();
        c.tnDriftPerHour[r] = rx["tn_drift_per_hour"].get<double>();
        c.driftPeriodHours[r] = std::max(rx["gain_drift_period_hours"].get<double>(), 1e-3);
    }
    c.noise = s.number("noise.enabled") != 0.0;
    c.spikeProbability = s.number("noise.spike_probability");
    c.spikeCounts = s.number("noise.spike_counts");
    c.timeConstantS = std::max(s.number("noise.time_constant_ms"), 1e-6) / 1000.0;
    c.fixed = !s.isNull("scene.fixed_temperature");
    if (c.fixed) c.fixedTemperature = s.number("scene.fixed_temperature");
    c.atmosphere.waterVapourKgM2 = s.number("scene.water_vapour_kg_m2");
    c.atmosphere.liquidWaterKgM2 = s.number("scene.liquid_water_kg_m2");
    c.atmosphere.meanRadiatingTemperature = s.number("scene.mean_radiating_temperature");
    c.atmosphere.cosmicBackground = s.number("scene.cosmic_background");
    c.sunTemperature = std::max(s.number("scene.sun.temperature"), 0.0);
    c.sunDiameterDeg = s.number("scene.sun.diameter_deg");
    c.sunBeamWidthDeg = s.number("scene.sun.beam_width_deg");
    c.latitude = s.number("station.latitude");
    c.longitude = s.number("station.longitude");
    c.clouds.amplitudeKgM2 = s.number("scene.clouds.amplitude_kg_m2");
    c.clouds.periodS = std::max(s.number("scene.clouds.period_s"), 1.0);
    c.surfaceTemperature = s.number("scene.surface_temperature");
    c.ambientTemperature = s.number("targets.ambient.temperature");
    c.coldPlaced = s.number("targets.cold") != 0.0;
    // Without a set temperature the cold target follows the air pressure: at 1013.25 hPa it is
    // 77.36 + 1.9 = 79.26 K.
    c.coldTemperature =
        s.isNull("targets.cold_temperature")
            ? NitrogenBoilingTemperature(s.number("sensors.pressure")) + COLD_TARGET_EXCESS_K
            : s.number("targets.cold_temperature");
    c.coldAngle = s.number("targets.cold_side") != 0.0 ? 180.0 : 0.0;
    c.manualTarget = int(s.number("targets.manual"));
    c.receiverTemperature[0] = s.number("sensors.receiver_temperature.0");
    c.receiverTemperature[1] = s.number("sensors.receiver_temperature.1");
    c.receiverTemperatureDrift[0] = s.number("sensors.receiver_temperature_drift_per_hour.0");
    c.receiverTemperatureDrift[1] = s.number("sensors.receiver_temperature_drift_per_hour.1");
    c.receiverTemperatureNoise = s.number("sensors.receiver_temperature_noise");
    c.seed = uint64_t(s.number("seed"));
    // Only a new seed restarts the noise; a change of another scenario value lets the sequence run
    // on. The test needs the old cache_, so it has to come before the assignment below.
    if (!seeded_ || c.seed != cache_.seed) {
        noise_.reseed(c.seed);
        seeded_ = true;
    }
    cache_ = c;
    return cache_;
}

const RadiometerBuild* Radiometer::build() {
    return cache().build;
}

BoardInput Radiometer::boardInput(int address) {
    if (address < 0 || address > 15) return {};
    return cache().inputs[address];
}

double Radiometer::frequencyGHz(int receiver, int channel) {
    const RadiometerBuild* b = build();
    if (!b || receiver < 1 || receiver > 2 || channel < 0 || channel > 6) return 0.0;
    return b->frequencyGHz[receiver - 1][channel];
}

double Radiometer::receiverTemperature(int receiver, uint64_t now) {
    const int r = receiver == 2 ? 1 : 0;
    const double hours = double(now) / double(NS_PER_S) / 3600.0;
    return cache().receiverTemperature[r] + cache().receiverTemperatureDrift[r] * hours;
}

double Radiometer::gainDrift(int receiver, uint64_t now) {
    // A sine of the scenario's period whose steepest slope is the scenario's drift per hour.
    const int r = receiver == 2 ? 1 : 0;
    const double perHour = cache().driftPerHour[r];
    const double period = cache().driftPeriodHours[r];
    const double hours = double(now) / double(NS_PER_S) / 3600.0;
    // A sine of amplitude A and period P is steepest at 2 pi A / P, which is solved for A here:
    // 0.01 per hour over 6 hours gives an amplitude of about 0.0095.
    const double amplitude = perHour * period / (2.0 * PI);
    // The phase keeps the two receivers from drifting in step. Receiver 1 starts at a factor of
    // exactly 1, receiver 2 does not.
    const double phase = receiver == 2 ? PI / 3.0 : 0.0;
    return 1.0 + amplitude * std::sin(2.0 * PI * hours / period + phase);
}

// The drift is linear in time and has no limit, unlike the periodic one of the gain. The channel
// indexes the array unchecked and must be 0 to 6.
double Radiometer::noiseDiodeTemperature(int receiver, int channel, uint64_t now) {
    const int r = receiver == 2 ? 1 : 0;
    const double hours = double(now) / double(NS_PER_S) / 3600.0;
    return cache().channels[r][channel].tn * (1.0 + cache().tnDriftPerHour[r] * hours);
}

// Clouds drifting over the station: the liquid water path swings about the scenario's value
// with the clouds' period (never below 0), so that the sky changes while a tipping runs.
double Radiometer::liquidWater(uint64_t now) {
    const Cache& c = cache();
    const double seconds = double(now) / double(NS_PER_S);
    const double swing = c.clouds.amplitudeKgM2 * std::sin(2.0 * PI * seconds / c.clouds.periodS);
    return std::max(c.atmosphere.liquidWaterKgM2 + swing, 0.0);
}

// The first case that matches wins, so the order matters: a fixed temperature hides everything,
// the ambient target hides one held by hand, and that one hides the placed cold target. Only what
// is left looks at the ground or the sky.
double Radiometer::sceneBrightness(int receiver, int channel, const View& view, uint64_t now) {
    const Cache& c = cache();
    if (c.fixed) return c.fixedTemperature;
    const double f = frequencyGHz(receiver, channel);
    if (f <= 0.0) return c.surfaceTemperature;
    const bool externalAxis = c.build && c.build->externalAxis;
    const double mirror = WrapDegrees(view.elevation, -180.0);
    if (Near(mirror, AMBIENT_TARGET_ANGLE)) return c.ambientTemperature;
    // A target the operator holds in front of the antenna fills the beam.
    if (c.manualTarget == 1) return c.ambientTemperature;
    if (c.manualTarget == 2) return c.coldTemperature;
    double pointing = mirror;
    if (externalAxis) {
        // The calibration mirror turned up hands the beam to the external elevation axis.
        if (!Near(mirror, 90.0)) return c.surfaceTemperature;
        pointing = WrapDegrees(view.ext, -180.0);
        // On these builds the cold target is met by the external axis pointing down, and cold_side
        // plays no part.
        if (c.coldPlaced && Near(pointing, -90.0)) return c.coldTemperature;
    } else if (c.coldPlaced && Near(mirror, c.coldAngle)) {
        return c.coldTemperature;
    }
    // Below the horizon the beam meets the ground. The cold target has to be tested earlier: with
    // its angle at 180, a mirror at 182 wraps to -178 and would end here.
    if (pointing < 0.0) return c.surfaceTemperature;
    // Past the zenith the elevation falls again: pointing 120 is an elevation of 60 on the far
    // side.
    const double elevation = pointing <= 90.0 ? pointing : 180.0 - pointing;
    // A copy, so that the clouds of this moment do not change the cached atmosphere.
    Atmosphere a = c.atmosphere;
    if (c.clouds.amplitudeKgM2 > 0.0) a.liquidWaterKgM2 = liquidWater(now);
    const double sky = skyThroughBeam(receiver, channel, a, elevation);
    if (c.sunTemperature <= 0.0 || view.unixSeconds < 0.0) return sky;
    // Beyond the zenith the beam looks out on the far side of the positioner's azimuth.
    const double azimuth = pointing <= 90.0 ? view.azimuth : view.azimuth + 180.0;
    return sky + sunThroughBeam(receiver, channel, elevation, azimuth, view.unixSeconds);
}

bool Radiometer::sunInScene() {
    return cache().sunTemperature > 0.0;
}

double Radiometer::sunThroughBeam(int receiver, int channel, double elevation, double azimuth,
                                  double unixSeconds) {
    const Cache& c = cache();
    const double second = std::floor(unixSeconds);
    // The start value of -1 never matches, because sceneBrightness() lets no negative time
    // through; the first call therefore computes the direction.
    if (second != sunSecond_) {
        const SunDirection sun = SunDirectionAt(second, c.latitude, c.longitude);
        sunSecond_ = second;
        sunElevation_ = sun.elevation;
        sunAzimuth_ = sun.azimuth;
    }
    const double own = c.channels[receiver - 1][channel].beamWidthDeg;
    const double beam = own > 0.0 ? own : c.sunBeamWidthDeg;
    // The positioner counts azimuth the other way round: its 270 is 90, due east, for the Sun.
    const double offset = AngleBetween(elevation, 360.0 - azimuth, sunElevation_, sunAzimuth_);
    return SunContribution(offset, beam, c.sunDiameterDeg, c.sunTemperature);
}

// A Gaussian beam of the channel's half-power width, integrated over both directions across
// the beam with a 5 x 5 point Gauss-Hermite rule; an offset across the elevation plane lowers
// the elevation the ray sees.
double Radiometer::skyThroughBeam(int receiver, int channel, const Atmosphere& a,
                                  double elevation) {
    const Cache& c = cache();
    const double f = frequencyGHz(receiver, channel);
    const double width = c.channels[receiver - 1][channel].beamWidthDeg;
    if (width <= 0.0) return SkyBrightness(a, f, elevation);
    BeamMemo& memo = beamMemo_[receiver - 1][channel];
    // The comparison is exact on purpose of a resting mirror: the same view gives the same bits.
    // The version covers the other atmosphere values, but liquid water moves with the clouds and
    // needs its own key; while it changes, the 25 rays are computed anew.
    if (memo.valid && memo.version == c.version && memo.elevation == elevation &&
        memo.liquidWater == a.liquidWaterKgM2)
        return memo.value;
    // The nodes are in units of sigma and the weights add up to 1, so the sum needs no further
    // scaling.
    constexpr double NODES[5] = {-2.8569700138728, -1.3556261799742, 0.0, 1.3556261799742,
                                 2.8569700138728};
    constexpr double WEIGHTS[5] = {0.0112574113277, 0.2220759220056, 0.5333333333333,
                                   0.2220759220056, 0.0112574113277};
    // The divisor is the ratio of half-power width to sigma of a Gaussian, 2 sqrt(2 ln 2). A width
    // of 3 degrees gives a sigma of 1.27, and the outermost rays lie 3.64 degrees off the axis.
    const double sigma = width / 2.3548200450309;
    const double b = PlanckFactor(f);
    double rj = 0.0;
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            const double along = (elevation + sigma * NODES[i]) * PI / 180.0;
            const double across = sigma * NODES[j] * PI / 180.0;
            const double e = std::asin(std::sin(along) * std::cos(across)) * 180.0 / PI;
            // The average is taken in Rayleigh-Jeans form, which is proportional to power, and
            // turned back into a physical temperature afterwards.
            rj += WEIGHTS[i] * WEIGHTS[j] * RayleighJeans(b, SkyBrightness(a, f, e));
        }
    }
    memo = {c.version, true, elevation, a.liquidWaterKgM2, PhysicalFromRayleighJeans(b, rj)};
    return memo.value;
}

double Radiometer::detectorTemperature(int receiver, int channel, const View& view, uint64_t now,
                                       double* exponent) {
    const Cache& c = cache();
    const Channel& k = c.channels[receiver - 1][channel];
    const double rj = RayleighJeans(PlanckFactor(frequencyGHz(receiver, channel)),
                                    sceneBrightness(receiver, channel, view, now));
    const bool fitted = c.build && c.build->noiseDiode[receiver - 1];
    // The bits depend on the mode. With Dicke switching, bit 0 is the noise diode of either
    // receiver and bit 1 the Dicke switch; in total power, bit 0 is receiver 1's diode and bit 1
    // receiver 2's.
    const bool bit0 = view.switches & 1, bit1 = view.switches & 2;
    if (c.dicke) {
        *exponent = 1.0;
        const double noise = bit0 && fitted ? noiseDiodeTemperature(receiver, channel, now) : 0.0;
        if (!bit1) return rj + k.tsys + noise;
        // In a dual housing, the second channel of receiver 1 takes its reference from the
        // temperature of receiver 2.
        const bool secondHousing = receiver == 1 && channel == 1 && c.build && c.build->dualHousing;
        const double tref =
            receiverTemperature(secondHousing || receiver == 2 ? 2 : 1, now) + k.dickeOffset;
        // With Tref 300 K, a scene of 100 K and alpha 0.95, the reference term is 300 - 200 x 0.95
        // = 110 K. An alpha of 1 would give the scene itself.
        return k.tsys + tref - (tref - rj) * k.alpha + noise;
    }
    *exponent = k.alpha;
    const bool diode = fitted && (receiver == 1 ? bit0 : bit1);
    return rj + k.tsys + (diode ? noiseDiodeTemperature(receiver, channel, now) : 0.0);
}

double Radiometer::meanVolts(int receiver, int channel, const View& view, uint64_t now) {
    double exponent = 1.0;
    const double t = detectorTemperature(receiver, channel, view, now, &exponent);
    const double gain = cache().channels[receiver - 1][channel].gain * gainDrift(receiver, now);
    // A sum that is not positive gives 0 V, since pow() of a negative base with a fractional
    // exponent is NaN.
    return t > 0.0 ? gain * std::pow(t, exponent) : 0.0;
}

double Radiometer::noiseVolts(int receiver, int channel, const View& view, uint64_t now) {
    const Cache& c = cache();
    if (!c.noise) return 0.0;
    double exponent = 1.0;
    detectorTemperature(receiver, channel, view, now, &exponent);
    const Channel& k = c.channels[receiver - 1][channel];
    // For U = G T^a a small relative change of T appears in U multiplied by a. With 100 MHz and 1
    // ms the relative change is 1 / sqrt(1e5), about 0.3 %. Spikes are not included.
    return exponent * meanVolts(receiver, channel, view, now) /
           std::sqrt(k.bandwidthHz * c.timeConstantS);
}

// Only conversions draw from the generator, so asking for the noise-free values does not shift the
// sequence. A seed repeats the same counts only for the same series of conversions.
uint16_t Radiometer::convert(int address, const View& view, uint64_t now) {
    const Cache& c = cache();
    const BoardInput in = boardInput(address);
    // The lowest address bit selects the receiver: address 5 is input 2 of receiver 2.
    const int receiver = (address & 1) + 1;
    double volts = 0.0;
    switch (in.kind) {
    case BoardInput::Kind::None:
        volts = std::fabs(noise_.normal()) * OPEN_INPUT_NOISE_COUNTS / acq::COUNTS_PER_VOLT;
        break;
    case BoardInput::Kind::ReceiverTemperature:
        volts =
            (receiverTemperature(receiver, now) + noise_.normal() * c.receiverTemperatureNoise) /
            RECEIVER_TEMPERATURE_K_PER_VOLT;
        break;
    case BoardInput::Kind::Detector: {
        double exponent = 1.0;
        double t = detectorTemperature(receiver, in.channel, view, now, &exponent);
        const Channel& k = c.channels[receiver - 1][in.channel];
        if (c.noise) t *= 1.0 + noise_.normal() / std::sqrt(k.bandwidthHz * c.timeConstantS);
        volts = t > 0.0 ? k.gain * gainDrift(receiver, now) * std::pow(t, exponent) : 0.0;
        // At probability 0 the test stops before uniform(), so no number is drawn from the
        // sequence.
        if (c.spikeProbability > 0.0 && noise_.uniform() < c.spikeProbability)
            volts += c.spikeCounts / acq::COUNTS_PER_VOLT;
        break;
    }
    }
    return ToCounts(volts);
}

} // namespace sim
