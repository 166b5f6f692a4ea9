// Writes the characterization history of a model library to a file:
//   characterization_record <library> <output file>
// Run once on the reference build; the test compares later builds with it.
#include <cstdio>
#include <exception>
#include <string>

#include "characterization_run.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <model library> <output file>\n", argv[0]);
        return 2;
    }
    try {
        const dampmatch::ModelLibrary library = dampmatch::load_model_library(argv[1]);
        std::FILE* out = std::fopen(argv[2], "w");
        if (out == nullptr) {
            std::fprintf(stderr, "cannot write %s\n", argv[2]);
            return 1;
        }
        for (const std::string& line : characterization::record_history(library)) {
            std::fprintf(out, "%s\n", line.c_str());
        }
        return std::fclose(out) == 0 ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
