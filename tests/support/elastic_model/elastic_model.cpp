// The cheapest model library there is: linear elastic, stress = gmax x
// strain, with the five entry points and the records of any model. Hosts are
// measured against it (their own work, with the model's cost taken out) and
// watched for heap use of their own.
#include <cstring>
#include <new>

#include "dampmatch/host_records.h"

struct LayerModel {
    double gmax;
};

struct LayerState {
    LayerStateHeader header;
};

#ifdef ELASTIC_MODEL_SPLITTING
// For tests of a host's split steps: the first layer made after
// elastic_model_split_every_step(1) answers the first trial after every second
// accept (and the very first trial) with a stress 0.1 % of gmax too high, so that a host
// allowing no more iterations than an elastic beam needs splits every step
// once and takes both halves whole. One host thread only.
struct Splitting {
    bool on = false;
    const LayerModel* layer = nullptr;
    const LayerState* states[2] = {nullptr, nullptr};
    long accepts = 0;
    bool after_accept = true;
} splitting;
#endif

extern "C" {

#ifdef ELASTIC_MODEL_SPLITTING
__attribute__((visibility("default"))) void elastic_model_split_every_step(int on) { splitting = {on != 0}; }
#endif

__attribute__((visibility("default"))) const char* query_input(void) {
    return "[g1][g2][g3][g4][g5][g6][g7][g8][g9][g10][g11][g12][g13][g14][g15]"
           "[MR1][MR2][MR3][MR4][MR5][MR6][MR7][MR8][MR9][MR10][MR11][MR12][MR13][MR14][MR15]"
           "[D1][D2][D3][D4][D5][D6][D7][D8][D9][D10][D11][D12][D13][D14][D15]";
}

__attribute__((visibility("default"))) void initialize_layer(const HostSoilLayer* layer, const HostStringList*,
                                                             LayerModel** model_slot, LayerState** first_state_slot,
                                                             LayerState** second_state_slot) {
    *model_slot = new LayerModel{layer->gmax};
    *first_state_slot = new LayerState{};
    *second_state_slot = new LayerState{};
#ifdef ELASTIC_MODEL_SPLITTING
    if (splitting.on && splitting.layer == nullptr) {
        splitting.layer = *model_slot;
        splitting.states[0] = *first_state_slot;
        splitting.states[1] = *second_state_slot;
    }
#endif
}


__attribute__((visibility("default"))) int32_t UserDefinedModel(const LayerModel* model, const LayerState*,
                                                                LayerState* trial) {
    trial->header.stress = model->gmax * trial->header.strain;
#ifdef ELASTIC_MODEL_SPLITTING
    if (splitting.on && model == splitting.layer) {
        if (splitting.after_accept && splitting.accepts % 2 == 0) trial->header.stress += 1e-3 * model->gmax;
        splitting.after_accept = false;
    }
#endif
    trial->header.branch_changed = 0;
    return 0;
}

__attribute__((visibility("default"))) LayerState* iteration(LayerState* first, LayerState* second,
                                                             int32_t copy_first_onto_second) {
    LayerState* written = (copy_first_onto_second & 0xff) != 0 ? second : first;
#ifdef ELASTIC_MODEL_SPLITTING
    if (splitting.on && (first == splitting.states[0] || first == splitting.states[1])) {
        splitting.after_accept = written == second;
        if (written == second) ++splitting.accepts;
    }
#endif
    const LayerState* read = written == second ? first : second;
    std::memcpy(&written->header, &read->header, sizeof written->header);
    return written;
}

__attribute__((visibility("default"))) void clean(LayerModel* model, LayerState* first_state,
                                                  LayerState* second_state) {
    delete model;
    delete first_state;
    if (second_state != first_state) delete second_state;
}

}  // extern "C"
