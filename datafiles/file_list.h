// Reading a container's file list (.FN) as far as it is sound: each entry must be complete, lie
// within the count at the list's head and name bytes inside the container. A list torn by a
// power cut thus reads as the files that were stored completely.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int32_t FILE_LIST_NAME_BYTES = 64; // longest name an entry may carry, with its NUL
constexpr int32_t CONTAINER_PATH_BYTES = 40;

struct FileListEntry {
    char Name[FILE_LIST_NAME_BYTES];
    int32_t Offset;
    int32_t Size;
};

struct FileListReader {
    std::FILE* File = nullptr;
    int32_t Count = 0;      // entries at the head of the list
    int32_t Read = 0;       // sound entries read so far
    int32_t SoundBytes = 4; // bytes of the list up to the end of the last sound entry
    int64_t DataLength = 0; // bytes of the container
    int64_t DataEnd = 0;    // end of the last sound entry in the container
};

// Paths of the kind's container and list: main (second = false) or second container.
void ContainerPaths(int32_t kind, bool second, char* dataPath, char* listPath);
// Length of a file, -1 when it cannot be opened.
int64_t StoredLength(const char* dosPath);

// Opens a list for reading against a container of dataLength bytes. 0 when the list is
// missing or has no count.
int32_t OpenFileList(const char* listPath, int64_t dataLength, FileListReader* reader);
// The next sound entry; 0 at the end or at the first entry that is not sound.
int32_t NextFileListEntry(FileListReader* reader, FileListEntry* entry);
void CloseFileList(FileListReader* reader);

// Finds a name in the main list of its kind: 1 and the entry when present.
int32_t FindStoredFile(int32_t kind, const char* name, FileListEntry* entry);
