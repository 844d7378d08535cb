// Writes a demo installation for the simulated instrument into C:\QRV\.
#pragma once

// Writes RAD.ID, RAD.NAM, QRV.CFG, SENSOR.SCL and WaveLen.IRR for the given radiometer type
// (0..99, what RAD.ID can hold). Refuses, writing nothing, when RAD.ID or QRV.CFG exists and
// force is false. 1 when every file was written, 0 otherwise.
int SeedInstallation(int radiometerType, bool force);
