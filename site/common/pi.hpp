#pragma once
// π for the site library: M_PI is not standard C++, and MinGW's headers leave
// it out.

namespace dampmatch_site {

constexpr double pi = 3.141592653589793;

}  // namespace dampmatch_site
