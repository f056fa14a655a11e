// The test programs' entry point in the Windows build. Standard output goes out in
// binary mode: in text mode every line would end in a carriage return, and the test
// list that ctest reads from it would carry that character into every test name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>

#include <cstdio>

int main(int argc, char** argv) {
    _setmode(_fileno(stdout), _O_BINARY);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
