#pragma once
// The first-time tutorial: lays authored chunks at the build front, freezes the game at each
// objective (the scene shows its hint; the hint's button completes it) and, once ended, records in
// the preference store that this device has passed it. Distance points wait until it ends.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "game/games/run/trackgeneration/chunk.h"

#include <vector>

namespace Games::Run {

class DistanceScore;
class LevelBuilder;

struct TutorialDef {
    std::vector<TrackGeneration::Chunk> tutorialChunks;
    float tutorialStartOffset = 0.0f;
    std::vector<float> tutorialObjectives;  // each after the previous one
};

class Tutorial final : public engine::Component {
public:
    Tutorial(TutorialDef def, LevelBuilder& levelBuilder, DistanceScore& distanceScore, engine::Node& player,
             engine::Button& pauseButton);

    engine::Event<int> OnNewTutorialObjectiveEvent;  // the objective's index
    engine::Event<int> OnTutorialObjectiveCompletedEvent;

    static bool IsTutorialPassed();

    void TutorialObjectiveComplete();
    void EndTutorial();
    // Objectives shown so far, and whether the last one shown waits to be completed.
    int ObjectiveIndex() const { return _tutorialObjectiveIndex; }
    bool AllObjectivesShown() const { return _tutorialObjectiveIndex >= static_cast<int>(_def.tutorialObjectives.size()); }

    void Awake() override;
    void Update() override;

private:
    TutorialDef _def;
    engine::Ref<LevelBuilder> _levelBuilder;
    engine::Ref<DistanceScore> _distanceScore;
    engine::Ref<engine::Node> _player;
    engine::Ref<engine::Button> _pauseButton;
    float _nextObjective = 0.0f;
    int _tutorialObjectiveIndex = 0;
    bool _ended = false;
};

}  // namespace Games::Run
