#pragma once
// What an interrupted run left where it would have written: a set or file is
// put in place as a run's last step, after which no stop is taken, so what is
// there after a stop is what was there before.
#include <string>

namespace dampmatch_site {

// "the previous results in DIR are kept", "the previous FILE is kept",
// "nothing is written to PATH", or, without a path, "nothing is written";
// the path as terminal_text shows it.
std::string interruption_note(const std::string& path);

}  // namespace dampmatch_site
