#include "cli/stream_output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

// A file of this test's own, opened for reading only: writes to it fail as on a full device.
class ReadOnlyStream {
public:
    ReadOnlyStream() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::temp_directory_path() /
                (std::string("quenlark-stream-") + std::to_string(std::random_device{}()) + "-" +
                 test->name());
        std::ofstream(path_).put('x');
        file_ = std::fopen(path_.string().c_str(), "rb");
    }
    ~ReadOnlyStream() {
        if (file_ != nullptr) std::fclose(file_);
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    ReadOnlyStream(const ReadOnlyStream&) = delete;
    ReadOnlyStream& operator=(const ReadOnlyStream&) = delete;

    std::FILE* get() const { return file_; }

private:
    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
};

TEST(StreamOutput, AllBytesReachAWorkingStream) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const std::string bytes("a\0b\n", 4);
    EXPECT_TRUE(writeAndFlush(file, bytes));
    EXPECT_TRUE(writeAndFlush(file, ""));
    std::rewind(file);
    char back[8] = {};
    EXPECT_EQ(std::fread(back, 1, sizeof back, file), 4u);
    EXPECT_EQ(std::string(back, 4), bytes);
    std::fclose(file);
}

// The write fails inside the buffer and the flush finds nothing to do: only the stream's
// error state still tells, and it must.
TEST(StreamOutput, AFailedWriteIsReportedEvenWhenTheFlushSucceeds) {
    const ReadOnlyStream stream;
    ASSERT_NE(stream.get(), nullptr);
    EXPECT_FALSE(writeAndFlush(stream.get(), "Quenlark Report\n"));
    // The error stays: a later call with nothing to write still fails.
    EXPECT_FALSE(writeAndFlush(stream.get(), ""));
}

}  // namespace
