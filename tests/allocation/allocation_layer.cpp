#include "allocation_layer.hpp"

namespace allocation_tests {

const dampmatch::ModelLibrary& library() {
    static const dampmatch::ModelLibrary loaded = dampmatch::load_model_library(DAMPMATCH_LIBRARY_PATH);
    return loaded;
}

Layer::Layer() : layer(dampmatch::create_layer(library(), 60000.0, dampmatch::example_curve_set())) {}

Layer::~Layer() { dampmatch::release_layer(library(), layer); }

std::vector<double> opening_loops(std::size_t depth) {
    std::vector<double> strains{0.01};
    const double shrink = 0.008 / static_cast<double>(depth + 1);
    double amplitude = 0.01;
    for (std::size_t k = 1; k <= depth; ++k) {
        amplitude = amplitude - shrink;
        strains.push_back(k % 2 == 1 ? -amplitude : amplitude);
    }
    return strains;
}

}  // namespace allocation_tests
