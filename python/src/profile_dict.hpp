#pragma once
// A profile given as a dict with the structure of a profile file.
#include <pybind11/pybind11.h>

#include <string>

namespace dampmatch_python {

// The dict as TOML text, for the profile reader to read and check as it reads
// a file. Throws InputError naming the key of a value TOML cannot hold.
std::string profile_toml_text(const pybind11::dict& profile);

}  // namespace dampmatch_python
