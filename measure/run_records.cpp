/*
 * Defines the one shared store of latest records, initially zeroed.
 */
#include "measure/run_records.h"

RunRecordState RunRecords;
