/*
 * Appends the positions of the axes selected by a mask without placeholders for the others, so a
 * reader needs that mask to tell the values apart.
 */
#include "hostlink/motion_report.h"
#include "devices/azimuth.h"
#include "devices/positioner.h"
#include "hostlink/wire_values.h"

void PutAxisPositions(uint8_t* buffer, int32_t* position, uint8_t mask) {
    if (mask & MOTION_ELEVATION) PutInt16(buffer, position, Positioner.ReportedElevation);
    if (mask & MOTION_EXTERNAL) PutInt16(buffer, position, Positioner.ReportedExtAxis);
    if (mask & MOTION_IRR) PutInt16(buffer, position, Positioner.ReportedIrr);
    if (mask & MOTION_AZIMUTH) PutInt16(buffer, position, Azimuth.ReportedAzimuth);
}

// Flags of 0x05 give the flag byte, then elevation, then azimuth.
void PutMotionReport(uint8_t* buffer, int32_t* position) {
    PutUint8(buffer, position, Positioner.MotionFlags);
    PutAxisPositions(buffer, position, Positioner.MotionFlags);
}
