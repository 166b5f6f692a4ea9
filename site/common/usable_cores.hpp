#pragma once
// The processors this process may run on: under taskset, a cpuset or a
// container's limit, fewer than the machine has, and threads beyond them only
// take turns.
#include <cstddef>

namespace dampmatch_site {

std::size_t usable_cores();

}  // namespace dampmatch_site
