#include "profile/strength_fields.hpp"

namespace dampmatch_site {

ShearStrength read_shear_strength(const TableFields& fields) {
    ShearStrength strength;
    strength.strength_kpa = fields.optional_positive("strength_kpa");
    strength.friction_angle_deg = fields.optional_positive("friction_angle");
    if (strength.friction_angle_deg && !(*strength.friction_angle_deg < 90)) {
        fields.fail(*fields.find("friction_angle"), "friction_angle", "is not below 90 degrees");
    }
    if (strength.strength_kpa && strength.friction_angle_deg) {
        fields.fail(*fields.find("friction_angle"), "friction_angle",
                    "comes with strength_kpa: give the one or the other");
    }
    return strength;
}

}  // namespace dampmatch_site
