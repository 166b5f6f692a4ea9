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

extern "C" {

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
}

__attribute__((visibility("default"))) int32_t UserDefinedModel(const LayerModel* model, const LayerState*,
                                                                LayerState* trial) {
    trial->header.stress = model->gmax * trial->header.strain;
    trial->header.branch_changed = 0;
    return 0;
}

__attribute__((visibility("default"))) LayerState* iteration(LayerState* first, LayerState* second,
                                                             int32_t copy_first_onto_second) {
    LayerState* written = (copy_first_onto_second & 0xff) != 0 ? second : first;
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
