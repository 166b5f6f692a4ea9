#include "version_flag.hpp"

#include <exception>
#include <filesystem>
#include <system_error>

#include "dampmatch/model_host.hpp"
#include "library_location.hpp"

namespace dampmatch_cli {

std::string version_text() {
    std::string text = "dampmatch " DAMPMATCH_VERSION "\n";
    const std::string path = default_library_path();
    try {
        const dampmatch::ModelLibrary library = dampmatch::load_model_library(path);
        text += "model library: " + path;
        // libdampmatch.so.0 names the interface; the file it links to, the release.
        std::error_code failed;
        const std::filesystem::path file = std::filesystem::canonical(std::filesystem::u8path(path), failed);
        if (!failed && file.filename() != std::filesystem::u8path(path).filename()) {
            text += " (" + file.filename().u8string() + ")";
        }
        if (!library.user_defined_model) text += ", which has no UserDefinedModel";
    } catch (const std::exception& error) {
        text += "model library: none loaded (" + std::string(error.what()) + ")";
    }
    return text;
}

void add_version_flag(CLI::App& app) {
    app.set_version_flag("--version", version_text, "Print the version and the model library loaded by default");
}

}  // namespace dampmatch_cli
