/* The five entry points, declared for hosts that link the model library
 * (the CMake target dampmatch::model, or -ldampmatch) instead of loading it
 * by path at run time. What each one does, and in which order a host calls
 * them, is described in host_records.h. */
#ifndef DAMPMATCH_ENTRY_POINTS_H
#define DAMPMATCH_ENTRY_POINTS_H

#include "dampmatch/host_records.h"

#ifdef __cplusplus
extern "C" {
#endif

const char* query_input(void);
void initialize_layer(const HostSoilLayer* layer, const HostStringList* inputs, LayerModel** model_slot,
                      LayerState** first_state_slot, LayerState** second_state_slot);
int32_t UserDefinedModel(const LayerModel* model, const LayerState* accepted, LayerState* trial);
LayerState* iteration(LayerState* first, LayerState* second, int32_t copy_first_onto_second);
void clean(LayerModel* model, LayerState* first_state, LayerState* second_state);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif
