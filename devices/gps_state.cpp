/*
 * Defines the one GpsState object that the GPS header declares.
 */
#include "devices/gps.h"

GpsState Gps;
