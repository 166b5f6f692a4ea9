#pragma once
// A layer of the built library, driven through the host layer, for tests that
// watch the program's heap through the replaced operator new.
#include <cstddef>
#include <vector>

#include "dampmatch/model_host.hpp"

namespace allocation_tests {

const dampmatch::ModelLibrary& library();

struct Layer {
    dampmatch::HostLayer layer;
    Layer();
    ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    double trial(double strain) const { return dampmatch::trial(library(), layer, strain).stress; }
    void accept() const { dampmatch::accept(library(), layer); }
    void discard() const { dampmatch::discard(library(), layer); }
    double step(double strain) const {
        const double stress = trial(strain);
        accept();
        return stress;
    }
};

// Loading to 1 % and then `depth` steps of a slowly decaying oscillation:
// every step reverses inside the largest strain so far, so each opens one
// inner loop and none closes. The last strain has magnitude above 0.2 %.
std::vector<double> opening_loops(std::size_t depth);

}  // namespace allocation_tests
