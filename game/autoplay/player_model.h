#pragma once
// How a bot's player plays, drawn from its skill: 0 a beginner who reacts late and misjudges, 1 an
// expert. Bots ask it when to act and how far off they are; misses follow from those draws, never
// from a rule that stops playing. Its own generator, seeded from --seed, so the game's shared
// generator draws the same track whatever the bot decides.
//
//   PlayerModel model(bot.Skill(), seed);
//   const float react = model.ReactionSeconds();   // from noticing a hazard to the tap
//   const float off = model.TimingError();         // seconds early (<0) or late (>0) on a timed tap
//   if (model.TakesOffer()) { ...watch the revive video... }

#include <cmath>
#include <cstdint>
#include <random>

namespace Autoplay {

class PlayerModel {
public:
    PlayerModel(float skill, std::uint64_t seed);

    float Skill() const { return _skill; }
    // Seconds from seeing what calls for a tap to the tap. Human reaction times have a long right
    // tail (an ex-Gaussian: a normal core plus an exponential lapse), and the tail is what an expert
    // eventually meets when a game speeds up.
    float ReactionSeconds();
    // The mean of those draws.
    float TypicalReactionSeconds() const { return Lerp(0.42f, 0.17f) + Lerp(0.22f, 0.035f); }
    // What a player allows for when it plans ahead: an expert knows its reaction, a beginner allows
    // too little for its own.
    float PlannedReactionSeconds() const { return TypicalReactionSeconds() * Lerp(0.6f, 1.0f); }
    // Seconds off the intended moment of a timed tap (normal, centred on 0).
    float TimingError();
    // A relative misjudgement of a distance or a speed (normal, centred on 0): 0.1 sees 10 % farther.
    float JudgementError();
    // Whether the player overlooks something on screen this time (a spike, a second block).
    bool Overlooks();
    // Whether the player thinks a move ahead this time (two twists where one will not do): the
    // chance is the skill itself.
    bool PlansAhead();
    // A revive or a video offered: taken or declined, even odds, from the player's own draws.
    bool TakesOffer();

private:
    float Lerp(float beginner, float expert) const { return beginner + (expert - beginner) * _skill; }
    // For spreads: each step of skill shrinks them by the same factor, as practice does.
    float Geometric(float beginner, float expert) const { return beginner * std::pow(expert / beginner, _skill); }

    float _skill;
    std::mt19937_64 _rng;
};

// The seed of a bot's model: --seed when given, otherwise from the system.
std::uint64_t ModelSeed();

}  // namespace Autoplay
