// The main of every test program: death tests start the program again for their child
// ("threadsafe"), as under CTest, unless the environment or the command line says otherwise. A
// forked child of a binary run whole copies the threads earlier tests started and what they
// opened (the bundles the process knows), and can hang or find what a process of its own would
// not.

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (!std::getenv("GTEST_DEATH_TEST_STYLE"))
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
