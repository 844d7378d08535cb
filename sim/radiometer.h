// The simulated receivers behind the board's detector inputs: what each channel sees through the
// mirror, and the detector voltage it makes of it.
//
// Total-power law: U = Gain x (T_RJ + Tsys + Tn x noise diode)^Alpha, with T_RJ the scene's
// brightness in Rayleigh-Jeans form for the channel's Planck factor (0.048 K/GHz x f). With Dicke
// switching the law is linear and, while the Dicke switch is on, the receiver looks at its
// reference (receiver temperature + Dicke offset) into which the scene couples with Alpha:
// U = Gain x (Tsys + Tref - (Tref - T_RJ) x Alpha + Tn x noise diode).
// Each conversion carries radiometer-equation noise (T / sqrt(bandwidth x time constant)), the
// gain drifts slowly and rare spikes are added.
#pragma once

#include "sim/atmosphere.h"
#include "sim/noise_source.h"
#include "sim/radiometer_types.h"
#include <cstdint>

namespace sim {

class Scenario;

class Radiometer {
  public:
    // Where the mirrors point and what the switch register holds.
    struct View {
        double elevation = -90.0;
        double irr = 0.0;
        double ext = 0.0;
        int switches = 0;
        // The positioner's azimuth (360 minus the azimuth from north through east) and the
        // time (s since 1970, UTC); a negative time leaves the Sun out of the scene.
        double azimuth = 0.0;
        double unixSeconds = -1.0;
    };

    explicit Radiometer(const Scenario& scenario);

    // One conversion of a board address (2 x board input + receiver - 1), noise included.
    uint16_t convert(int address, const View& view, uint64_t now);

    // The truth behind the conversions (no noise), for tests and tools.
    // Physical brightness temperature the channel sees, K; the clouds as they are at `now`.
    double sceneBrightness(int receiver, int channel, const View& view, uint64_t now = 0);
    // The noise diode's temperature at a time (the scenario's Tn with its drift), K.
    double noiseDiodeTemperature(int receiver, int channel, uint64_t now);
    // The liquid water path at a time: the scenario's value and the clouds passing over.
    double liquidWater(uint64_t now);
    // Mean detector voltage and the standard deviation of one conversion's voltage.
    double meanVolts(int receiver, int channel, const View& view, uint64_t now);
    double noiseVolts(int receiver, int channel, const View& view, uint64_t now);
    double frequencyGHz(int receiver, int channel);
    // The build of the scenario's radiometer type (nullptr for an unknown type).
    const RadiometerBuild* build();
    // What a board address carries in this build.
    BoardInput boardInput(int address);
    // Physical temperature of a receiver at a time, K (noise-free).
    double receiverTemperature(int receiver, uint64_t now);
    // Relative gain factor of the slow drift at a time.
    double gainDrift(int receiver, uint64_t now);
    // Whether the scenario puts the Sun into the scene (its views then need azimuth and time).
    bool sunInScene();

  private:
    // The Sun's direction, recomputed once per second of time.
    double sunSecond_ = -1.0;
    double sunElevation_ = 0.0, sunAzimuth_ = 0.0;

    struct Channel {
        double gain = 0.0, tsys = 0.0, alpha = 1.0, tn = 0.0, dickeOffset = 0.0;
        double bandwidthHz = 1.0;
        double beamWidthDeg = 0.0; // half-power width of the Gaussian beam; 0 a pencil beam
    };
    struct Clouds {
        double amplitudeKgM2 = 0.0;
        double periodS = 600.0;
    };
    struct Cache {
        uint64_t version = 0;
        const RadiometerBuild* build = nullptr;
        BoardInput inputs[16];
        bool dicke = false;
        Channel channels[2][7];
        double driftPerHour[2] = {0.0, 0.0};
        double driftPeriodHours[2] = {6.0, 6.0};
        double tnDriftPerHour[2] = {0.0, 0.0};
        Clouds clouds;
        bool noise = true;
        double spikeProbability = 0.0;
        double spikeCounts = 0.0;
        double timeConstantS = 0.001;
        bool fixed = false;
        double fixedTemperature = 0.0;
        Atmosphere atmosphere;
        double sunTemperature = 0.0; // K of the disc; 0 leaves the Sun out
        double sunDiameterDeg = 0.53;
        double sunBeamWidthDeg = 3.0; // for channels without a beam width of their own
        double latitude = 0.0, longitude = 0.0;
        double surfaceTemperature = 288.15;
        double ambientTemperature = 293.15;
        bool coldPlaced = false;
        double coldTemperature = 79.2;
        double coldAngle = 0.0;
        int manualTarget = 0; // 1 ambient, 2 cold target held in front of the antenna
        double receiverTemperature[2] = {303.15, 303.15};
        double receiverTemperatureDrift[2] = {0.0, 0.0}; // K per hour
        double receiverTemperatureNoise = 0.0;
        uint64_t seed = 1;
    };

    const Cache& cache();
    // The sky seen through the channel's beam at an elevation (physical, K).
    // What the Sun adds to a channel whose beam points at (elevation, positioner azimuth).
    double sunThroughBeam(int receiver, int channel, double elevation, double azimuth,
                          double unixSeconds);
    double skyThroughBeam(int receiver, int channel, const Atmosphere& atmosphere,
                          double elevation);
    // The latest beam-averaged sky of each channel: the mirror rests during integrations.
    struct BeamMemo {
        uint64_t version = 0;
        bool valid = false;
        double elevation = 0.0, liquidWater = 0.0, value = 0.0;
    };
    BeamMemo beamMemo_[2][7];
    // Temperature sum at the detector (K, Rayleigh-Jeans) and the law's exponent.
    double detectorTemperature(int receiver, int channel, const View& view, uint64_t now,
                               double* exponent);

    const Scenario& scenario_;
    Cache cache_;
    NoiseSource noise_;
    bool seeded_ = false;
};

// Boiling temperature of liquid nitrogen at a pressure in hPa.
double NitrogenBoilingTemperature(double pressureHpa);

} // namespace sim
