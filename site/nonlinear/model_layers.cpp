#include "nonlinear/model_layers.hpp"

#include <stdexcept>
#include <string>

namespace dampmatch_site {

ModelLayers::ModelLayers(const dampmatch::ModelLibrary& library, const std::vector<Sublayer>& sublayers)
    : library(library) {
    if (!library.user_defined_model) throw std::invalid_argument("the model library has no UserDefinedModel");
    layers.reserve(sublayers.size());
    try {
        for (const Sublayer& sublayer : sublayers) {
            layers.push_back(dampmatch::create_layer(library, sublayer.gmax_kpa, sublayer.curve_values));
            const dampmatch::HostLayer& made = layers.back();
            if (!made.model || !made.accepted || !made.trial) {
                throw std::runtime_error("the model library gave layer " + std::to_string(sublayer.layer_index + 1) +
                                         " no records");
            }
        }
    } catch (...) {
        for (dampmatch::HostLayer& layer : layers) dampmatch::release_layer(library, layer);
        throw;
    }
}

ModelLayers::~ModelLayers() {
    for (dampmatch::HostLayer& layer : layers) dampmatch::release_layer(library, layer);
}

void ModelLayers::accept_all() const {
    for (const dampmatch::HostLayer& layer : layers) dampmatch::accept(library, layer);
}

void ModelLayers::discard_all() const {
    for (const dampmatch::HostLayer& layer : layers) dampmatch::discard(library, layer);
}

}  // namespace dampmatch_site
