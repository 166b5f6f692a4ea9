// A model library for the tests: it exports the five entry points, forwards
// every call to the built library, and records per layer what the host did,
// so that a test can check the protocol a host keeps. On request one call of
// UserDefinedModel returns NaN, or every call first sleeps (an analysis that
// hangs, for the batch's time limit).
#include <dlfcn.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "counting_model.h"
#include "dampmatch/host_records.h"

namespace {

struct Forward {
    QueryInputFn query_input;
    InitializeLayerFn initialize_layer;
    UserDefinedModelFn user_defined_model;
    IterationFn iteration;
    CleanFn clean;
};

template <class Fn>
Fn symbol(void* handle, const char* name) {
    void* found = dlsym(handle, name);
    if (!found) {
        std::fprintf(stderr, "counting model: %s has no %s\n", DAMPMATCH_LIBRARY_PATH, name);
        std::abort();
    }
    return reinterpret_cast<Fn>(found);
}

const Forward& forward() {
    static const Forward loaded = [] {
        void* handle = dlopen(DAMPMATCH_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            std::fprintf(stderr, "counting model: cannot load %s\n", DAMPMATCH_LIBRARY_PATH);
            std::abort();
        }
        return Forward{symbol<QueryInputFn>(handle, "query_input"),
                       symbol<InitializeLayerFn>(handle, "initialize_layer"),
                       symbol<UserDefinedModelFn>(handle, "UserDefinedModel"), symbol<IterationFn>(handle, "iteration"),
                       symbol<CleanFn>(handle, "clean")};
    }();
    return loaded;
}

struct Layer {
    const LayerModel* model;
    const LayerState* first;
    const LayerState* second;
    CountingLayer counts;
};

std::vector<Layer> layers;
long calls_after_clean = 0;
long model_calls = 0;
// A program that cannot call counting_reset (the dampmatch command) sets it
// through the environment.
long nan_at_call = std::getenv("COUNTING_MODEL_NAN_AT") ? std::atol(std::getenv("COUNTING_MODEL_NAN_AT")) : 0;
const double sleep_s = std::getenv("COUNTING_MODEL_SLEEP_S") ? std::atof(std::getenv("COUNTING_MODEL_SLEEP_S")) : 0;

Layer* layer_of_model(const LayerModel* model) {
    for (Layer& layer : layers) {
        if (layer.model == model) return &layer;
    }
    return nullptr;
}

Layer* layer_of_state(const LayerState* state) {
    for (Layer& layer : layers) {
        if (layer.first == state || layer.second == state) return &layer;
    }
    return nullptr;
}

void note_use(const Layer* layer) {
    if (layer && layer->counts.cleaned) ++calls_after_clean;
}

}  // namespace

extern "C" {

const char* query_input(void) { return forward().query_input(); }

void initialize_layer(const HostSoilLayer* layer, const HostStringList* inputs, LayerModel** model_slot,
                      LayerState** first_state_slot, LayerState** second_state_slot) {
    forward().initialize_layer(layer, inputs, model_slot, first_state_slot, second_state_slot);
    layers.push_back({*model_slot, *first_state_slot, *second_state_slot, {}});
}

int32_t UserDefinedModel(const LayerModel* model, const LayerState* accepted, LayerState* trial) {
    if (sleep_s > 0) std::this_thread::sleep_for(std::chrono::duration<double>(sleep_s));
    Layer* layer = layer_of_model(model);
    note_use(layer);
    if (layer) ++layer->counts.trials;
    const int32_t changed = forward().user_defined_model(model, accepted, trial);
    if (++model_calls == nan_at_call) reinterpret_cast<LayerStateHeader*>(trial)->stress = std::nan("");
    return changed;
}

LayerState* iteration(LayerState* first, LayerState* second, int32_t copy_first_onto_second) {
    Layer* layer = layer_of_state(first);
    note_use(layer);
    if (layer) ++((copy_first_onto_second & 0xff) != 0 ? layer->counts.accepts : layer->counts.discards);
    return forward().iteration(first, second, copy_first_onto_second);
}

void clean(LayerModel* model, LayerState* first_state, LayerState* second_state) {
    Layer* layer = layer_of_model(model);
    note_use(layer);
    if (layer) layer->counts.cleaned = 1;
    forward().clean(model, first_state, second_state);
}

void counting_reset(long nan_at) {
    layers.clear();
    calls_after_clean = 0;
    model_calls = 0;
    nan_at_call = nan_at;
}

long counting_layers(void) { return static_cast<long>(layers.size()); }

CountingLayer counting_layer(long index) { return layers[static_cast<std::size_t>(index)].counts; }

long counting_calls_after_clean(void) { return calls_after_clean; }

}  // extern "C"
