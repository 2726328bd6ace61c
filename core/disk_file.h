// CDiskFile: a thin wrapper over a stdio file that remembers its path, mode
// and the size measured when it was opened. It reports failures by its
// results (-1 or false); callers word the messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

// Paths hold at most 259 characters; a longer one is refused, never cut.
constexpr size_t DISKFILE_PATH_SIZE = 260;

class CDiskFile {
public:
    CDiskFile() = default;
    ~CDiskFile();
    CDiskFile(const CDiskFile&) = delete;
    CDiskFile& operator=(const CDiskFile&) = delete;
    // Moving hands the open handle over; sources live in a growable array.
    CDiskFile(CDiskFile&& other) noexcept;
    CDiskFile& operator=(CDiskFile&& other) noexcept;

    // A path of 260 characters or more is not taken: the path becomes empty
    // and opening fails.
    void SetPath(const char* path);
    // Sets path (null: empty; too long: empty, as SetPath) and mode (null:
    // "rb"; at most 7 characters) and opens the file.
    bool Open(const char* path, const char* mode);
    // Opens the stored path with the stored mode and measures the size.
    bool OpenFile();
    // Closes and opens the stored path again; false when nothing was open or
    // the new open fails.
    bool Reopen();
    // Closes an open file; false when flushing its buffered writes failed.
    bool Close();

    int32_t Read(void* buffer, int32_t count);
    int32_t Write(const void* buffer, int32_t count);
    bool Seek(int32_t offset, int origin);
    // Reads count bytes at offset without moving the stream position, so any
    // thread may read any part of an open file at the same time. Answers the
    // number of bytes read, or -1 when not open.
    int32_t ReadAt(int64_t offset, void* buffer, int32_t count) const;
    // The whole file as measured when it was opened, read from its start;
    // false (and no bytes) when it is not open or the read falls short.
    bool ReadAll(std::vector<uint8_t>& bytes) const;

    int32_t GetSize() const { return m_size; }
    // Opens the stored path with the stored mode and closes it again.
    bool Exists() const;
    bool IsOpen() const { return m_handle != nullptr; }
    const char* GetPath() const { return m_path; }
    const char* GetMode() const { return m_mode; }

private:
    char m_path[DISKFILE_PATH_SIZE] = "";
    char m_mode[8] = "rb";
    int32_t m_size = -1;
    FILE* m_handle = nullptr;
};

// Writes the bytes to a temporary file beside path and renames it over path,
// so a failed write never destroys the file that was there. False on
// failure, with errno telling why (a path of 260 characters or more is
// refused); the temporary file is then removed.
bool DISKFILE_WriteReplacing(const char* path, const void* data, size_t size);
