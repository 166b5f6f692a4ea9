#pragma once
// A small C++ host for dampmatch-compatible model libraries: load one by path,
// resolve the five entry points by name, build input lists in the host's
// string layout, and drive layers through create / trial / accept / discard.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dampmatch/host_records.h"

namespace dampmatch {

// A loaded model library; unloaded when the last copy goes.
struct ModelLibrary {
    std::shared_ptr<void> handle;
    QueryInputFn query_input = nullptr;
    InitializeLayerFn initialize_layer = nullptr;
    UserDefinedModelFn user_defined_model = nullptr;  // null when the library has none
    IterationFn iteration = nullptr;
    CleanFn clean = nullptr;
};

// Throws std::runtime_error naming the path when the library cannot be loaded
// or one of query_input, initialize_layer, iteration, clean is missing. The
// path is UTF-8, on Windows too.
ModelLibrary load_model_library(const std::string& path);

// Input strings laid out as the host's 32-byte elements: up to 15 characters
// inline, longer ones behind an address. The list record points into
// `elements`, so the value must not be copied once built.
struct HostInputList {
    std::vector<HostString> elements;
    std::vector<std::unique_ptr<char[]>> long_texts;
    HostStringList record{};
    HostInputList() = default;
    HostInputList(const HostInputList&) = delete;
    HostInputList& operator=(const HostInputList&) = delete;
};

std::unique_ptr<HostInputList> make_input_list(const std::vector<std::string>& texts);

// Shortest text that reads back as exactly the same double.
std::string format_input_value(double value);
std::vector<std::string> format_input_values(const std::vector<double>& values);

// One layer's three records, released by release_layer.
struct HostLayer {
    LayerModel* model = nullptr;
    LayerState* accepted = nullptr;
    LayerState* trial = nullptr;
};

HostLayer create_layer(const ModelLibrary& library, const HostSoilLayer& layer,
                       const std::vector<std::string>& texts);
HostLayer create_layer(const ModelLibrary& library, double gmax, const std::vector<double>& values);
void release_layer(const ModelLibrary& library, HostLayer& layer);

inline LayerStateHeader& header_of(LayerState* state) {
    return *reinterpret_cast<LayerStateHeader*>(state);
}

struct TrialResult {
    double stress;
    std::int32_t branch_changed;
};

// Writes the strain into the trial record and runs the update against the
// accepted record. Inline: a site analysis calls it for every sublayer at
// every iteration.
inline TrialResult trial(const ModelLibrary& library, const HostLayer& layer, double strain) {
    header_of(layer.trial).strain = strain;
    const std::int32_t changed = library.user_defined_model(layer.model, layer.accepted, layer.trial);
    return {header_of(layer.trial).stress, changed};
}

inline void accept(const ModelLibrary& library, const HostLayer& layer) {
    library.iteration(layer.trial, layer.accepted, 1);
}

inline void discard(const ModelLibrary& library, const HostLayer& layer) {
    library.iteration(layer.trial, layer.accepted, 0);
}

// The curve set of the worked example: 15 strains (percent), 15 G/Gmax,
// 15 damping ratios (percent), in input order.
const std::vector<double>& example_curve_set();

}  // namespace dampmatch
