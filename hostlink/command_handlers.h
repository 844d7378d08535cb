// The host command handlers, one per command letter and sub-command. HostPoll runs the handler
// of each command it takes in; the handler reads its parameters from HostLink.CommandBuffer
// and sends its reply, if any, before it returns.
#pragma once

void CommandA2(); // incremental data poll
void CommandA3(); // read instrument time
void CommandA4(); // full data poll
void CommandA8(); // set measurement options
void CommandA9(); // standby noise-diode cycle on or off

void CommandB1(); // set the host baud rate
void CommandB2(); // instrument status and configuration summary

void CommandC1(); // finish or abort a file upload
void CommandC2(); // start a file upload
void CommandC3(); // gains of all channels
void CommandC4(); // gains and Tsys of all channels
void CommandC5(); // results of the last sky tipping
void CommandC6(); // set the real-time clock
void CommandC7(); // noise-diode switching request for receiver 1
void CommandC8(); // noise-diode switching request for receiver 2
void CommandC9(); // read GPS time
void CommandCA(); // GPS satellites in view

void CommandD1(); // azimuth positioner in use
void CommandD2(); // read housekeeping sensors
void CommandD4(); // read housekeeping sensors (short)
void CommandD5(); // reload SENSOR.SCL
void CommandD6(); // reload the whole configuration
void CommandD7(); // read hardware configuration
void CommandD8(); // read sensor scaling
void CommandD9(); // write sensor scaling
void CommandDA(); // write hardware configuration
void CommandDB(); // set frequency offsets
void CommandDC(); // raw housekeeping voltages

void CommandE1(); // delete chosen listed files
void CommandE3(); // list a directory
void CommandE4(); // scans wait for the host's acknowledgement
void CommandE5(); // free disk space; re-enable housekeeping
void CommandE6(); // enable recovery
void CommandE7(); // disable recovery
void CommandE8(); // recovery state
void CommandE9(); // delete all measurement definitions and the batch
void CommandEB(); // re-enable housekeeping

void CommandF4(); // relative calibration now
void CommandF5(); // noise-diode calibration now
void CommandF6(); // sky tipping now
void CommandF7(); // define the batch of measurement definitions
void CommandF8(); // read the batch
void CommandF9(); // index of the running definition
void CommandFA(); // move the infrared radiometer axis
void CommandFF(); // infrared mirror follows elevation moves
void CommandFG(); // noise-diode calibration period
void CommandFH(); // sky-tipping period, thresholds, night-only flag
void CommandFI(); // relative calibration settings

void CommandG1(); // size of a listed file
void CommandG2(); // motion flags and positions
void CommandG3(); // positions of the chosen axes
void CommandG4(); // open a file for download
void CommandG5(); // close the download file

void CommandH1(); // move elevation (or second axis)
void CommandH2(); // move elevation
void CommandH7(); // reference the elevation drive
void CommandHB(); // move azimuth
void CommandHD(); // azimuth positioner status
void CommandHE(); // reference the azimuth positioner
void CommandHH(); // reset the azimuth positioner

void CommandI1(); // continuous detector monitor until I2
void CommandI2(); // end the monitor
void CommandI5(); // set a noise diode or Dicke switch
void CommandI8(); // is a message waiting
void CommandI9(); // next message
void CommandIA(); // continue the absolute calibration

void CommandJ2(); // blower heater
void CommandJ4(); // complete all data files and restart
void CommandJ7(); // upload measurement definitions
void CommandJ8(); // start the uploaded definitions
void CommandJ9(); // set the batch length

void CommandK1(); // halt the measurement
void CommandK2(); // resume or start the measurement
void CommandK3(); // stop: standby, delete definitions
void CommandK6(); // start the absolute calibration

void CommandL1(); // cancel the absolute calibration
void CommandL5(); // stored calibration summary
void CommandL6(); // calibration in memory
void CommandL7(); // set the satellite list for tracking

void CommandM2(); // housekeeping summary
void CommandM3(); // one housekeeping input
void CommandM5(); // set noise diode and Dicke switches

void CommandN6(); // diagnostic logging on
void CommandN7(); // diagnostic logging off

void CommandO1(); // host acknowledges a scan position
void CommandO2(); // start a sun scan
void CommandO3(); // latest sun-scan point
void CommandO4(); // sun-scan positions
void CommandO5(); // end the measurement
void CommandO6(); // cancel the sun scan
void CommandO7(); // set longitude and latitude

void CommandT1(); // upload data block
void CommandT2(); // download data block
void CommandT3(); // delete all stored data
void CommandT4(); // deletion in progress
void CommandT5(); // set master/slave hierarchy
void CommandT6(); // last brightness temperatures
void CommandT7(); // total size of chosen files

void CommandU3(); // instant brightness-temperature measurement
void CommandU4(); // instant brightness-temperature measurement (second variant)
void CommandU5(); // instant measurement state
void CommandU6(); // instant measurement result
void CommandU8(); // instant measurement with the noise diode
void CommandU9(); // instant measurement with the noise diode (second variant)

void CommandV1(); // calibration quantities per channel
void CommandV3(); // operating mode and start time
