// The host's view of the disk: a name table of one directory's plain files and, for the data
// directory, the stored files as "M:" names; their sizes and locations.
#include "core/platform/platform.h"
#include "datafiles/file_list.h"
#include "datafiles/storage.h"
#include "hostlink/host_file_names.h"
#include <cstdio>
#include <cstring>

namespace {

char NameTable[NAME_TABLE_ENTRIES][NAME_TABLE_NAME_BYTES];
// Room for a full table of plain files and the subdirectories beside them.
DirEntry DirectoryEntries[NAME_TABLE_ENTRIES + 64];

// Kinds in the order their stored files are listed.
constexpr int32_t LISTING_ORDER[DATA_KIND_COUNT] = {DATA_KIND_HKD, DATA_KIND_MET, DATA_KIND_IRT,
                                                    DATA_KIND_BLB, DATA_KIND_BRT, DATA_KIND_LV0};

void AddName(const char* prefix, const char* name) {
    if (DataFiles.NameCount >= NAME_TABLE_ENTRIES) return;
    // A name that does not fit the table is left out rather than listed cut short.
    if (std::strlen(prefix) + std::strlen(name) >= size_t(NAME_TABLE_NAME_BYTES)) return;
    std::snprintf(NameTable[DataFiles.NameCount++], NAME_TABLE_NAME_BYTES, "%s%s", prefix, name);
}

void ListPlainFiles(int32_t selector) {
    DataFiles.NameCount = 0;
    DataFiles.DirectorySelector = selector;
    char pattern[32];
    std::snprintf(pattern, sizeof pattern, "%s*.*", SelectorDirectory(selector));
    const int n = ListDirectory(pattern, DirectoryEntries, NAME_TABLE_ENTRIES + 64);
    for (int i = 0; i < n; ++i) {
        const DirEntry& e = DirectoryEntries[i];
        // Only names the host can ask for again are listed (8.3 names, no hidden files).
        if (e.directory || e.name[0] == '.' || ClassifyHostFileName(e.name) != HOST_NAME_PLAIN)
            continue;
        AddName("", e.name);
    }
}

// The kind of a stored file by its extension.
int32_t StoredKind(const char* storedName) {
    const char* dot = std::strchr(storedName, '.');
    return dot ? DataKindOfExtension(dot + 1) : -1;
}

bool IsStoredName(const char* name) {
    return std::strncmp(name, "M:", 2) == 0;
}

} // namespace

void ListDataDirectory() {
    ListPlainFiles(SELECTOR_DATA);
    for (int32_t kind : LISTING_ORDER) {
        char dataPath[CONTAINER_PATH_BYTES], listPath[CONTAINER_PATH_BYTES];
        ContainerPaths(kind, false, dataPath, listPath);
        FileListReader reader;
        if (!OpenFileList(listPath, StoredLength(dataPath), &reader)) continue;
        FileListEntry entry;
        while (NextFileListEntry(&reader, &entry)) {
            char listed[NAME_TABLE_NAME_BYTES + FILE_LIST_NAME_BYTES];
            std::snprintf(listed, sizeof listed, "M:%s", entry.Name);
            // Only names the host can ask for again: a stored name of this container's kind.
            if (ClassifyHostFileName(listed) == HOST_NAME_STORED && StoredKind(entry.Name) == kind)
                AddName("", listed);
        }
        CloseFileList(&reader);
    }
}

void ListInstallDirectory() {
    ListPlainFiles(SELECTOR_INSTALLATION);
}
void ListRoot() {
    ListPlainFiles(SELECTOR_ROOT);
}

const char* ListedName(int32_t index) {
    return index >= 0 && index < DataFiles.NameCount ? NameTable[index] : nullptr;
}

int32_t StoredFileSize(const char* name) {
    if (!name) return 0;
    if (IsStoredName(name)) {
        FileListEntry entry;
        const int32_t kind = StoredKind(name + 2);
        return kind >= 0 && FindStoredFile(kind, name + 2, &entry) ? entry.Size : 0;
    }
    const int32_t selector = DataFiles.DirectorySelector;
    char path[300];
    if (!BuildHostFilePath(selector, name, path, sizeof path)) return 0;
    const int64_t length = StoredLength(path);
    return length < 0 || length > INT32_MAX ? 0 : int32_t(length);
}

int32_t LocateStoredFile(const char* name, char* containerPath, int32_t pathSize, int32_t* offset,
                         int32_t* size) {
    if (!name || !IsStoredName(name)) return 0;
    const int32_t kind = StoredKind(name + 2);
    FileListEntry entry;
    if (kind < 0 || !FindStoredFile(kind, name + 2, &entry)) return 0;
    char dataPath[CONTAINER_PATH_BYTES], listPath[CONTAINER_PATH_BYTES];
    ContainerPaths(kind, false, dataPath, listPath);
    std::snprintf(containerPath, size_t(pathSize), "%s", dataPath);
    *offset = entry.Offset;
    *size = entry.Size;
    return 1;
}

void DeleteListedFiles(const int32_t* indices, int32_t count) {
    const int32_t selector = DataFiles.DirectorySelector;
    for (int32_t i = 0; i < count; ++i) {
        const char* name = ListedName(indices[i]);
        if (!name || IsStoredName(name)) continue;
        char path[300];
        if (BuildHostFilePath(selector, name, path, sizeof path)) FileRemove(path);
    }
}
