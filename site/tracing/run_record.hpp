#pragma once
// What a result can be traced back to: the program that made it, the options
// it was given (resolved: full paths, the defaults it took), and every file it
// read with the SHA-256 of its bytes.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "profile/profile.hpp"

namespace dampmatch_site {

struct InputFile {
    std::string role;    // "profile", "motion", "curves of layer 2 (clay)", "model library"
    std::string path;    // absolute
    std::string sha256;  // lower-case hex
};

using OptionValue = std::variant<std::string, double, bool, std::uint64_t>;

struct RunRecord {
    std::string program_version;
    std::vector<std::pair<std::string, OptionValue>> options;  // in the order given
    std::vector<InputFile> files;
};

// This build's version, "0.1.0".
std::string program_version();

// The absolute, lexically normal form of a path.
std::string full_path(const std::string& path);

// `path` with the SHA-256 of its bytes now; throws InputError naming it when
// it cannot be read.
InputFile input_file(const std::string& role, const std::string& path);

// The profile's file (with the digest of the bytes it was read from) and its
// curve files; nothing for the built-in example.
std::vector<InputFile> profile_files(const Profile& profile);

}  // namespace dampmatch_site
