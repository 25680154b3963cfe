// The entry point of every test program. Once the tests have run and their results are written, the program ends
// with TerminateProcess: under Wine an ordinary exit of a program that has loaded the graphics and network libraries
// now and then never finishes, after every test has passed. What the libraries do at an ordinary exit is tested in
// child processes of their own.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <iostream>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(result));
    return result;
}
