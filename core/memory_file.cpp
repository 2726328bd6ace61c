/*
 * Implements CMemoryFile on a malloc buffer: m_size counts the data bytes, m_capacity the
 * allocated bytes and m_position the cursor. Seek may move the cursor anywhere in int32 range, and
 * Read and Write check it instead. Write grows the buffer by allocating, copying and freeing the
 * old one; Close frees it.
 */
#include "core/memory_file.h"

#include "core/error.h"

#include <climits>
#include <cstdlib>
#include <cstring>

// The file takes the buffer over: a growing Write or Close frees it later, so it must come from
// malloc.
void CMemoryFile::AttachBuffer(uint8_t* buffer, int32_t length)
{
    m_data = buffer;
    m_size = m_capacity = length;
    m_position = 0;
}

// The kept position may lie past the new size; Read then returns 0.
void CMemoryFile::SetBuffer(uint8_t* buffer, int32_t length)
{
    m_data = buffer;
    m_size = m_capacity = length;
}

int32_t CMemoryFile::Read(void* destination, int32_t count)
{
    if (!m_data)
        return -1;
    // Zero or negative counts and positions outside [0, size) read nothing.
    if (count <= 0 || m_position < 0 || m_position >= m_size)
        return 0;
    const int32_t available = m_size - m_position;
    const int32_t n = count < available ? count : available;
    memcpy(destination, m_data + m_position, size_t(n));
    m_position += n;
    return n;
}

int32_t CMemoryFile::Write(const void* source, int32_t count)
{
    // Position equal to size is an append; the last test keeps position + count from overflowing
    // int32.
    if (count < 0 || m_position < 0 || m_position > m_size || count > INT_MAX - m_position)
        return -1;
    const int32_t end = m_position + count;
    if (!m_data || end > m_capacity) {
        // Doubles from the old capacity (1024 when none): 1024 with an end of 5000 goes 2048,
        // 4096, 8192, capped at INT_MAX.
        int64_t capacity = m_capacity ? int64_t(m_capacity) * 2 : 1024;
        while (capacity < end)
            capacity *= 2;
        if (capacity > INT_MAX)
            capacity = INT_MAX;
        uint8_t* grown = static_cast<uint8_t*>(malloc(size_t(capacity)));
        if (!grown) {
            ERROR_FatalError("%s: Failed to allocate %d bytes!", "CMemoryFile::Write", int(capacity));
            return -1;
        }
        if (m_data) {
            // The whole old capacity is copied, not just the data size.
            memcpy(grown, m_data, size_t(m_capacity));
            free(m_data);
        }
        m_data = grown;
        m_capacity = int32_t(capacity);
    }
    if (count > 0)
        memcpy(m_data + m_position, source, size_t(count));
    // A count of 0 writes nothing and returns the position unchanged.
    m_position = end;
    if (m_position > m_size)
        m_size = m_position;
    return m_position;
}

bool CMemoryFile::Seek(int32_t offset, int origin)
{
    if (!m_data)
        return false;
    int64_t position = offset;
    if (origin == 1)
        position += m_position;
    else if (origin == 2)
        position += m_size;
    // Clamped only to the int32 range, e.g. offset -10 from the start stays -10.
    m_position = position < INT_MIN ? INT_MIN : position > INT_MAX ? INT_MAX : int32_t(position);
    return true;
}

int CMemoryFile::Close()
{
    // Size and position are left as they were.
    free(m_data);
    m_data = nullptr;
    m_capacity = 0;
    return 0;
}
