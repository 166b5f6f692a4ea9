// The built library reproduces, bit for bit, every result and every header
// word recorded from the reference build along the fixed paths.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "characterization_run.hpp"
#include "test_host.hpp"

namespace {

std::vector<std::string> read_lines(const char* path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(StressHistory, EveryCallMatchesTheRecordedBits) {
    const std::vector<std::string> expected = read_lines(DAMPMATCH_HISTORY_FILE);
    ASSERT_FALSE(expected.empty()) << "no recorded history in " << DAMPMATCH_HISTORY_FILE;
    const std::vector<std::string> actual = characterization::record_history(testing_host::library());

    std::string section;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < expected.size() && i < actual.size(); ++i) {
        if (expected[i].rfind("# ", 0) == 0) section = expected[i].substr(2);
        if (expected[i] == actual[i]) continue;
        if (differing++ < 5) {
            ADD_FAILURE() << section << ", line " << i + 1 << "\n  recorded: " << expected[i]
                          << "\n  now:      " << actual[i];
        }
    }
    EXPECT_EQ(differing, 0u) << "lines differ";
    EXPECT_EQ(actual.size(), expected.size()) << "number of calls";
}

}  // namespace
