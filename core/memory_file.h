// CMemoryFile: the in-memory file that every loader reads and every saver
// writes. A plain value: it does not free its buffer on destruction; whoever
// holds it frees the buffer with Close() or hands it on. Buffers always come
// from malloc and are returned with free.
#pragma once

#include <cstdint>

class CMemoryFile {
public:
    CMemoryFile() = default;

    // Reads the buffer from its start: size = capacity = length, position 0.
    void AttachBuffer(uint8_t* buffer, int32_t length);
    // As AttachBuffer, but keeps the position.
    void SetBuffer(uint8_t* buffer, int32_t length);

    // Copies up to count bytes from the position; -1 without a buffer, 0 when
    // the position lies outside the data.
    int32_t Read(void* destination, int32_t count);
    // Writes at the position, growing the buffer by doubling from 1024 bytes;
    // returns the new position, or -1 when the position lies outside
    // [0, size] or the buffer cannot grow that far.
    int32_t Write(const void* source, int32_t count);
    // Origin 1: from the position; 2: from the size; anything else: from the
    // start. False without a buffer. The position is not clamped; reads and
    // writes check it.
    bool Seek(int32_t offset, int origin);
    // Frees the buffer; size and position keep their values.
    int Close();

    uint8_t* GetData() const { return m_data; }
    int32_t GetSize() const { return m_size; }
    int32_t GetPosition() const { return m_position; }
    int32_t GetCapacity() const { return m_capacity; }

private:
    int32_t m_size = 0;
    int32_t m_position = 0;
    int32_t m_capacity = 0;
    uint8_t* m_data = nullptr;
};
