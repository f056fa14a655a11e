// Every operation of the seam is called by the contract suite, which runs it on every
// system of the build: a new operation without its contract case shows here by name. It
// reads the suite's sources, so it runs natively.
#include <gtest/gtest.h>

#ifdef QUENLARK_SOURCE_DIR

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/system_operations.h"

namespace {

// The operations whose contract lies elsewhere, and where.
const std::map<std::string, std::string> kElsewhere = {};

std::string contractSources() {
    std::string all;
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(QUENLARK_SOURCE_DIR) / "tests/contract")) {
        if (!entry.path().string().ends_with("_test.cpp")) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        all += text.str();
    }
    return all;
}

}  // namespace

TEST(ContractCoversEveryOperation, EachOperationIsCalledThereOrItsContractIsNamed) {
    const std::string sources = contractSources();
    ASSERT_FALSE(sources.empty());
    for (const OperationRow& row : kSystemOperations) {
        const std::string member(row.member);
        const bool called = sources.find("." + member + "(") != std::string::npos;
        if (kElsewhere.contains(member)) {
            EXPECT_FALSE(called) << member << " is called by the contract now: drop its exemption";
        } else {
            EXPECT_TRUE(called) << member << " is called by no contract test";
        }
    }
    for (const auto& [member, where] : kElsewhere) {
        bool isRow = false;
        for (const OperationRow& row : kSystemOperations) isRow = isRow || row.member == member;
        EXPECT_TRUE(isRow) << member << " is no operation of the seam (" << where << ")";
    }
}

#endif
