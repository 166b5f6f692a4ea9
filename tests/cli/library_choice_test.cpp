// Which model library the command loads: --library first, then the one beside
// the executable, so that an installed copy uses its own library.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "command_runner.hpp"

namespace {

namespace fs = std::filesystem;

// A copy of the command with a file that is no library where it looks first.
std::string command_beside_broken_library() {
    const fs::path dir = make_temp_directory();
    fs::copy_file(DAMPMATCH_COMMAND, dir / "dampmatch");
    std::ofstream(dir / fs::path(DAMPMATCH_LIBRARY_PATH).filename()) << "not a shared library\n";
    return (dir / "dampmatch").string();
}

TEST(LibraryChoice, LibraryBesideTheExecutableComesBeforeTheBuildTree) {
    const std::string command = command_beside_broken_library();
    const CommandResult result = run_program(command, {"drive", "--strains", fixture("history_strains.txt")});
    EXPECT_EQ(result.status, 2);
    const std::string beside = (fs::path(command).parent_path() / fs::path(DAMPMATCH_LIBRARY_PATH).filename()).string();
    EXPECT_NE(result.err.find("cannot load model library " + beside), std::string::npos) << result.err;
}

TEST(LibraryChoice, LibraryOptionOverridesTheDefault) {
    const std::string command = command_beside_broken_library();
    const CommandResult chosen = run_program(
        command, {"drive", "--library", DAMPMATCH_LIBRARY_PATH, "--strains", fixture("history_strains.txt")});
    ASSERT_EQ(chosen.status, 0) << chosen.err;
    EXPECT_EQ(chosen.out, run_dampmatch({"drive", "--strains", fixture("history_strains.txt")}).out);
}

TEST(LibraryChoice, BareFileNameInTheCurrentDirectoryLoadsThatFile) {
    // The loader alone would look for a name without a slash on the library
    // path and never in the current directory.
    const fs::path dir = make_temp_directory();
    const std::string name = fs::path(DAMPMATCH_LIBRARY_PATH).filename().string();
    fs::copy_file(DAMPMATCH_LIBRARY_PATH, dir / name);
    const CommandResult result =
        run_dampmatch({"drive", "--library", name, "--strains", fixture("history_strains.txt")}, dir.string());
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, run_dampmatch({"drive", "--strains", fixture("history_strains.txt")}).out);
}

}  // namespace
