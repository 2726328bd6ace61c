// What the .x reader and writer share. Not for the layer's users.
#pragma once

#include "gfx/xfile.h"

#include <string>
#include <vector>

constexpr u32 XFILE_HEADER_SIZE = 16;
// Compressed files may not inflate past this (a few bytes can claim gigabytes).
constexpr u32 XFILE_MAX_INFLATED = 256u << 20;

// The body of a compressed file (everything after the header) inflated; false
// with the reason when it is broken.
bool xfile_Inflate(const u8* data, size_t size, std::vector<u8>* out, std::string* error);
// Appends the compressed form of a body: its size line and the blocks.
void xfile_Deflate(const u8* body, size_t size, std::string* out);
