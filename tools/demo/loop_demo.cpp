// Drives the example layer through strain cycles of growing amplitude, as a
// host would, and prints strain and stress as CSV.
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

#include "dampmatch/model_host.hpp"

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : DAMPMATCH_LIBRARY_PATH;
    try {
        const dampmatch::ModelLibrary library = dampmatch::load_model_library(path);
        if (!library.user_defined_model) {
            std::fprintf(stderr, "%s has no UserDefinedModel\n", path.c_str());
            return 2;
        }
        const double gmax = 60000.0;
        dampmatch::HostLayer layer = dampmatch::create_layer(library, gmax, dampmatch::example_curve_set());
        std::printf("strain,stress\n");
        const double amplitudes[] = {0.0005, 0.001, 0.002, 0.005};
        const int steps_per_quarter = 25;
        const double pi = 3.141592653589793;
        for (double amplitude : amplitudes) {
            for (int step = 0; step <= 4 * steps_per_quarter; ++step) {
                const double strain = amplitude * std::sin(pi * 0.5 * step / steps_per_quarter);
                const dampmatch::TrialResult result = dampmatch::trial(library, layer, strain);
                dampmatch::accept(library, layer);
                std::printf("%.9g,%.9g\n", strain, result.stress);
            }
        }
        dampmatch::release_layer(library, layer);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
