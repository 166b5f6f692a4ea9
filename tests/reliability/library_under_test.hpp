#pragma once
// The built model library, loaded once per test program through the host layer.
#include "dampmatch/model_host.hpp"

inline const dampmatch::ModelLibrary& library_under_test() {
    static const dampmatch::ModelLibrary library = dampmatch::load_model_library(DAMPMATCH_LIBRARY_PATH);
    return library;
}
