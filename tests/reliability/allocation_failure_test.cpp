// Memory running out inside the library: for every allocation that
// initialize_layer, UserDefinedModel and iteration make, fail exactly that one
// and check what the caller is left with. Besides, iteration never allocates. The allocation counts are never
// written down: each call is retried with the failure one allocation later
// until it completes, so the test follows whatever storage the library uses.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <new>
#include <vector>

#include "earthquake_path.hpp"
#include "heap_counter.hpp"
#include "strain_path_shapes.hpp"
#include "test_host.hpp"

namespace {
using dampmatch::HostLayer;
using testing_host::library;

using HeaderBytes = std::array<unsigned char, sizeof(LayerStateHeader)>;

HeaderBytes header_bytes(LayerState* state) {
    HeaderBytes bytes;
    std::memcpy(bytes.data(), state, bytes.size());
    return bytes;
}

// One host action on a layer.
struct Operation {
    enum Kind { trial, accept, discard } kind;
    double strain;
};

// Trials with discards between them along an earthquake-like path, with
// enough reversals to open and close nested loops.
std::vector<Operation> host_operations() {
    std::vector<Operation> operations;
    testing_host::EarthquakePath path = testing_host::make_earthquake_path(5, 0.004, 60);
    for (int step = 0; step < 40; ++step) {
        const double strain = testing_host::next_strain(path);
        if (step % 3 == 1) {
            operations.push_back({Operation::trial, strain * 1.5});
            operations.push_back({Operation::discard, 0.0});
        }
        operations.push_back({Operation::trial, strain});
        operations.push_back({Operation::accept, 0.0});
    }
    return operations;
}

// Loading to 1 % and then 150 reversals of a slowly decaying oscillation,
// each accepted: every one opens an inner loop and none closes, so the
// updates go deeper than the 64 entries a stack for which a record has
// storage from the start.
std::vector<Operation> opening_loop_operations() {
    std::vector<Operation> operations;
    for (double strain : testing_host::decaying_oscillation(0.01, 0.002, 150)) {
        operations.push_back({Operation::trial, strain});
        operations.push_back({Operation::accept, 0.0});
    }
    return operations;
}

void run(const HostLayer& layer, const Operation& operation) {
    const dampmatch::ModelLibrary& library = testing_host::library();
    switch (operation.kind) {
        case Operation::trial: dampmatch::trial(library, layer, operation.strain); break;
        case Operation::accept: dampmatch::accept(library, layer); break;
        case Operation::discard: dampmatch::discard(library, layer); break;
    }
}

// Both headers after every operation: the whole observable result.
using Trace = std::vector<std::array<HeaderBytes, 2>>;

void run_and_trace(const HostLayer& layer, const std::vector<Operation>& operations, std::size_t from, Trace& trace) {
    for (std::size_t i = from; i < operations.size(); ++i) {
        run(layer, operations[i]);
        trace.push_back({header_bytes(layer.accepted), header_bytes(layer.trial)});
    }
}

struct Inputs {
    HostSoilLayer layer{};
    std::unique_ptr<dampmatch::HostInputList> list;
};

Inputs example_inputs() {
    Inputs inputs;
    inputs.layer.gmax = 60000.0;
    inputs.list = dampmatch::make_input_list(dampmatch::format_input_values(dampmatch::example_curve_set()));
    return inputs;
}

HostLayer initialize(const Inputs& inputs) {
    HostLayer layer;
    library().initialize_layer(&inputs.layer, &inputs.list->record, &layer.model, &layer.accepted,
                                          &layer.trial);
    return layer;
}

Trace reference_trace(const Inputs& inputs, const std::vector<Operation>& operations) {
    HostLayer layer = initialize(inputs);
    Trace trace;
    run_and_trace(layer, operations, 0, trace);
    dampmatch::release_layer(library(), layer);
    return trace;
}

// Values that no allocation returns, so a slot the library did not reach is recognised.
LayerModel* const kModelSentinel = reinterpret_cast<LayerModel*>(std::uintptr_t{0x5e0001});
LayerState* const kFirstSentinel = reinterpret_cast<LayerState*>(std::uintptr_t{0x5e0002});
LayerState* const kSecondSentinel = reinterpret_cast<LayerState*>(std::uintptr_t{0x5e0003});

class AllocationFailure : public ::testing::Test {
protected:
    void SetUp() override {
        if (!heap_counter::available()) GTEST_SKIP() << "no replaced operator new in this build";
    }
};
}  // namespace

