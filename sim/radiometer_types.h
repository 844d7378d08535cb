// What the simulated instrument is built of, per radiometer type: its channels and their
// frequencies, how receiver 1's detectors are wired to the board's inputs, and its mechanics.
#pragma once

namespace sim {

struct RadiometerBuild {
    int channels[2] = {0, 0};              // receivers 1 and 2
    double frequencyGHz[2][7] = {};        // centre frequency of each channel
    int receiver1Wiring = 0;               // wiring code of receiver 1's detectors (1..6)
    bool noiseDiode[2] = {false, false};   // a noise diode is fitted to receiver 1 / 2
    bool dualHousing = false;              // receiver 1 channel 1 sits in receiver 2's housing
    bool externalAxis = false;             // the auxiliary drive turns an external elevation axis
    int elevationStepsPerTurn = 0;         // 0: by the drive's resolution (600 or 2400)
    bool invertedElevationEncoder = false; // the elevation encoder counts the other way
};

// The build of a radiometer type 1..18; nullptr for any other number.
const RadiometerBuild* FindRadiometerBuild(int type);

// What a board input (0..7 of a receiver) carries.
struct BoardInput {
    enum class Kind { None, Detector, ReceiverTemperature } kind = Kind::None;
    int channel = 0; // for a detector
};

// The board input that receiver 1's detector channel c is wired to under a wiring code; -1
// when the code gives none.
int Receiver1BoardInput(int channel, int wiring);

// What each of the 16 board addresses (2 x board input + receiver - 1) carries in a build.
void MapBoardAddresses(const RadiometerBuild& build, BoardInput out[16]);

} // namespace sim
