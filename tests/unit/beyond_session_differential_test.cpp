// The rule that keeps every state that holds nothing beyond the session as it always was:
// over generated states of the model (a pairwise cover of the axes, then random states),
// a runner that searches beyond the session shows exactly what one that does not shows,
// in the report, the window, --check and the JSON document.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "tests/support/generated_states.h"

namespace {

// The seed of the random states: QUENLARK_STATE_SEED when set, to repeat a failure,
// otherwise a new one each run.
std::uint64_t stateSeed() {
    if (const char* given = std::getenv("QUENLARK_STATE_SEED")) {
        return std::strtoull(given, nullptr, 10);
    }
    return std::random_device{}() ^
           static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// Fails naming the state, the seed that made it and what differs first.
void expectSameShown(const generated::State& state, const std::string& origin) {
    const std::optional<std::string> difference =
        generated::firstDifference(generated::shownBy(state, BeyondSessionSearch::On),
                                   generated::shownBy(state, BeyondSessionSearch::Off));
    EXPECT_FALSE(difference.has_value())
        << origin << "\nstate: " << generated::describe(state) << "\n"
        << difference.value_or("");
}

}  // namespace

TEST(BeyondSessionDifferential, ThePairwiseCoverShowsTheSameWithTheSearchOnAndOff) {
    const std::uint64_t seed = stateSeed();
    std::mt19937_64 random(seed);
    const std::vector<generated::State> states = generated::pairwiseCover(random);
    ASSERT_GT(states.size(), 50u);
    for (std::size_t i = 0; i < states.size(); ++i) {
        expectSameShown(states[i], "pairwise state " + std::to_string(i + 1) + " of " +
                                       std::to_string(states.size()) +
                                       ", QUENLARK_STATE_SEED=" + std::to_string(seed));
        if (HasFailure()) return;
    }
}

TEST(BeyondSessionDifferential, RandomStatesShowTheSameWithTheSearchOnAndOff) {
    const std::uint64_t seed = stateSeed();
    std::mt19937_64 random(seed);
    for (int i = 0; i < 400; ++i) {
        const generated::State state = generated::randomState(random);
        expectSameShown(state, "random state " + std::to_string(i + 1) +
                                   ", QUENLARK_STATE_SEED=" + std::to_string(seed));
        if (HasFailure()) return;
    }
}

// The cover is one: every pair of values of any two axes meets in some state.
TEST(BeyondSessionDifferential, ThePairwiseCoverMeetsEveryPair) {
    std::mt19937_64 random(1);
    const std::vector<generated::State> states = generated::pairwiseCover(random);
    const auto& axes = generated::axes();
    for (std::size_t a = 0; a < generated::kAxisCount; ++a) {
        for (std::size_t b = a + 1; b < generated::kAxisCount; ++b) {
            for (std::size_t va = 0; va < axes[a].values.size(); ++va) {
                for (std::size_t vb = 0; vb < axes[b].values.size(); ++vb) {
                    const bool met = std::any_of(states.begin(), states.end(), [&](const auto& s) {
                        return s[a] == va && s[b] == vb;
                    });
                    EXPECT_TRUE(met) << axes[a].name << " " << axes[a].values[va] << " with "
                                     << axes[b].name << " " << axes[b].values[vb];
                }
            }
        }
    }
}
