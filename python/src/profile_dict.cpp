#include "profile_dict.hpp"

#include <toml++/toml.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <variant>

#include "reading/input_error.hpp"

namespace py = pybind11;

namespace dampmatch_python {
namespace {

using TomlValue = std::variant<bool, std::int64_t, double, std::string, toml::table, toml::array>;

TomlValue value_of(const py::handle& value, const std::string& path);

toml::table table_of(const py::dict& dict, const std::string& path) {
    toml::table table;
    for (const auto& [key, value] : dict) {
        if (!py::isinstance<py::str>(key)) {
            throw dampmatch_site::InputError("profile dict: " + (path.empty() ? "" : path + ": ") + "key " +
                                             py::repr(key).cast<std::string>() + " is not a text");
        }
        const std::string name = key.cast<std::string>();
        std::visit([&table, &name](auto&& made) { table.insert_or_assign(name, std::move(made)); },
                   value_of(value, path.empty() ? name : path + "." + name));
    }
    return table;
}

// A dict, a list, or a scalar: bool before int, since bool is an int in
// Python; numpy arrays and scalars as the Python values they hold.
TomlValue value_of(const py::handle& value, const std::string& path) {
    if (py::isinstance<py::bool_>(value)) return value.cast<bool>();
    if (py::isinstance<py::dict>(value)) return table_of(value.cast<py::dict>(), path);
    if (py::isinstance<py::str>(value)) return value.cast<std::string>();
    if (py::isinstance<py::int_>(value)) return static_cast<std::int64_t>(value.cast<long long>());
    if (py::isinstance<py::float_>(value)) return value.cast<double>();
    if (py::hasattr(value, "__fspath__")) {
        return py::str(py::module_::import("os").attr("fspath")(value)).cast<std::string>();
    }
    if (py::hasattr(value, "tolist") && !py::isinstance<py::list>(value)) return value_of(value.attr("tolist")(), path);
    if (py::isinstance<py::list>(value) || py::isinstance<py::tuple>(value)) {
        toml::array array;
        std::size_t i = 0;
        for (const py::handle item : value) {
            std::visit([&array](auto&& made) { array.push_back(std::move(made)); },
                       value_of(item, path + "[" + std::to_string(++i) + "]"));
        }
        return array;
    }
    throw dampmatch_site::InputError("profile dict: " + path + ": a " +
                                     py::str(value.get_type().attr("__name__")).cast<std::string>() +
                                     " is not a profile value");
}

}  // namespace

std::string profile_toml_text(const py::dict& profile) {
    std::ostringstream text;
    text << toml::toml_formatter(table_of(profile, ""));
    return text.str();
}

}  // namespace dampmatch_python
