#pragma once
// A fixed set of strain paths for comparing builds of the model library on
// different platforms. They are made with + - * / and integers only, never
// with a math library function, so every platform gets the same strains to
// the last bit and any difference in the stresses comes from the library.
#include <string>
#include <vector>

namespace dampmatch {

// One host step: each trial strain is tried in turn against the accepted
// state; all but the last are discarded, the last is accepted.
struct StrainStep {
    std::vector<double> trials;
};

struct StrainPath {
    std::string name;
    std::vector<StrainStep> steps;
};

std::vector<StrainPath> comparison_strain_paths();

}  // namespace dampmatch
