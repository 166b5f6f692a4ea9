#include "library_choice.hpp"

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>

#include "reading/given_files.hpp"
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

// The installed one, found from the module's own place, else the build tree's.
std::string installed_or_built(const char* installed_relative, const char* built) {
    const std::filesystem::path installed =
        (std::filesystem::path(module_directory()) / installed_relative).lexically_normal();
    if (::access(installed.c_str(), F_OK) == 0) return installed.string();
    return built;
}

// The library given as bytes, loaded from a private file of its own in
// memory (no directory of this machine need take it, nor allow it to run),
// its path in messages the one it was given by. The file's descriptor stays
// open while the library is loaded: the loader knows a library by the name
// it was opened by, /proc/self/fd/N, and would take a later library given
// under the same number for this one, while this one is loaded.
dampmatch::ModelLibrary load_given_library(const std::string& path, const std::string& bytes) {
    const int descriptor = ::memfd_create("dampmatch-model-library", MFD_CLOEXEC);
    if (descriptor < 0) {
        throw dampmatch_site::InputError(dampmatch_site::located_message(
            path, 0, std::string("cannot hold the model library to load it: ") + std::strerror(errno)));
    }
    struct Closed {
        int fd;
        bool kept = false;
        ~Closed() {
            if (!kept) ::close(fd);
        }
    } closed{descriptor};
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t wrote = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            throw dampmatch_site::InputError(dampmatch_site::located_message(
                path, 0, std::string("cannot hold the model library to load it: ") + std::strerror(errno)));
        }
        written += static_cast<std::size_t>(wrote);
    }
    const std::string loaded = "/proc/self/fd/" + std::to_string(descriptor);
    dampmatch::ModelLibrary library;
    try {
        library = dampmatch::load_model_library(loaded);
    } catch (const std::exception& error) {
        std::string message = error.what();
        for (std::size_t at = message.find(loaded); at != std::string::npos; at = message.find(loaded, at + path.size())) {
            message.replace(at, loaded.size(), path);
        }
        throw dampmatch_site::InputError(message);
    }
    // Once the last copy lets the library go: the descriptor closed, unless
    // the library stays loaded (one the loader may not unload), whose name
    // must then stay its own.
    closed.kept = true;
    std::shared_ptr<void> handle = library.handle;
    library.handle = std::shared_ptr<void>(handle.get(), [handle, descriptor, loaded](void*) mutable {
        handle.reset();
        if (void* still = ::dlopen(loaded.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
            ::dlclose(still);
            return;
        }
        ::close(descriptor);
    });
    return library;
}

}  // namespace

std::string default_library_path() {
    return installed_or_built(DAMPMATCH_INSTALLED_LIBRARY, DAMPMATCH_LIBRARY_PATH);
}

std::optional<std::string> library_choice(const std::optional<std::string>& library,
                                          const dampmatch_site::Profile& profile) {
    if (library) return library;
    if (!profile.library.empty()) return profile.library;
    return std::nullopt;
}

std::string chosen_library_path(const std::optional<std::string>& library) {
    if (!library || *library == "default") return default_library_path();
    if (*library == "mkz") return installed_or_built(DAMPMATCH_INSTALLED_MKZ_LIBRARY, DAMPMATCH_MKZ_LIBRARY_PATH);
    if (*library == "gqh") return installed_or_built(DAMPMATCH_INSTALLED_GQH_LIBRARY, DAMPMATCH_GQH_LIBRARY_PATH);
    return *library;
}

dampmatch::ModelLibrary open_model_library(const std::optional<std::string>& library) {
    const std::string path = chosen_library_path(library);
    dampmatch::ModelLibrary loaded;
    const dampmatch_site::GivenFile given = dampmatch_site::given_file(path);
    if (given.instead_of_disk && !given.bytes) {
        throw dampmatch_site::InputError("cannot load model library " + path + ": it could not be read");
    }
    if (given.instead_of_disk) {
        loaded = load_given_library(path, *given.bytes);
    } else {
        try {
            loaded = dampmatch::load_model_library(path);
        } catch (const std::exception& error) {
            throw dampmatch_site::InputError(error.what());
        }
    }
    if (!loaded.user_defined_model) {
        throw dampmatch_site::InputError(dampmatch_site::located_message(path, 0, "has no UserDefinedModel"));
    }
    return loaded;
}

}  // namespace dampmatch_python
