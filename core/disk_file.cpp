/*
 * Wraps a stdio FILE together with its path, its mode and a 32-bit size measured at each open.
 * Open stores the path and mode and calls OpenFile, which Reopen also uses. Read, Write and Seek
 * move the stream position, while ReadAt and ReadAll read by offset through the descriptor and
 * leave that position alone. DISKFILE_WriteReplacing stands apart: it writes a file through a
 * temporary copy and a rename.
 */
#include "core/disk_file.h"

#include "core/text.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <unistd.h>
#include <utility>

CDiskFile::~CDiskFile()
{
    Close();
}

CDiskFile::CDiskFile(CDiskFile&& other) noexcept
{
    *this = std::move(other);
}

// Closes this object's own handle first, then takes the other's handle and leaves the other null,
// so the source's destructor finds nothing to close. The move constructor runs through here with a
// null handle, so its Close does nothing.
CDiskFile& CDiskFile::operator=(CDiskFile&& other) noexcept
{
    if (this != &other) {
        Close();
        TEXT_Copy(m_path, other.m_path);
        TEXT_Copy(m_mode, other.m_mode);
        m_size = other.m_size;
        m_handle = std::exchange(other.m_handle, nullptr);
    }
    return *this;
}

void CDiskFile::SetPath(const char* path)
{
    // A path cut to fit could name another file: one that does not fit is
    // not taken, so the open fails as for a missing file.
    if (path && strlen(path) >= sizeof(m_path))
        path = nullptr;
    TEXT_Copy(m_path, path);
}

bool CDiskFile::Open(const char* path, const char* mode)
{
    SetPath(path);
    TEXT_Copy(m_mode, mode ? mode : "rb");
    return OpenFile();
}

bool CDiskFile::OpenFile()
{
    Close();
    if (!m_path[0])
        return false;
    m_handle = fopen(m_path, m_mode);
    if (!m_handle)
        return false;
    // The size is measured by seeking to the end; a size past INT32_MAX, or a negative ftello
    // result, becomes -1, and the open is undone below.
    if (fseeko(m_handle, 0, SEEK_END) == 0) {
        const off_t end = ftello(m_handle);
        m_size = (end < 0 || end > INT32_MAX) ? -1 : int32_t(end);
    }
    fseeko(m_handle, 0, SEEK_SET);
    if (m_size < 0) {
        // Larger than the 32-bit sizes and offsets every reader works with.
        Close();
        return false;
    }
    return true;
}

bool CDiskFile::Reopen()
{
    if (!m_handle || !m_path[0])
        return false;
    return OpenFile();
}

bool CDiskFile::Close()
{
    if (!m_handle)
        return true;
    const bool flushed = fclose(m_handle) == 0;
    m_handle = nullptr;
    return flushed;
}

int32_t CDiskFile::Read(void* buffer, int32_t count)
{
    if (!m_handle)
        return -1;
    return count <= 0 ? 0 : int32_t(fread(buffer, 1, size_t(count), m_handle));
}

int32_t CDiskFile::Write(const void* buffer, int32_t count)
{
    if (!m_handle)
        return -1;
    return count <= 0 ? 0 : int32_t(fwrite(buffer, 1, size_t(count), m_handle));
}

bool CDiskFile::Seek(int32_t offset, int origin)
{
    // Origin 1 maps to SEEK_CUR, 2 to SEEK_END, and any other value to SEEK_SET.
    const int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
    return m_handle && fseeko(m_handle, offset, whence) == 0;
}

int32_t CDiskFile::ReadAt(int64_t offset, void* buffer, int32_t count) const
{
    if (!m_handle || offset < 0)
        return -1;
    const int fd = fileno(m_handle);
    int32_t done = 0;
    while (done < count) {
        const ssize_t n = pread(fd, static_cast<char*>(buffer) + done, size_t(count - done), off_t(offset + done));
        // A read cut short by a signal is retried; end of file or another error stops the loop.
        // For a 100-byte file, ReadAt(0, buffer, 4096) therefore answers 100.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += int32_t(n);
    }
    return done;
}

bool CDiskFile::ReadAll(std::vector<uint8_t>& bytes) const
{
    bytes.clear();
    if (m_size < 0)
        return false;
    bytes.resize(size_t(m_size));
    // A short read counts as failure and leaves the vector empty rather than partly filled.
    if (ReadAt(0, bytes.data(), m_size) == m_size)
        return true;
    bytes.clear();
    return false;
}

bool CDiskFile::Exists() const
{
    if (!m_path[0])
        return false;
    FILE* handle = fopen(m_path, m_mode);
    if (handle)
        fclose(handle);
    return handle != nullptr;
}

bool DISKFILE_WriteReplacing(const char* path, const void* data, size_t size)
{
    if (!path || !path[0] || strlen(path) >= DISKFILE_PATH_SIZE) {
        errno = path && path[0] ? ENAMETOOLONG : ENOENT;
        return false;
    }
    const std::string temporary = std::string(path) + ".tmp";
    FILE* file = fopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    // An empty write skips fwrite entirely, so data is never touched when size is 0.
    bool written = size == 0 || fwrite(data, 1, size, file) == size;
    // errno is captured after each failing step, so the final errno names the first failure rather
    // than a later fclose, rename or remove.
    int error = errno;
    if (fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && rename(temporary.c_str(), path) == 0)
        return true;
    if (written)
        error = errno;
    remove(temporary.c_str());
    // An errno of 0 is replaced by EIO, so a false result always comes with a nonzero errno.
    errno = error ? error : EIO;
    return false;
}