TEST_F(AllocationFailure, TheLibrarysAllocationsGoThroughTheProgramsOperatorNew) {
    const Inputs inputs = example_inputs();
    const std::uint64_t before = heap_counter::allocation_count();
    HostLayer layer = initialize(inputs);
    // At least the model and the two states; otherwise every test below is empty.
    EXPECT_GE(heap_counter::allocation_count() - before, 3u);
    dampmatch::release_layer(library(), layer);
}

TEST_F(AllocationFailure, InitializeLayerFillsSlotsInOrderAndReleasesWhatItBuilt) {
    const Inputs inputs = example_inputs();
    const std::vector<Operation> operations = host_operations();
    const Trace reference = reference_trace(inputs, operations);
    const dampmatch::ModelLibrary& library = testing_host::library();

    std::uint64_t nth = 1;
    for (;; ++nth) {
        ASSERT_LT(nth, 100000u) << "initialize_layer never completed";
        HostLayer layer{kModelSentinel, kFirstSentinel, kSecondSentinel};
        const std::int64_t live_before = heap_counter::live_bytes();
        bool caught_bad_alloc = false;
        bool caught_other = false;
        heap_counter::arm_failure_at(nth);
        try {
            library.initialize_layer(&inputs.layer, &inputs.list->record, &layer.model, &layer.accepted, &layer.trial);
        } catch (const std::bad_alloc&) {
            caught_bad_alloc = true;
        } catch (...) {
            caught_other = true;
        }
        heap_counter::disarm();
        if (!heap_counter::failure_happened()) {
            EXPECT_FALSE(caught_bad_alloc || caught_other);
            dampmatch::release_layer(library, layer);
            break;
        }
        ASSERT_TRUE(caught_bad_alloc) << "allocation " << nth << ": the failure did not reach the caller as bad_alloc";

        const bool model_filled = layer.model != kModelSentinel;
        const bool first_filled = layer.accepted != kFirstSentinel;
        const bool second_filled = layer.trial != kSecondSentinel;
        EXPECT_TRUE(model_filled || !first_filled) << "allocation " << nth << ": first state before the model";
        EXPECT_TRUE(first_filled || !second_filled) << "allocation " << nth << ": second state before the first";
        const HeaderBytes zero{};
        if (first_filled) {
            EXPECT_EQ(header_bytes(layer.accepted), zero) << "allocation " << nth;
        }
        if (second_filled) {
            EXPECT_EQ(header_bytes(layer.trial), zero) << "allocation " << nth;
        }
        library.clean(model_filled ? layer.model : nullptr, first_filled ? layer.accepted : nullptr,
                      second_filled ? layer.trial : nullptr);
        EXPECT_EQ(heap_counter::live_bytes(), live_before) << "allocation " << nth << ": memory left behind";

        // The same host records, without the failure, give the layer they always give.
        HostLayer retried = initialize(inputs);
        Trace trace;
        run_and_trace(retried, operations, 0, trace);
        dampmatch::release_layer(library, retried);
        EXPECT_EQ(trace, reference) << "allocation " << nth;
    }
    EXPECT_GE(nth, 4u) << "fewer failures than records";
}

// After a failed trial a host may try again at once or discard first; after a
// failed accept or discard it can only call it again.
enum class Recovery { retry, discard_and_retry };

