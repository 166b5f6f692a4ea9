#include "analysis/comparison_run_names.hpp"

#include <algorithm>
#include <filesystem>

#include "profile/library_names.hpp"
#include "reading/input_error.hpp"

namespace dampmatch_site {

std::string comparison_run_name(const std::string& library, std::size_t index) {
    if (is_library_name(library)) return library;
    std::string name = std::filesystem::u8path(library).filename().u8string();
    name = name.substr(0, name.find('.'));
    for (char& c : name) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!kept) c = '_';
    }
    return name.empty() ? "library" + std::to_string(index + 1) : name;
}

std::vector<std::string> comparison_run_names(const std::vector<std::string>& libraries, const std::string& key) {
    if (libraries.size() < 2) {
        throw InputError(key + " " + (libraries.empty() ? std::string() : libraries.front() + ": ") +
                         "give two libraries or more, e.g. default,mkz,gqh");
    }
    std::vector<std::string> names;
    for (std::size_t i = 0; i < libraries.size(); ++i) {
        const std::string name = comparison_run_name(libraries[i], i);
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            throw InputError(key + ": " + libraries[i] + " is the second library called " + name +
                             " (each run's folder is named after its library)");
        }
        names.push_back(name);
    }
    return names;
}

}  // namespace dampmatch_site
