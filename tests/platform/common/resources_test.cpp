#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/platform.h"

namespace vx {
namespace {

TEST(Resources, EmbeddedAndOverridden) {
    plat::headless::reset();
    plat::ResourceData data{};
    ASSERT_TRUE(plat::findResource("SPRITES", "BITMAP", &data));
    EXPECT_GT(data.size, 320u * 200u);
    EXPECT_EQ(data.data[0], 'B');
    ASSERT_TRUE(plat::findResource("BING", "WAVE", &data));
    EXPECT_FALSE(plat::findResource("SPRITES", "WAVE", &data));
    EXPECT_FALSE(plat::findResource("DAUERSOUND", "WAVE", &data));
    plat::headless::hideResource("BING", "WAVE");
    EXPECT_FALSE(plat::findResource("BING", "WAVE", &data));
    static const uint8_t bytes[3] = {1, 2, 3};
    plat::headless::overrideResource("BING", "WAVE", bytes, 3);
    ASSERT_TRUE(plat::findResource("BING", "WAVE", &data));
    EXPECT_EQ(data.data, bytes);
    plat::headless::reset();
    ASSERT_TRUE(plat::findResource("BING", "WAVE", &data));
    EXPECT_NE(data.data, bytes);
}

}  // namespace
}  // namespace vx
