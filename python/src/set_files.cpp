#include "set_files.hpp"

#include <string>
#include <string_view>

#include "result_sets/finite_values.hpp"

namespace py = pybind11;

namespace dampmatch_python {

py::dict set_files(const dampmatch_site::ResultSet& set) {
    py::dict files;
    for (const dampmatch_site::ResultFile& file : set.files) {
        std::string text = dampmatch_site::file_text(file);
        if (file.table.append_row) {
            dampmatch_site::check_finite_rows(file, file.table.header,
                                              std::string_view(text).substr(file.table.header.size()), 0);
        } else {
            dampmatch_site::check_finite_values(file);
        }
        files[py::str(file.path)] = py::bytes(text);
    }
    return files;
}

}  // namespace dampmatch_python
