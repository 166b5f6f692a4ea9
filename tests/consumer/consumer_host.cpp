// A host that links the model library and also loads it by path through the
// host layer, then drives the layer of the worked example: first loading to a
// strain of 0.001, then unloading to 0.0005.
#include <dampmatch/entry_points.h>
#include <dampmatch/host_records.h>
#include <dampmatch/model_host.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <type_traits>

static_assert(std::is_same_v<decltype(&query_input), QueryInputFn>);
static_assert(std::is_same_v<decltype(&initialize_layer), InitializeLayerFn>);
static_assert(std::is_same_v<decltype(&UserDefinedModel), UserDefinedModelFn>);
static_assert(std::is_same_v<decltype(&iteration), IterationFn>);
static_assert(std::is_same_v<decltype(&clean), CleanFn>);

namespace {

bool near(const char* what, double value, double expected, double relative) {
    const bool ok = std::fabs(value - expected) <= relative * std::fabs(expected);
    std::printf("%s: %.10g (expected %.10g) %s\n", what, value, expected, ok ? "ok" : "WRONG");
    return ok;
}

}  // namespace

int main() {
    try {
        // Linked and loaded are one library: the same constant names.
        const dampmatch::ModelLibrary library = dampmatch::load_model_library(MODEL_LIBRARY);
        const char* names = library.query_input();
        if (names != query_input() || std::strncmp(names, "[g1][g2]", 8) != 0 || std::strlen(names) != 213) {
            std::printf("%s: not the linked library's input names\n", MODEL_LIBRARY);
            return 1;
        }

        const double gmax = 60000;
        dampmatch::HostLayer layer = dampmatch::create_layer(library, gmax, dampmatch::example_curve_set());
        // On the backbone at a table strain: strain x G/Gmax x gmax.
        const double loaded = dampmatch::trial(library, layer, 0.001).stress;
        dampmatch::accept(library, layer);
        // On the unloading branch whose loop has the table's 6.1 % damping,
        // to ten digits (the last ones depend on the math library).
        const double unloaded = dampmatch::trial(library, layer, 0.0005).stress;
        dampmatch::release_layer(library, layer);

        const bool ok = near("stress at 0.001 on first loading", loaded, 0.001 * 0.6 * gmax, 1e-14) &
                        near("stress at 0.0005 after the reversal", unloaded, 13.98919790, 5e-10);
        return ok ? 0 : 1;
    } catch (const std::exception& error) {
        std::printf("%s\n", error.what());
        return 1;
    }
}
