// The blocks of a definition file that DecodeMdf reads in turn; each reads its fields into Mdf
// and writes its lines to the decoding log (null: no log).
#pragma once

#include "measure/mdf_reader.h"
#include <cstdio>

void DecodeScanBlock(MdfReader& reader, std::FILE* log);
// The sky tipping block is read in file order; its log lines come later (LogSkyTipBlock).
void DecodeSkyTipBlock(MdfReader& reader);
void LogSkyTipBlock(std::FILE* log);
void DecodeTmrBlock(MdfReader& reader, std::FILE* log);

// A two-instrument word reduced to this instrument's flag: a master takes value mod 2, a
// slave value div 2.
int32_t OwnInstrumentFlag(int32_t word);
