// How long an address that guessed the control server's password wrong
// waits before it is read again.

#include "hub/network/LoginBackoff.h"

#include <gtest/gtest.h>

namespace kolt {
namespace {

TEST(LoginBackoffTest, ThreeFreeFailuresThenWaitsThatDoubleUpToAMinute) {
    LoginBackoff b;
    std::int64_t now = 0;
    EXPECT_EQ(b.failed("10.0.0.9", now), 0);
    EXPECT_EQ(b.failed("10.0.0.9", now), 0);
    const std::int64_t expected[] = {1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000};
    for (const std::int64_t wait : expected) {
        EXPECT_EQ(b.failed("10.0.0.9", now), wait);
        EXPECT_EQ(b.waitLeft("10.0.0.9", now), wait);
        EXPECT_EQ(b.waitLeft("10.0.0.9", now + wait - 1), 1);
        now += wait;
        EXPECT_EQ(b.waitLeft("10.0.0.9", now), 0);
    }
    // Another address is not held for it.
    EXPECT_EQ(b.waitLeft("10.0.0.8", now), 0);
    EXPECT_EQ(b.failed("10.0.0.8", now), 0);

    // A correct login forgets the address.
    b.succeeded("10.0.0.9");
    EXPECT_EQ(b.failures("10.0.0.9"), 0);
    EXPECT_EQ(b.failed("10.0.0.9", now), 0);
}

TEST(LoginBackoffTest, AnHourOfQuietForgetsAndItsMemoryIsBounded) {
    LoginBackoff b;
    for (int i = 0; i < 4; ++i)
        b.failed("10.0.0.9", 0);
    EXPECT_EQ(b.failed("10.0.0.9", LoginBackoff::kForgetAfterMs), 0);
    EXPECT_EQ(b.failures("10.0.0.9"), 1);

    for (int i = 0; i < 5000; ++i)
        b.failed("10.2." + std::to_string(i / 256) + "." + std::to_string(i % 256), i);
    EXPECT_LE(b.size(), LoginBackoff::kMaxAddresses);
}

}  // namespace
}  // namespace kolt
