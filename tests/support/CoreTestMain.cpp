#include <gtest/gtest.h>

#include <clocale>

// Take the locale from the environment, as a desktop application does, so that a run
// under LC_ALL=de_DE.UTF-8 shows any number handling that follows the process locale.
int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
