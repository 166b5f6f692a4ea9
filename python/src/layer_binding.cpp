// dampmatch.Layer: one layer of the model, driven through the entry points by
// the host layer exactly as the command's `drive` drives it.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/number_text.hpp"
#include "bindings.hpp"
#include "curve_set_value.hpp"
#include "dampmatch/model_host.hpp"
#include "library_choice.hpp"
#include "reading/input_error.hpp"

namespace py = pybind11;

namespace dampmatch_python {
namespace {

class Layer {
public:
    Layer(const CurveSet& curves, double gmax, const std::optional<std::string>& library, bool force)
        : values_(readable_values(curves)), library_path_(chosen_library_path(library)) {
        require_runnable(curves, force);
        require_positive_gmax(gmax);
        library_ = open_model_library(library_path_);
        layer_ = dampmatch::create_layer(library_, gmax, values_);
        gmax_ = gmax;
    }
    ~Layer() { close(); }
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    double trial(double strain) {
        if (!std::isfinite(strain)) {
            throw dampmatch_site::InputError("strain: " + dampmatch_site::number_text(strain) +
                                             " is not a finite strain");
        }
        std::lock_guard<std::mutex> lock(busy_);
        require_open();
        return dampmatch::trial(library_, layer_, strain).stress;
    }
    void accept() {
        std::lock_guard<std::mutex> lock(busy_);
        require_open();
        dampmatch::accept(library_, layer_);
    }
    void discard() {
        std::lock_guard<std::mutex> lock(busy_);
        require_open();
        dampmatch::discard(library_, layer_);
    }

    // One trial and one accept per strain, without the interpreter in between.
    py::array_t<double> run(const py::array_t<double, py::array::c_style | py::array::forcecast>& strains) {
        if (strains.ndim() != 1) {
            throw dampmatch_site::InputError("strains: an array of " + std::to_string(strains.ndim()) +
                                             " dimensions, expected one");
        }
        const py::ssize_t n = strains.shape(0);
        const double* in = strains.data();
        // The model keeps the previous stress for a nan strain: a result that
        // looks like one.
        for (py::ssize_t k = 0; k < n; ++k) {
            if (!std::isfinite(in[k])) {
                throw dampmatch_site::InputError("strains[" + std::to_string(k) + "]: " +
                                                 dampmatch_site::number_text(in[k]) + " is not a finite strain");
            }
        }
        py::array_t<double> stresses(n);
        double* out = stresses.mutable_data();
        {
            py::gil_scoped_release released;
            std::lock_guard<std::mutex> lock(busy_);
            require_open();
            for (py::ssize_t k = 0; k < n; ++k) {
                out[k] = dampmatch::trial(library_, layer_, in[k]).stress;
                dampmatch::accept(library_, layer_);
            }
        }
        return stresses;
    }

    const LayerStateHeader& accepted() {
        require_open();
        return dampmatch::header_of(layer_.accepted);
    }

    void close() {
        std::lock_guard<std::mutex> lock(busy_);
        if (layer_.model) dampmatch::release_layer(library_, layer_);
        layer_ = {};
    }
    bool closed() const { return layer_.model == nullptr; }
    double gmax() const { return gmax_; }
    const std::string& library_path() const { return library_path_; }
    const std::vector<double>& values() const { return values_; }

private:
    void require_open() const {
        if (!layer_.model) throw dampmatch_site::InputError("the layer is closed");
    }

    std::vector<double> values_;
    std::string library_path_;
    double gmax_ = 1;
    dampmatch::ModelLibrary library_;
    dampmatch::HostLayer layer_;
    std::mutex busy_;
};

}  // namespace

void bind_layers(py::module_& module) {
    py::class_<Layer>(module, "Layer",
                      "One soil layer of the model library, driven through its entry points: trial strains against "
                      "the accepted state, then accept or discard. Strains are decimal (not percent); stresses are "
                      "in the unit of gmax. Released by close() or at the end of a with block.")
        .def(py::init<const CurveSet&, double, const std::optional<std::string>&, bool>(), py::arg("curves"),
             py::arg("gmax") = 1.0, py::arg("library") = py::none(), py::arg("force") = false,
             "A curve set with check errors raises ValueError unless force is set.")
        .def(py::init([](const std::vector<double>& values, double gmax, const std::optional<std::string>& library,
                         bool force) { return new Layer(curve_set_from_python_values(values), gmax, library, force); }),
             py::arg("curves"), py::arg("gmax") = 1.0, py::arg("library") = py::none(), py::arg("force") = false,
             "curves may also be the 45 values in input order.")
        .def("trial", &Layer::trial, py::arg("strain"), "The stress at this strain, from the accepted state.")
        .def("accept", &Layer::accept, "The last trial becomes the accepted state.")
        .def("discard", &Layer::discard, "The last trial is forgotten.")
        .def("run", &Layer::run, py::arg("strains"),
             "One trial and one accept per strain, in order: the stresses, as an array.")
        .def_property_readonly("reversal_direction", [](Layer& l) { return l.accepted().reversal_direction; },
                               "Of the accepted state: the sign of an increment that counts as a reversal, 0 until set.")
        .def_property_readonly("max_abs_strain", [](Layer& l) { return l.accepted().max_abs_strain; },
                               "Of the accepted state: the largest strain magnitude reached on the backbone.")
        .def_property_readonly("strain", [](Layer& l) { return l.accepted().strain; }, "Of the accepted state.")
        .def_property_readonly("stress", [](Layer& l) { return l.accepted().stress; }, "Of the accepted state.")
        .def_property_readonly("gmax", &Layer::gmax)
        .def_property_readonly("library", &Layer::library_path, "The model library the layer runs on.")
        .def_property_readonly("closed", &Layer::closed)
        .def("close", &Layer::close, "Releases the layer's records; later calls raise ValueError.")
        .def("__enter__", [](Layer& l) -> Layer& { return l; }, py::return_value_policy::reference)
        .def("__exit__", [](Layer& l, py::args) { l.close(); });
}

}  // namespace dampmatch_python
