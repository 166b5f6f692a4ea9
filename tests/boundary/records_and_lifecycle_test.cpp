#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "test_host.hpp"

using testing_host::library;
using testing_host::OwnedLayer;
using testing_host::same_bits;

TEST(QueryInput, ConstantTextOf45BracketedNames) {
    const char* first = library().query_input();
    EXPECT_EQ(first, library().query_input());
    const std::string text = first;
    EXPECT_EQ(text.size(), 213u);
    std::string expected;
    for (const char* prefix : {"g", "MR", "D"}) {
        for (int i = 1; i <= 15; ++i) expected += "[" + std::string(prefix) + std::to_string(i) + "]";
    }
    EXPECT_EQ(text, expected);
}

TEST(InitializeLayer, FreshStatesAreAllZero) {
    const OwnedLayer layer;
    const LayerStateHeader zero{};
    EXPECT_TRUE(same_bits(layer.accepted(), zero));
    EXPECT_TRUE(same_bits(layer.trial_header(), zero));
    EXPECT_NE(layer.layer.accepted, layer.layer.trial);
}

TEST(InitializeLayer, ModelCarriesTheHostFieldsBitForBit) {
    HostSoilLayer host{};
    host.host_word = -123456;
    host.gmax = 60000.0;
    const double carried[4] = {-0.0, 1e-310, 2.5, std::numeric_limits<double>::quiet_NaN()};
    std::memcpy(host.host_values, carried, sizeof carried);
    dampmatch::HostLayer layer = dampmatch::create_layer(library(), host, testing_host::example_texts());
    // The model is opaque to hosts; its first 48 bytes are the host's fields.
    const auto* bytes = reinterpret_cast<const unsigned char*>(layer.model);
    EXPECT_EQ(std::memcmp(bytes, &host.host_word, 4), 0);
    EXPECT_EQ(std::memcmp(bytes + 8, &host.gmax, 40), 0);
    dampmatch::release_layer(library(), layer);
}

TEST(Iteration, CopiesEveryHeaderWordInTheDirectionItsFlagSays) {
    struct Case {
        std::int32_t flag;
        bool first_onto_second;
    };
    const Case cases[] = {{1, true}, {0, false}, {256, false}, {0x1FF, true}, {-256, false}, {0x80, true}};
    for (const Case& c : cases) {
        const OwnedLayer layer;
        LayerStateHeader& first = dampmatch::header_of(layer.layer.trial);
        LayerStateHeader& second = dampmatch::header_of(layer.layer.accepted);
        layer.trial(0.001);  // fills stress, direction and the maximum in the first record
        first.host_prefix[0] = 11;
        first.host_prefix[2] = 13;
        second.host_prefix[1] = 22;
        second.strain = -0.5;
        const LayerStateHeader first_before = first;
        const LayerStateHeader second_before = second;
        LayerState* written = library().iteration(layer.layer.trial, layer.layer.accepted, c.flag);
        if (c.first_onto_second) {
            EXPECT_EQ(written, layer.layer.accepted) << "flag " << c.flag;
            EXPECT_TRUE(same_bits(second, first_before)) << "flag " << c.flag;
            EXPECT_TRUE(same_bits(first, first_before)) << "flag " << c.flag;
        } else {
            EXPECT_EQ(written, layer.layer.trial) << "flag " << c.flag;
            EXPECT_TRUE(same_bits(first, second_before)) << "flag " << c.flag;
            EXPECT_TRUE(same_bits(second, second_before)) << "flag " << c.flag;
        }
    }
}

TEST(Iteration, SameRecordTwiceLeavesItUnchanged) {
    const OwnedLayer layer;
    for (double e : {0.002, 0.001, 0.0015}) layer.step(e);
    const LayerStateHeader before = layer.accepted();
    for (std::int32_t flag : {0, 1}) {
        EXPECT_EQ(library().iteration(layer.layer.accepted, layer.layer.accepted, flag), layer.layer.accepted);
        EXPECT_TRUE(same_bits(layer.accepted(), before));
    }
    // The memory behind the header is intact too: the path goes on as on a twin.
    const OwnedLayer twin;
    for (double e : {0.002, 0.001, 0.0015}) twin.step(e);
    EXPECT_TRUE(same_bits(layer.step(0.0012), twin.step(0.0012)));
}

// A state copied onto another layer's record shares nothing with its source:
// changing either afterwards never shows in the other.
TEST(Iteration, CopiesAreDeepAndIndependent) {
    const std::vector<double> history = {0.003, -0.002, 0.001, -0.0005, 0.0008};
    const std::vector<double> go_on = {0.0002, 0.0007, -0.001, 0.0025, -0.0031};
    const std::vector<double> elsewhere = {-0.0001, -0.0009, 0.0004, -0.0006};

    const OwnedLayer source;
    testing_host::stresses_along(source, history);
    const OwnedLayer copy;
    library().iteration(source.layer.accepted, copy.layer.accepted, 1);
    library().iteration(source.layer.accepted, copy.layer.trial, 1);

    const OwnedLayer reference;
    testing_host::stresses_along(reference, history);
    const std::vector<double> expected = testing_host::stresses_along(reference, go_on);

    testing_host::stresses_along(source, elsewhere);  // pushes and pops the source's memory
    EXPECT_TRUE(same_bits(testing_host::stresses_along(copy, go_on), expected));
    // and the other way round: the copy's later path left the source alone
    const OwnedLayer source_reference;
    testing_host::stresses_along(source_reference, history);
    testing_host::stresses_along(source_reference, elsewhere);
    EXPECT_TRUE(same_bits(testing_host::stresses_along(source, go_on),
                          testing_host::stresses_along(source_reference, go_on)));
}

TEST(Clean, SkipsNullsAndReleasesEachRecordOnce) {
    library().clean(nullptr, nullptr, nullptr);

    dampmatch::HostLayer a = dampmatch::create_layer(library(), 1.0, dampmatch::example_curve_set());
    library().clean(a.model, nullptr, nullptr);
    library().clean(nullptr, a.accepted, nullptr);
    library().clean(nullptr, nullptr, a.trial);

    // The same state twice is released once (a leak checker would see a double free).
    dampmatch::HostLayer b = dampmatch::create_layer(library(), 1.0, dampmatch::example_curve_set());
    library().clean(b.model, b.accepted, b.accepted);
    library().clean(nullptr, b.trial, nullptr);
    SUCCEED();
}
