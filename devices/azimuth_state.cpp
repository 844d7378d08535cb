/*
 * Defines the global azimuth state object that users of the header share.
 */
#include "devices/azimuth.h"

AzimuthState Azimuth;
