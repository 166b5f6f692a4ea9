#include "library_choice.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <exception>
#include <filesystem>

#include "reading/input_error.hpp"

namespace dampmatch_python {
namespace {

// The directory of the shared object this function was loaded from.
std::string module_directory() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&module_directory), &info) == 0 || !info.dli_fname) return {};
    const std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

std::string default_library_path() {
    const std::filesystem::path installed =
        (std::filesystem::path(module_directory()) / DAMPMATCH_INSTALLED_LIBRARY).lexically_normal();
    if (::access(installed.c_str(), F_OK) == 0) return installed.string();
    return DAMPMATCH_LIBRARY_PATH;
}

std::string chosen_library_path(const std::optional<std::string>& library) {
    return library ? *library : default_library_path();
}

dampmatch::ModelLibrary open_model_library(const std::optional<std::string>& library) {
    const std::string path = chosen_library_path(library);
    dampmatch::ModelLibrary loaded;
    try {
        loaded = dampmatch::load_model_library(path);
    } catch (const std::exception& error) {
        throw dampmatch_site::InputError(error.what());
    }
    if (!loaded.user_defined_model) {
        throw dampmatch_site::InputError(dampmatch_site::located_message(path, 0, "has no UserDefinedModel"));
    }
    return loaded;
}

}  // namespace dampmatch_python
