#include "core/effect_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

// The copy the renderers compile: as long as the data, never shorter than
// one byte, and empty for a size that is not a size.
TEST(EffectFile, TheCopyHoldsTheDataAndANegativeSizeCountsAsEmpty)
{
    const struct {
        int32_t size;
        uint32_t copied;
    } cases[] = {{5, 5}, {0, 0}, {-7, 0}};
    for (const auto& c : cases) {
        uint8_t* bytes = static_cast<uint8_t*>(malloc(8));
        memcpy(bytes, "effect!", 8);
        CMemoryFile file;
        file.AttachBuffer(bytes, c.size);
        uint32_t size = 12345;
        uint8_t* copy = EFFECTFILE_TakeData(file, &size, "test");
        ASSERT_NE(copy, nullptr) << c.size;
        EXPECT_EQ(size, c.copied) << c.size;
        EXPECT_EQ(memcmp(copy, "effect!", size), 0) << c.size;
        EXPECT_EQ(file.GetData(), nullptr) << c.size; // closed: the file's buffer is freed
        free(copy);
    }
}
