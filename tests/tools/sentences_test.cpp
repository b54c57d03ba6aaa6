#include "sentences.h"

#include <gtest/gtest.h>

TEST(Placeholder, Builds) {
    EXPECT_EQ(NmeaChecksum(""), 0);
}
