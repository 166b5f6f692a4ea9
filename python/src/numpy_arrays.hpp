#pragma once
// Results handed to Python as numpy arrays that own a copy of the values.
#include <pybind11/numpy.h>

#include <vector>

namespace dampmatch_python {

inline pybind11::array_t<double> to_array(const std::vector<double>& values) {
    return pybind11::array_t<double>(static_cast<pybind11::ssize_t>(values.size()), values.data());
}

}  // namespace dampmatch_python
