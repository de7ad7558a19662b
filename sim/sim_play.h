// quillor-sim's view of the play scene: the `play` member of the state, the picture of block
// or machine N, and a fresh play scene for `level`.
#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "engine/engine.h"

class Play_Area_Demo;

namespace sim {

// The running scene's play layer, or null when another scene (or a transition) runs.
Play_Area_Demo* runningPlay();

// The state's `play` member: null unless the running scene's main layer is the play scene.
nlohmann::json playState(const eng::Node* mainLayer);
// Block (or machine) N's picture in the running play scene, or null with the reason.
const eng::Node* playObjectNode(bool machine, long long n, std::string& why);
// Sets the running play scene's move budget (and its label); false with the reason otherwise.
bool setPlayMoves(long long moves, std::string& why);
// A fresh play scene for the stored level.
eng::Scene* createPlayScene();

}  // namespace sim
