// Runs of big-endian values copied eight at a time against BigEndian16 read one by one, at
// every length and alignment, and the 32-bit read against its bytes.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "fonts/ByteReader.h"

namespace kx5 {
namespace {

TEST(ByteReader, CopiedBigEndianRunsEqualValuesReadOneByOne) {
    std::mt19937 rng(1616);
    std::vector<uint8_t> bytes(700);
    for (uint8_t& b : bytes) b = uint8_t(rng());
    for (size_t count = 0; count <= 300; ++count) {
        for (size_t at : {size_t(0), size_t(1), size_t(3)}) {
            // One value more than copied on each side: the copy writes 2 * count bytes only.
            std::vector<uint16_t> out(count + 2, 0xA5A5);
            CopyBigEndian16s(out.data() + 1, bytes.data() + at, count);
            EXPECT_EQ(out[0], 0xA5A5);
            EXPECT_EQ(out[count + 1], 0xA5A5) << count;
            for (size_t i = 0; i < count; ++i) {
                ASSERT_EQ(out[i + 1], BigEndian16(bytes.data() + at + 2 * i))
                    << "count " << count << " at " << at << " value " << i;
            }
        }
    }
}

TEST(ByteReader, BigEndian32ReadsTheMostSignificantByteFirst) {
    const uint8_t bytes[] = {0x12, 0x34, 0xAB, 0xCD, 0x00};
    EXPECT_EQ(BigEndian32(bytes), 0x1234ABCDu);
    ByteReader reader(bytes, sizeof bytes);
    EXPECT_EQ(reader.U32(1), 0x34ABCD00u);
    EXPECT_EQ(reader.U32(2), 0u);
    EXPECT_TRUE(reader.Failed());
}

}  // namespace
}  // namespace kx5
