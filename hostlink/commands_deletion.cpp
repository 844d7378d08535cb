// Deletion through the host link: chosen listed files (E1), all stored data (T3) and whether that
// deletion still runs (T4).
#include "datafiles/storage.h"
#include "hostlink/command_handlers.h"
#include "hostlink/file_transfer.h"
#include "hostlink/host_link.h"
#include "hostlink/wire_values.h"

namespace {
int32_t ListedIndices[LONG_BUFFER_SIZE / 4];
}

// Parameter: int16 k; then a segmented message of k int32 indices into the name table. A message
// that does not hold exactly k indices deletes nothing.
void CommandE1() {
    if (HostLink.CommandLength < 4) return;
    const int32_t k = GetInt16(HostLink.CommandBuffer, 2);
    ReceiveSegmented();
    if (k <= 0 || HostLink.LongLength != 4 * k) return;
    for (int32_t i = 0; i < k; ++i)
        ListedIndices[i] = GetInt32(HostLink.LongBuffer, 4 * i);
    DeleteListedFiles(ListedIndices, k);
}

// DeleteAllData polls the host after each file, so T4 is answered while it runs.
void CommandT3() {
    Transfer.DeletingData = 1;
    DeleteAllData();
    Transfer.DeletingData = 0;
}

void CommandT4() {
    int32_t position = 0;
    PutUint8(HostLink.FrameBuffer, &position, Transfer.DeletingData);
    SendFrame(HostLink.FrameBuffer, position, 0);
}
