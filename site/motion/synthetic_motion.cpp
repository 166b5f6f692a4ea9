#include "motion/synthetic_motion.hpp"

#include <stdexcept>

namespace dampmatch_site {

double point_source_fourier_amplitude(const PointSource&, double) { throw std::logic_error("not built yet"); }

Motion synthetic_motion(const PointSource&) { throw std::logic_error("not built yet"); }

}  // namespace dampmatch_site
