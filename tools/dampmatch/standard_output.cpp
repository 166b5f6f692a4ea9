#include "standard_output.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace dampmatch_cli {

int finish_standard_output(int status) {
    // The reason is that of the last write that failed: this flush's when
    // there was still something to write, else the earlier one's, which
    // nothing since has had cause to replace.
    const int earlier = errno;
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int reason = errno != 0 ? errno : earlier;
    if (flushed && !std::ferror(stdout)) return status;
    std::fprintf(stderr, "dampmatch: cannot write to standard output: %s\n",
                 reason != 0 ? std::strerror(reason) : "a write failed");
    return 2;
}

}  // namespace dampmatch_cli
