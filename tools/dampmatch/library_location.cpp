#include "library_location.hpp"

#include <unistd.h>

#include <climits>

namespace dampmatch_cli {
namespace {

std::string executable_directory() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    const std::string exe(path, static_cast<std::size_t>(n));
    const std::size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

}  // namespace

std::vector<std::string> default_library_candidates() {
    std::vector<std::string> candidates;
    const std::string dir = executable_directory();
    if (!dir.empty()) {
        candidates.push_back(dir + "/" DAMPMATCH_LIBRARY_FILE_NAME);
        candidates.push_back(dir + "/../" DAMPMATCH_INSTALLED_LIBRARY_DIR "/" DAMPMATCH_LIBRARY_FILE_NAME);
    }
    candidates.push_back(DAMPMATCH_LIBRARY_PATH);
    return candidates;
}

std::string default_library_path() {
    const std::vector<std::string> candidates = default_library_candidates();
    for (const std::string& candidate : candidates) {
        if (::access(candidate.c_str(), F_OK) == 0) return candidate;
    }
    return candidates.back();
}

}  // namespace dampmatch_cli
