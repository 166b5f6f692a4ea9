// A Masing library's fits that cannot follow a layer's curves: one warning a
// layer, naming it, for a curve model's layer its worst sublayer, and the
// misfits that leave the curves' published scatter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "result_records/model_fit_warnings.hpp"

namespace {

using dampmatch_site::LayerResult;
using dampmatch_site::ModelFit;

ModelFit fit(double top_m, double bottom_m, double modulus_misfit, bool follows_modulus, double damping_misfit,
             bool follows_damping) {
    ModelFit f;
    f.model = "MKZ";
    f.top_m = top_m;
    f.bottom_m = bottom_m;
    f.worst_modulus_misfit = modulus_misfit;
    f.worst_modulus_row = 9;
    f.follows_modulus = follows_modulus;
    f.worst_damping_misfit_percent = damping_misfit;
    f.worst_damping_row = 13;
    f.follows_damping = follows_damping;
    return f;
}

LayerResult layer(const std::string& name, std::vector<ModelFit> fits) {
    LayerResult l;
    l.name = name;
    l.model_fits = std::move(fits);
    return l;
}

const std::string scatter = ", more than the published scatter of such curves between 1e-4 % and 1 % (see dampmatch "
                            "check --library)";

struct WarningCase {
    const char* name;
    std::vector<LayerResult> layers;
    std::vector<std::string> warnings;
};

void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.name; }

class ModelFitWarnings : public testing::TestWithParam<WarningCase> {};

TEST_P(ModelFitWarnings, OneALayerNamingItAndTheMisfit) {
    EXPECT_EQ(dampmatch_site::model_fit_warnings(GetParam().layers), GetParam().warnings);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModelFitWarnings,
    testing::Values(
        WarningCase{"FollowedOrNotFitted",
                    {layer("sand", {fit(0, 5, 0.01, true, 0.5, true)}), layer("main model", {})},
                    {}},
        WarningCase{"FileLayerMissingBoth",
                    {layer("sand", {fit(0, 5, 0.01, true, 0.5, true)}), layer("plateau", {fit(5, 10, 0.21, false, 7.5, false)})},
                    {"layer 2 (plateau): the MKZ fit cannot follow its curves: it misses its G/Gmax by 0.21 at row 9 "
                     "and its damping by 7.5 % at row 13" + scatter}},
        WarningCase{"DampingOnlyOfAnUnnamedLayer",
                    {layer("", {fit(0, 5, 0.3, true, 4.25, false)})},
                    {"layer 1: the MKZ fit cannot follow its curves: it misses its damping by 4.25 % at row 13" +
                     scatter}},
        // A curve model: one fit a sublayer. The worst is by G/Gmax where
        // any misses it, and the warning comes once for the layer.
        WarningCase{"CurveModelsWorstSublayerOnce",
                    {layer("clay", {fit(0, 2, 0.01, true, 0.5, true), fit(2, 4, 0.05, false, 9, false),
                                    fit(4, 6, 0.08, false, 1, true), fit(6, 8, 0.02, true, 12, false)})},
                    {"layer 1 (clay), its sublayer from 4 to 6 m (the worst of 3 of its 4 sublayers' curves): the MKZ "
                     "fit cannot follow its curves: it misses its G/Gmax by 0.08 at row 9" + scatter}},
        WarningCase{"CurveModelsWorstDampingWhereEveryModulusIsFollowed",
                    {layer("clay", {fit(0, 2, 0.01, true, 3, false), fit(2, 4, 0.01, true, 5, false)})},
                    {"layer 1 (clay), its sublayer from 2 to 4 m (the worst of 2 of its 2 sublayers' curves): the MKZ "
                     "fit cannot follow its curves: it misses its damping by 5 % at row 13" + scatter}}),
    [](const testing::TestParamInfo<WarningCase>& info) { return std::string(info.param.name); });

}  // namespace
