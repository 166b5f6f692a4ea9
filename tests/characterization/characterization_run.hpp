#pragma once
// Fixed curve sets driven along fixed strain paths through the built library,
// with every call's result and every header word written down as text. The
// strains are made with + - * / and integers only, never with a math library
// function, so every platform feeds the library the same bits.
#include <string>
#include <vector>

#include "dampmatch/model_host.hpp"

namespace characterization {

// One line per call: the calls of one curve set along one path follow a line
// "# <curve set> <path>".
std::vector<std::string> record_history(const dampmatch::ModelLibrary& library);

}  // namespace characterization