// Fails each allocation of each operation in turn, recovers, and runs on to
// the end of the operations. Counts the trials that had an allocation fail.
void fail_every_allocation(const Inputs& inputs, const std::vector<Operation>& operations, int& failed_trials) {
    const Trace reference = reference_trace(inputs, operations);
    const dampmatch::ModelLibrary& library = testing_host::library();
    failed_trials = 0;
    for (std::size_t failing = 0; failing < operations.size(); ++failing) {
        const bool is_trial = operations[failing].kind == Operation::trial;
        for (Recovery recovery : {Recovery::retry, Recovery::discard_and_retry}) {
            if (recovery == Recovery::discard_and_retry && !is_trial) continue;
            for (std::uint64_t nth = 1;; ++nth) {
                ASSERT_LT(nth, 100000u) << "operation " << failing << " never completed";
                Trace trace;
                trace.reserve(operations.size());  // before the count: the trace is not the library's
                const std::int64_t live_before = heap_counter::live_bytes();
                HostLayer layer = initialize(inputs);
                for (std::size_t i = 0; i < failing; ++i) run(layer, operations[i]);
                // A trial and a discard only read the accepted record; an accept only reads the trial.
                LayerState* source = operations[failing].kind == Operation::accept ? layer.trial : layer.accepted;
                const HeaderBytes source_before = header_bytes(source);

                bool caught_bad_alloc = false;
                heap_counter::arm_failure_at(nth);
                try {
                    run(layer, operations[failing]);
                } catch (const std::bad_alloc&) {
                    caught_bad_alloc = true;
                }
                heap_counter::disarm();
                const bool failed = heap_counter::failure_happened();
                if (failed) {
                    ASSERT_TRUE(caught_bad_alloc) << "operation " << failing << ", allocation " << nth;
                    EXPECT_EQ(header_bytes(source), source_before) << "operation " << failing << ", allocation " << nth;
                    if (is_trial && recovery == Recovery::retry) ++failed_trials;
                    if (recovery == Recovery::discard_and_retry) dampmatch::discard(library, layer);
                    run(layer, operations[failing]);
                }
                trace.push_back({header_bytes(layer.accepted), header_bytes(layer.trial)});
                run_and_trace(layer, operations, failing + 1, trace);
                dampmatch::release_layer(library, layer);
                EXPECT_EQ(heap_counter::live_bytes(), live_before) << "operation " << failing << ", allocation " << nth;
                EXPECT_TRUE(std::equal(trace.begin(), trace.end(), reference.begin() + static_cast<long>(failing)))
                    << "operation " << failing << ", allocation " << nth << ": retried path differs";
                if (!failed) break;
            }
        }
    }
}

TEST_F(AllocationFailure, UpdateAndIterationLeaveTheSourceUnchangedAndCanBeRetried) {
    const Inputs inputs = example_inputs();
    {
        SCOPED_TRACE("earthquake-like path with discarded trials");
        int failed_trials = 0;
        ASSERT_NO_FATAL_FAILURE(fail_every_allocation(inputs, host_operations(), failed_trials));
    }
    {
        SCOPED_TRACE("loops opening ever deeper");
        int failed_trials = 0;
        ASSERT_NO_FATAL_FAILURE(fail_every_allocation(inputs, opening_loop_operations(), failed_trials));
        EXPECT_GT(failed_trials, 0) << "no update along the path allocated";
    }
}

TEST_F(AllocationFailure, IterationNeverAllocates) {
    const testing_host::OwnedLayer layer(60000.0);
    for (const Operation& operation : opening_loop_operations()) {
        if (operation.kind != Operation::trial) continue;
        for (Operation::Kind kind : {Operation::discard, Operation::accept}) {
            layer.trial(operation.strain);
            heap_counter::arm_failure_at(1);
            run(layer.layer, {kind, 0.0});
            heap_counter::disarm();
            EXPECT_FALSE(heap_counter::failure_happened()) << "strain " << operation.strain;
        }
    }
}
