// Test entry: the locale and the Qt pieces the raster needs, then GoogleTest.
#include "support/test_backend.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    InitTestEnvironment(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
