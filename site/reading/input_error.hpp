#pragma once
// A file or option the command cannot work with: one line naming the file,
// the line and the value; the command stops with exit status 2.
#include <stdexcept>
#include <string>

namespace dampmatch_site {

struct InputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "FILE:LINE: 'TEXT' WHAT", or "FILE: WHAT" when line is 0.
std::string located_message(const std::string& file, int line, const std::string& what);

}  // namespace dampmatch_site
