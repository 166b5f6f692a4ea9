// Prints every trial stress of the comparison strain paths with its exact
// bits. Run against two builds of the library (say the native one and the
// Windows DLL under wine) and compare the outputs.
//   dampmatch_stress_dump [library [output file]]
#include <cstdio>
#include <exception>
#include <string>

#include "stress_records.hpp"

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : DAMPMATCH_LIBRARY_PATH;
    std::FILE* out = stdout;
    try {
        const dampmatch::ModelLibrary library = dampmatch::load_model_library(path);
        if (!library.user_defined_model) {
            std::fprintf(stderr, "%s has no UserDefinedModel\n", path.c_str());
            return 2;
        }
        const auto records =
            dampmatch::run_strain_paths(library, 60000.0, dampmatch::comparison_strain_paths());
        if (argc > 2) {
            out = std::fopen(argv[2], "w");
            if (out == nullptr) {
                std::fprintf(stderr, "cannot write %s\n", argv[2]);
                return 1;
            }
        }
        dampmatch::write_stress_records(out, records);
        if (out != stdout) std::fclose(out);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
