/*
 * Turns skill into random draws from one shared generator, so each draw shifts the later ones, and
 * a seed repeats a player only if the calls come in the same order.
 */
#include "game/autoplay/player_model.h"

#include "engine/core/app.h"

#include <algorithm>

namespace Autoplay {

PlayerModel::PlayerModel(float skill, std::uint64_t seed)
    : _skill(std::clamp(skill, 0.0f, 1.0f)), _rng(seed ^ 0x9e3779b97f4a7c15ull) {}

float PlayerModel::ReactionSeconds() {
    std::normal_distribution<float> core(Lerp(0.42f, 0.17f), Lerp(0.08f, 0.02f));
    // The distribution takes a rate, hence the inverse of the mean: at skill 0.5 the lapse
    // averages 0.1275 s on top of a 0.295 s core.
    std::exponential_distribution<float> lapse(1.0f / Lerp(0.22f, 0.035f));
    return std::max(0.1f, core(_rng) + lapse(_rng));
}

float PlayerModel::TimingError() {
    std::normal_distribution<float> error(0.0f, Geometric(0.11f, 0.012f));
    return error(_rng);
}

float PlayerModel::JudgementError() {
    std::normal_distribution<float> error(0.0f, Geometric(0.30f, 0.03f));
    // The clamp keeps 1 + error at 0.2 or more, so a scaled distance never changes sign.
    return std::clamp(error(_rng), -0.8f, 0.8f);
}

bool PlayerModel::Overlooks() {
    std::bernoulli_distribution overlook(Lerp(0.25f, 0.004f));
    return overlook(_rng);
}

bool PlayerModel::PlansAhead() {
    std::bernoulli_distribution plans(_skill);
    return plans(_rng);
}

bool PlayerModel::TakesOffer() {
    std::bernoulli_distribution take(0.5);
    return take(_rng);
}

std::uint64_t ModelSeed() {
    const auto& seed = engine::App::Current().Options().seed;
    if (seed) {
        return *seed;
    }
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

}  // namespace Autoplay
