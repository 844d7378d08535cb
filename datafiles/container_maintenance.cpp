// The data directories, the storage minimum, the hand-over to the second containers when the
// disk fills, and the deletion of all stored data.
#include "core/platform/platform.h"
#include "core/state.h"
#include "datafiles/file_list.h"
#include "datafiles/storage.h"
#include "hostlink/host_poll.h"
#include "measure/measurement_definition.h"
#include <cstdio>

void CreateDataDirectories() {
    MakeDirectory("C:\\QRV\\QRVDATA");
    for (int32_t kind = 0; kind < DATA_KIND_COUNT; ++kind) {
        char path[CONTAINER_PATH_BYTES];
        std::snprintf(path, sizeof path, "C:\\QRV\\QRVDATA\\%s", DataKindExtension(kind));
        MakeDirectory(path);
    }
}

void ApplyStorageMinimum() {
    if (Mdf.StoreData && FreeDiskKB() < STORAGE_MINIMUM_KB) Mdf.StoreData = 0;
}

namespace {

bool SecondContainerExists() {
    for (int32_t kind = 0; kind < DATA_KIND_COUNT; ++kind) {
        char dataPath[CONTAINER_PATH_BYTES], listPath[CONTAINER_PATH_BYTES];
        ContainerPaths(kind, true, dataPath, listPath);
        if (FileExists(listPath)) return true;
    }
    return false;
}

} // namespace

// Runs only while a second container exists: once the second containers have become the main
// ones, a disk that stays below the limit must not take the survivors too, second after second.
void RotateContainers() {
    State.FreeDiskSpace = FreeDiskKB();
    if (State.FreeDiskSpace >= State.DiskLimitPerSecond || !SecondContainerExists()) return;
    for (int32_t kind = 0; kind < DATA_KIND_COUNT; ++kind) {
        char dataPath[CONTAINER_PATH_BYTES], listPath[CONTAINER_PATH_BYTES];
        char secondData[CONTAINER_PATH_BYTES], secondList[CONTAINER_PATH_BYTES];
        ContainerPaths(kind, false, dataPath, listPath);
        ContainerPaths(kind, true, secondData, secondList);
        if (!FileExists(listPath)) continue;
        FileRemove(listPath);
        FileRemove(dataPath);
        FileRename(secondList, listPath);
        FileRename(secondData, dataPath);
    }
}

void DeleteAllData() {
    for (int32_t kind = 0; kind < DATA_KIND_COUNT; ++kind) {
        for (int second = 0; second < 2; ++second) {
            char dataPath[CONTAINER_PATH_BYTES], listPath[CONTAINER_PATH_BYTES];
            ContainerPaths(kind, second != 0, dataPath, listPath);
            if (!FileExists(listPath)) continue;
            FileRemove(listPath);
            HostPoll();
            FileRemove(dataPath);
            HostPoll();
        }
    }
}
