#pragma once
// One model layer per sublayer, with the sublayer's own curves, created through the model library's entry
// points and released with it, whatever way the analysis ends.
#include <vector>

#include "dampmatch/model_host.hpp"
#include "profile/profile.hpp"

namespace dampmatch_site {

struct ModelLayers {
    const dampmatch::ModelLibrary& library;
    std::vector<dampmatch::HostLayer> layers;

    // Throws std::runtime_error when the library gives a layer no records.
    ModelLayers(const dampmatch::ModelLibrary& library, const std::vector<Sublayer>& sublayers);
    ~ModelLayers();
    ModelLayers(const ModelLayers&) = delete;
    ModelLayers& operator=(const ModelLayers&) = delete;

    void accept_all() const;
    void discard_all() const;
};

}  // namespace dampmatch_site
