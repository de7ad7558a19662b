// quillor-sim without the play scene: a game library whose play scene is not complete yet
// runs everything else; the play commands report that they cannot run.
#include "tools/sim/sim_play.h"

namespace sim {

nlohmann::json playState(const eng::Node*) { return nullptr; }

const eng::Node* playObjectNode(bool machine, long long, std::string& why) {
    why = std::string("`") + (machine ? "tap-machine" : "tap-block / swipe-block") + "` needs the play scene, which this build lacks";
    return nullptr;
}

eng::Scene* createPlayScene() { return nullptr; }

}  // namespace sim
