#pragma once
// A result set's files as save() would put them on the disk, path inside the
// set to bytes, checked as save() checks them: for a batch's worker to send
// back without writing them first.
#include <pybind11/pybind11.h>

#include "result_sets/result_set.hpp"

namespace dampmatch_python {

// A non-finite value is a RuntimeError, as in save().
pybind11::dict set_files(const dampmatch_site::ResultSet& set);

}  // namespace dampmatch_python
