#pragma once
// What each run of a comparison of model libraries is called: the name of
// its folder in the result set and of its columns in the comparison's files.
#include <string>
#include <vector>

namespace dampmatch_site {

// A library's run: its name (default, mkz, gqh), or its file's name up to
// the first dot in letters, digits, '-' and '_' ("library2" for none).
std::string comparison_run_name(const std::string& library, std::size_t index);

// Every library's run name, in order. Throws InputError, naming `key`, for
// fewer than two libraries or two whose runs would share a name.
std::vector<std::string> comparison_run_names(const std::vector<std::string>& libraries, const std::string& key);

}  // namespace dampmatch_site
