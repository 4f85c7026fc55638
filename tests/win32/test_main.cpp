// The Windows system tests' main: a start as a child process does its job;
// any other runs the tests.
#include <gtest/gtest.h>

#include "child_process.h"

int main(int argc, char** argv)
{
    win32test::runChildJob();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
