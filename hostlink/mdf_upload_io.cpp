/*
 * Takes typed fields off a received frame and appends values to the definition file. Taking past
 * the end yields 0 and marks the cursor Short, so callers can take everything first and check
 * once. The typed writers encode four bytes and pass them to WriteUploadBytes, which notes a
 * failed write in WriteFailed.
 */
#include "hostlink/host_link.h"
#include "hostlink/mdf_upload.h"
#include "hostlink/wire_values.h"
#include <cstring>

int32_t TakeInt(UploadCursor& cursor) {
    if (cursor.Position + 4 > cursor.Length) {
        cursor.Short = 1;
        // Skips a remainder of 1 to 3 bytes, so a later TakeByte cannot mistake it for a field.
        cursor.Position = cursor.Length;
        return 0;
    }
    const int32_t value = GetInt32(cursor.Data, cursor.Position);
    cursor.Position += 4;
    return value;
}

float TakeFloat(UploadCursor& cursor) {
    const int32_t bits = TakeInt(cursor);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

int32_t TakeByte(UploadCursor& cursor) {
    if (cursor.Position >= cursor.Length) {
        cursor.Short = 1;
        return 0;
    }
    return cursor.Data[cursor.Position++];
}

int32_t CursorAtEnd(const UploadCursor& cursor) {
    return cursor.Position >= cursor.Length;
}

void WriteUploadBytes(MdfUpload& upload, const void* bytes, int32_t n) {
    if (n <= 0) return;
    if (std::fwrite(bytes, 1, size_t(n), upload.File) != size_t(n)) upload.WriteFailed = 1;
}

void WriteUploadInt(MdfUpload& upload, int32_t value) {
    uint8_t bytes[4];
    int32_t position = 0;
    PutInt32(bytes, &position, value);
    WriteUploadBytes(upload, bytes, 4);
}

void WriteUploadFloat(MdfUpload& upload, float value) {
    uint8_t bytes[4];
    int32_t position = 0;
    PutFloat(bytes, &position, value);
    WriteUploadBytes(upload, bytes, 4);
}
