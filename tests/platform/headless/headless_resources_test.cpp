/*
 * Looks one resource up through the headless hide and override settings, with the embedded lookup
 * giving the built-in bytes to compare against; reset drops both settings.
 */
#include <gtest/gtest.h>

#include "platform/common/resources.h"
#include "platform/headless.h"
#include "platform/platform.h"

namespace vx {
namespace {

TEST(HeadlessResources, EmbeddedHiddenOverriddenAndResetByName) {
    plat::headless::reset();
    plat::ResourceData data{};
    plat::ResourceData embedded{};
    ASSERT_TRUE(plat::findEmbeddedResource("BING", "WAVE", &embedded));
    ASSERT_TRUE(plat::findResource("BING", "WAVE", &data));
    EXPECT_EQ(data.data, embedded.data);
    EXPECT_FALSE(plat::findResource("SPRITES", "WAVE", &data));
    plat::headless::hideResource("BING", "WAVE");
    EXPECT_FALSE(plat::findResource("BING", "WAVE", &data));
    ASSERT_TRUE(plat::findResource("SPRITES", "BITMAP", &data)) << "only that name and type are hidden";
    // The lookup is expected to return this very pointer, so the array is static and outlives the
    // test body.
    static const uint8_t bytes[3] = {1, 2, 3};
    // The name is still hidden here, so an override must also win over a hide.
    plat::headless::overrideResource("BING", "WAVE", bytes, 3);
    ASSERT_TRUE(plat::findResource("BING", "WAVE", &data));
    EXPECT_EQ(data.data, bytes);
    EXPECT_EQ(data.size, 3u);
    plat::headless::reset();
    ASSERT_TRUE(plat::findResource("BING", "WAVE", &data));
    EXPECT_EQ(data.data, embedded.data);
}

}  // namespace
}  // namespace vx
