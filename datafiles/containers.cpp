// Storing completed data files in the containers of their kind. Every file operation is
// checked, and the writes are ordered so that a list never names bytes its container lacks:
// first the data, then the entry, then the count. A list left torn by a power cut (entries past
// the data or past the count, a count past the entries) is repaired before the next entry.
#include "core/platform/platform.h"
#include "core/state.h"
#include "datafiles/data_file_images.h"
#include "datafiles/file_list.h"
#include "datafiles/storage.h"
#include <cstdio>
#include <cstring>

namespace {

// The bytes of a file to store: in memory, or in an open file from its start.
struct Content {
    const uint8_t* bytes;
    std::FILE* file;
    int32_t length;
};

uint8_t CopyBuffer[64 * 1024];

bool Closed(std::FILE* f, bool ok) {
    ok = std::fflush(f) == 0 && ok;
    return FileClose(f) == 0 && ok;
}

bool WriteContent(std::FILE* out, const Content& c) {
    if (!c.file) return std::fwrite(c.bytes, 1, size_t(c.length), out) == size_t(c.length);
    if (std::fseek(c.file, 0, SEEK_SET) != 0) return false;
    for (int32_t done = 0; done < c.length;) {
        const int32_t want = c.length - done < int32_t(sizeof CopyBuffer)
                                 ? c.length - done
                                 : int32_t(sizeof CopyBuffer);
        if (std::fread(CopyBuffer, 1, size_t(want), c.file) != size_t(want)) return false;
        if (std::fwrite(CopyBuffer, 1, size_t(want), out) != size_t(want)) return false;
        done += want;
    }
    return true;
}

bool WriteInt32(std::FILE* f, int32_t v) {
    uint8_t b[4];
    StoreInt32(b, v);
    return std::fwrite(b, 1, 4, f) == 4;
}

bool WriteEntry(std::FILE* f, const char* name, int32_t offset, int32_t size) {
    const int32_t length = int32_t(std::strlen(name)) + 1;
    return WriteInt32(f, length) && std::fwrite(name, 1, size_t(length), f) == size_t(length) &&
           WriteInt32(f, offset) && WriteInt32(f, size);
}

// Rewrites a list as its sound part: the count of sound entries and their bytes. The new list
// is written beside the old one and takes its name in one step.
bool RepairFileList(const char* listPath, const FileListReader& sound) {
    char tempPath[CONTAINER_PATH_BYTES + 4];
    std::snprintf(tempPath, sizeof tempPath, "%.*sFNT", int(std::strlen(listPath) - 2), listPath);
    std::FILE* out = FileOpen(tempPath, "w+b");
    if (!out) return false;
    bool ok = WriteInt32(out, sound.Read);
    std::FILE* in = sound.Read > 0 ? FileOpen(listPath, "rb") : nullptr;
    if (sound.Read > 0) {
        ok = ok && in && std::fseek(in, 4, SEEK_SET) == 0;
        for (int32_t done = 4; ok && done < sound.SoundBytes;) {
            int32_t want = sound.SoundBytes - done;
            if (want > int32_t(sizeof CopyBuffer)) want = int32_t(sizeof CopyBuffer);
            ok = std::fread(CopyBuffer, 1, size_t(want), in) == size_t(want) &&
                 std::fwrite(CopyBuffer, 1, size_t(want), out) == size_t(want);
            done += want;
        }
    }
    if (in) FileClose(in);
    ok = Closed(out, ok);
    if (ok && FileRename(tempPath, listPath) == 0) return true;
    FileRemove(tempPath);
    return false;
}

// A container that does not exist yet: the data, then a list of one entry.
bool CreateContainer(const char* dataPath, const char* listPath, const char* name,
                     const Content& c) {
    std::FILE* data = FileOpen(dataPath, "w+b");
    if (!data || !Closed(data, WriteContent(data, c))) return false;
    std::FILE* list = FileOpen(listPath, "w+b");
    return list && Closed(list, WriteInt32(list, 1) && WriteEntry(list, name, 0, c.length));
}

bool AppendToContainer(const char* dataPath, const char* listPath, int64_t dataLength,
                       const char* name, const Content& c) {
    // The list as far as it is sound; a missing or unreadable list counts as empty.
    FileListReader reader;
    int64_t listLength = StoredLength(listPath);
    if (OpenFileList(listPath, dataLength, &reader)) {
        FileListEntry entry;
        while (NextFileListEntry(&reader, &entry)) {
        }
        CloseFileList(&reader);
    }
    if (reader.Read != reader.Count || listLength != reader.SoundBytes) {
        if (!RepairFileList(listPath, reader)) return false;
    }
    if (dataLength + c.length > INT32_MAX) return false;
    const int32_t offset = int32_t(dataLength);

    std::FILE* data = FileOpen(dataPath, "a+b");
    if (!data || !Closed(data, WriteContent(data, c))) return false;
    std::FILE* list = FileOpen(listPath, "a+b");
    if (!list || !Closed(list, WriteEntry(list, name, offset, c.length))) return false;
    list = FileOpen(listPath, "r+b");
    return list &&
           Closed(list, std::fseek(list, 0, SEEK_SET) == 0 && WriteInt32(list, reader.Read + 1));
}

bool StoreInContainer(int32_t kind, bool second, const char* name, const Content& c) {
    char dataPath[CONTAINER_PATH_BYTES], listPath[CONTAINER_PATH_BYTES];
    ContainerPaths(kind, second, dataPath, listPath);
    const int64_t dataLength = StoredLength(dataPath);
    if (dataLength < 0) return CreateContainer(dataPath, listPath, name, c);
    return AppendToContainer(dataPath, listPath, dataLength, name, c);
}

} // namespace

int32_t StoreDataFile(const char* fileName, const uint8_t* image, int32_t length) {
    const char* dot = std::strchr(fileName, '.');
    const int32_t kind = dot ? DataKindOfExtension(dot + 1) : -1;
    if (kind < 0 || std::strlen(fileName) + 1 > size_t(FILE_LIST_NAME_BYTES)) return 0;
    Content content{image, nullptr, length};
    if (kind == DATA_KIND_LV0 && DataFiles.Images[DATA_KIND_LV0].Spilled) {
        content.file = CompleteLv0Spill(&content.length);
        if (!content.file) return 0;
    }
    const bool stored = StoreInContainer(kind, false, fileName, content);
    if (FreeDiskKB() < State.DiskLimitOnClose) StoreInContainer(kind, true, fileName, content);
    if (content.file) FileClose(content.file);
    return stored ? 1 : 0;
}
