#pragma once
// The readers that take a file name are fuzzed through a real file: one per
// process, in the directory the fuzzer runs in, rewritten for every input.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "reading/input_error.hpp"

namespace fuzz_file {

// `name` plus the process id, so that parallel fuzzing jobs do not share it.
inline const std::string& path(const char* name) {
    static const std::string made = std::string(name) + "." + std::to_string(::getpid());
    return made;
}

inline const std::string& write(const char* name, const std::uint8_t* data, std::size_t size) {
    const std::string& file = path(name);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
    return file;
}

// Every message is one line of printable text that names the file.
inline void require_message(const std::string& message, const std::string& file) {
    for (unsigned char c : message) {
        if (c < 0x20 || c == 0x7F) std::abort();
    }
    if (message.find(file) == std::string::npos) std::abort();
}

}  // namespace fuzz_file
