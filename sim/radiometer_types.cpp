/*
 * Holds the table of radiometer builds and works out which signal each board address carries.
 * Table() fills the array once, on first use, and FindRadiometerBuild() hands out pointers into it
 * that stay valid while the program runs. MapBoardAddresses() takes a build and places receiver
 * 1's channels through Receiver1BoardInput(), receiver 2's in plain order, and the receiver
 * temperatures last.
 */
#include "sim/radiometer_types.h"
#include <array>
#include <cstddef>

namespace sim {

namespace {

constexpr double WATER_VAPOUR_BAND[7] = {22.24, 23.04, 23.84, 25.44, 26.24, 27.84, 31.40};
constexpr double OXYGEN_BAND[7] = {51.26, 52.28, 53.86, 54.94, 56.66, 57.30, 58.00};
constexpr double OXYGEN_BAND_B[7] = {50.30, 51.76, 52.80, 53.75, 54.94, 56.66, 58.00};
constexpr double WATER_LINE_183[7] = {183.91, 184.81, 185.81, 186.81, 188.31, 190.81, 195.96};

// A receiver without channels may pass a null list, because a count of 0 never reads it.
RadiometerBuild Build(int n1, const double* f1, int n2, const double* f2, int wiring,
                      bool dualHousing = false, bool externalAxis = false, int stepsPerTurn = 0) {
    RadiometerBuild b;
    b.channels[0] = n1;
    b.channels[1] = n2;
    for (int c = 0; c < n1; ++c)
        b.frequencyGHz[0][c] = f1[c];
    for (int c = 0; c < n2; ++c)
        b.frequencyGHz[1][c] = f2[c];
    b.receiver1Wiring = wiring;
    b.dualHousing = dualHousing;
    b.externalAxis = externalAxis;
    b.elevationStepsPerTurn = stepsPerTurn;
    return b;
}

const RadiometerBuild* Table() {
    static const double f4[] = {15.3, 90.0}, f6[] = {90.0, 150.0}, f7[] = {36.5, 90.0},
                        fKa[] = {23.84, 31.40}, fW[] = {90.0}, f10[] = {90.0, 149.9, 150.1},
                        f13b[] = {120.15, 121.05, 122.95, 127.25}, f14[] = {225.0},
                        f15[] = {225.0, 340.0}, f16b[] = {72.5, 82.5};
    // The position in the array is the type number, so entry 0 is a placeholder. The rows of
    // diodes below follow the same order; a new type needs an entry in both.
    static const std::array<RadiometerBuild, 19> table = [] {
        std::array<RadiometerBuild, 19> t = {{
            {},
            Build(0, nullptr, 7, OXYGEN_BAND, 0),
            Build(7, WATER_VAPOUR_BAND, 0, nullptr, 5),
            Build(7, WATER_VAPOUR_BAND, 7, OXYGEN_BAND, 5),
            Build(2, f4, 0, nullptr, 5, true),
            Build(6, WATER_LINE_183, 7, OXYGEN_BAND, 4),
            Build(2, f6, 0, nullptr, 1, true),
            Build(2, f7, 0, nullptr, 2, true),
            Build(2, fKa, 0, nullptr, 5),
            Build(2, fKa, 1, fW, 5),
            Build(3, f10, 0, nullptr, 3, true, true, 200),
            Build(7, WATER_VAPOUR_BAND, 7, OXYGEN_BAND_B, 5),
            Build(7, WATER_LINE_183, 0, nullptr, 6, false, false, 100),
            Build(1, fW, 4, f13b, 2),
            Build(1, f14, 0, nullptr, 2),
            Build(2, f15, 0, nullptr, 2, true),
            Build(2, fKa, 2, f16b, 5),
            Build(2, fKa, 7, OXYGEN_BAND, 5),
            Build(6, WATER_LINE_183, 0, nullptr, 4),
        }};
        // Noise diodes of receivers 1 and 2 by type.
        const bool diodes[19][2] = {
            {false, false}, {false, true}, {true, false}, {true, true},  {true, false},
            {true, true},   {true, false}, {true, false}, {true, false}, {true, true},
            {false, false}, {true, true},  {true, false}, {true, true},  {false, false},
            {false, false}, {true, true},  {true, true},  {true, false},
        };
        for (std::size_t k = 0; k < t.size(); ++k) {
            t[k].noiseDiode[0] = diodes[k][0];
            t[k].noiseDiode[1] = diodes[k][1];
        }
        t[12].invertedElevationEncoder = true;
        return t;
    }();
    return table.data();
}

} // namespace

const RadiometerBuild* FindRadiometerBuild(int type) {
    if (type < 1 || type > 18) return nullptr;
    return &Table()[type];
}

// The result can be negative, for an unknown wiring or a channel beyond the wiring's reach;
// place() drops such inputs.
int Receiver1BoardInput(int c, int wiring) {
    switch (wiring) {
    case 1:
        return 1 - c;
    case 2:
        return c;
    case 3:
        return 2 - c;
    // Channels 0 to 6 go to inputs 2, 1, 0, 6, 5, 4, 7, which leaves input 3 free.
    case 4: {
        const int d = c + 1;
        if (d == 7) return 7;
        return d < 4 ? 3 - d : 10 - d;
    }
    // Channels 0 to 7 go to inputs 3, 2, 1, 0, 6, 5, 4, 7.
    case 5:
        if (c == 7) return 7;
        return c < 4 ? 3 - c : 10 - c;
    // Channels 0 to 7 go to inputs 2, 1, 0, 7, 6, 5, 4, 3.
    case 6:
        return c < 3 ? 2 - c : 10 - c;
    default:
        return -1;
    }
}

void MapBoardAddresses(const RadiometerBuild& build, BoardInput out[16]) {
    for (int a = 0; a < 16; ++a)
        out[a] = BoardInput{};
    auto place = [&](int receiver, int input, BoardInput what) {
        if (input < 0 || input > 7) return;
        BoardInput& slot = out[2 * input + receiver - 1];
        // The first signal placed keeps the slot, so the detectors have to go in before the
        // temperatures.
        if (slot.kind == BoardInput::Kind::None) slot = what;
    };
    const int wiring = build.receiver1Wiring;
    for (int c = 0; c < build.channels[0]; ++c)
        place(1, Receiver1BoardInput(c, wiring), {BoardInput::Kind::Detector, c});
    for (int c = 0; c < build.channels[1]; ++c)
        place(2, c, {BoardInput::Kind::Detector, c});
    // The receiver temperature rides on a spare detector input of its receiver.
    int temperatureChannel = 7;
    // These are channel numbers and still pass through the wiring: with wiring 5 and two channels
    // on inputs 3 and 2, channel 3 puts the temperature on input 0, which is address 0.
    if (wiring == 2 || (wiring == 5 && build.channels[0] < 3)) temperatureChannel = 3;
    if (wiring == 4) temperatureChannel = 6;
    if (build.channels[0] > 0)
        place(1, Receiver1BoardInput(temperatureChannel, wiring),
              {BoardInput::Kind::ReceiverTemperature, 0});
    if (build.channels[1] > 0) place(2, 7, {BoardInput::Kind::ReceiverTemperature, 0});
}

} // namespace sim
