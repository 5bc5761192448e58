/*
 * Looks embedded resources up by name and type together, and checks that a hit hands out the bytes
 * and their size.
 */
#include <gtest/gtest.h>

#include "platform/common/resources.h"
#include "platform/platform.h"

namespace vx {
namespace {

TEST(Resources, EmbeddedByNameAndType) {
    plat::ResourceData data{};
    ASSERT_TRUE(plat::findEmbeddedResource("SPRITES", "BITMAP", &data));
    EXPECT_GT(data.size, 320u * 200u);
    EXPECT_EQ(data.data[0], 'B');
    ASSERT_TRUE(plat::findEmbeddedResource("BING", "WAVE", &data));
    // The name exists, but as a BITMAP: a match on the name alone is not enough.
    EXPECT_FALSE(plat::findEmbeddedResource("SPRITES", "WAVE", &data));
    EXPECT_FALSE(plat::findEmbeddedResource("DAUERSOUND", "WAVE", &data));
    EXPECT_FALSE(plat::findEmbeddedResource(nullptr, "WAVE", &data));
    EXPECT_FALSE(plat::findEmbeddedResource("BING", nullptr, &data));
}

}  // namespace
}  // namespace vx
