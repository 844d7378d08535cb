// Deletions the transfer commands use, until the containers and the name table exist: nothing is
// stored, so nothing is deleted.
#include "datafiles/storage.h"

void DeleteAllData() {}
void DeleteListedFiles(const int32_t*, int32_t) {}
