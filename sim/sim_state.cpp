// The state quillor-sim dumps as JSON: time, scene, store, globals, ads, host calls, audio,
// device record, listeners, popups and the play scene.
#include <algorithm>
#include <set>

#include "app/globals.h"
#include "app/node_tags.h"
#include "app/screen_support.h"
#include "bridge/NativeAdNetwork.h"
#include "play/outcome_rules.h"
#include "sim/sim_play.h"
#include "sim/simulator.h"

namespace sim {

namespace {

using nlohmann::json;

// Gathers one JSON snapshot of the game from the engine, the recorded host calls and the app's
// globals. Simulator::state passes its engine, host and launch flag to gameState, which takes the
// running scene and its first child, calls a helper for each part and joins the results into one
// object. Popups are first collected by tag near the top of the scene, then looked up again for
// their texts. Without a running scene the snapshot is still complete, with null or empty members.
json size2(eng::Size s) { return json::array({s.width, s.height}); }

// The held type picks the JSON type, so a bool stays true or false and does not turn into 1 or 0.
// A value holding none of these three becomes null.
json hostValue(const host::Value& v) {
    if (std::holds_alternative<bool>(v)) return std::get<bool>(v);
    if (std::holds_alternative<int32_t>(v)) return std::get<int32_t>(v);
    if (std::holds_alternative<std::string>(v)) return std::get<std::string>(v);
    return nullptr;
}

// Each key maps to its type and value, so a script reads `store.Count_Level.value` and can check
// the type separately. Starting from an object makes an empty store an empty object, not null.
json storeState(const eng::Store& store) {
    json out = json::object();
    for (const auto& [key, v] : store.entries()) {
        json entry;
        switch (v.type) {
        case eng::StoreValue::Type::Int: entry = {{"type", "int"}, {"value", v.i}}; break;
        case eng::StoreValue::Type::Bool: entry = {{"type", "bool"}, {"value", v.b}}; break;
        case eng::StoreValue::Type::Float: entry = {{"type", "float"}, {"value", v.f}}; break;
        case eng::StoreValue::Type::String: entry = {{"type", "string"}, {"value", v.s}}; break;
        }
        out[key] = entry;
    }
    return out;
}

// Sizes are lists of width then height, so `globals.screenSize.0` is the width.
json globalsState() {
    return {
        {"Which_Level", Which_Level}, {"MUSIC", MUSIC}, {"SFX", SFX}, {"VIBRATE", VIBRATE},
        {"Check_Shop_Open", Check_Shop_Open}, {"isAndroid", isAndroid}, {"isPad", isPad},
        {"isiPhoneX", isiPhoneX}, {"screenSize", size2(screenSize)},
        {"ViewResolutionSize", size2(ViewResolutionSize)}, {"deviceResolutionSize", size2(deviceResolutionSize)},
        {"GameLayerPositionX", GameLayerPositionX}, {"GameLayerPositionY", GameLayerPositionY},
        {"LongdeviceScaleYDiff", LongdeviceScaleYDiff}, {"Box_Diff", Box_Diff},
        {"SECOND_AFTER_AD", SECOND_AFTER_AD}, {"Rewards_Ads_Valable", Rewards_Ads_Valable},
        {"flgAmazon", flgAmazon}, {"Is_Test_Analytics", Is_Test_Analytics},
    };
}

// The ad state; read without creating the singleton, so the dump changes nothing.
json adsState(const NativeAdNetwork* ad) {
    json out = {
        {"Reward_Ad_Status", ad ? ad->Reward_Ad_Status : 0},
        {"BannerAd", BannerAd}, {"FullAd", FullAd}, {"RewardAd", RewardAd},
        {"Check_Which_Ads_Banner_Globle", Check_Which_Ads_Banner_Globle},
        {"Check_Which_Ads_Interstitial_Globle", Check_Which_Ads_Interstitial_Globle},
    };
    // Without the ad object these members are absent, not zero, and a path to one gives null.
    // Reward_Ad_Status above is different: it is then reported as 0.
    if (ad) {
        out["Banner_Ad_Index"] = ad->Banner_Ad_Index;
        out["Full_Ad_Index"] = ad->Full_Ad_Index;
        out["Reward_Ad_Index"] = ad->Reward_Ad_Index;
        out["Last_Full_Ad_Close_Time"] = ad->Last_Full_Ad_Close_Time;
        out["Last_Full_Ad_Display_Time"] = ad->Last_Full_Ad_Display_Time;
        out["Reward_Request_Id"] = ad->Reward_Request_Id;
        out["Reward_Request_Pending"] = ad->Reward_Request_Pending;
    }
    return out;
}

// Only tags listed here are reported as popups, so a new popup stays out of `popups` and
// `popup_labels` until its tag is added.
const int kPopupTags[] = {kTagLevelComplete, kTagVideoError, kTagFreeCoins,
                         kTagRateUs,         kTagSettings,   kTagOutOfMoves,
                         kTagShopPanel};

// Lists each tag once, in the order the tree is walked. `depth` counts the levels below the direct
// children: 2 covers children, grandchildren and great-grandchildren.
void collectPopups(const eng::Node* node, std::vector<int>& found, int depth) {
    for (const eng::Node* child : node->getChildren()) {
        int tag = child->getTag();
        if (std::find(std::begin(kPopupTags), std::end(kPopupTags), tag) != std::end(kPopupTags) &&
            std::find(found.begin(), found.end(), tag) == found.end())
            found.push_back(tag);
        if (depth > 0) collectPopups(child, found, depth - 1);
    }
}

// The texts of every label inside a popup, in tree order.
void collectLabels(const eng::Node* node, json& out) {
    // There is no depth limit here and visibility is not asked, so hidden labels are listed too.
    // The cast also accepts classes derived from Label.
    for (const eng::Node* child : node->getChildren()) {
        if (const auto* l = dynamic_cast<const eng::Label*>(child)) out.push_back(l->getString());
        collectLabels(child, out);
    }
}

// Searches a child's whole branch before its next sibling, so a deeper match in the first branch
// wins over a direct child further on. `depth` means the same as in collectPopups.
const eng::Node* findTagged(const eng::Node* node, int tag, int depth) {
    for (const eng::Node* child : node->getChildren()) {
        if (child->getTag() == tag) return child;
        if (depth > 0)
            if (const eng::Node* found = findTagged(child, tag, depth - 1)) return found;
    }
    return nullptr;
}

}  // namespace

nlohmann::json Simulator::state() const { return gameState(*engine_, &host_, launched_); }

// `host` may be null, which gives an empty call list. `launched` decides whether the ad object is
// asked for at all.
nlohmann::json gameState(eng::Engine& e, const host::ScriptedHost* host, bool launched) {
    eng::Scene* scene = e.director().getRunningScene();
    // The first child stands for the whole scene: its class name becomes `scene`, and its
    // listeners and play fields are the ones reported.
    const eng::Node* layer = scene && !scene->getChildren().empty() ? scene->getChildren().front() : nullptr;

    json calls = json::array();
    for (const auto& call : host ? host->calls() : std::vector<host::RecordedCall>{}) {
        json args = json::array();
        for (const auto& a : call.args) args.push_back(hostValue(a));
        calls.push_back({{"method", call.method}, {"signature", call.signature}, {"args", args}, {"found", call.found}});
    }
    const eng::Audio& audio = e.audio();
    json music = {{"file", audio.getMusicFile()}, {"loop", audio.isMusicLooping()},
                  {"volume", audio.getBackgroundMusicVolume()}, {"playing", audio.isMusicPlaying()}};
    bool touchOn = false, keysOn = false;
    std::vector<int> popups;
    if (layer) {
        // One enabled listener on the main layer is enough; listeners attached to other nodes,
        // such as a popup, do not count.
        for (const auto* l : e.input().touchListenersOf(layer)) touchOn = touchOn || l->isEnabled();
        for (const auto* l : e.input().keyListenersOf(layer)) keysOn = keysOn || l->isEnabled();
    }
    if (scene) collectPopups(scene, popups, 2);
    json popupLabels = json::object();
    for (int tag : popups) {
        json texts = json::array();
        // Same root and depth as the collectPopups call, so each collected tag is found again. If
        // two nodes share a tag, only the first one's texts are listed.
        if (const eng::Node* popup = findTagged(scene, tag, 2)) collectLabels(popup, texts);
        // JSON object keys are strings, so the tag number is written as text; a path names it by
        // its digits.
        popupLabels[std::to_string(tag)] = texts;
    }
    json notices = json::array();
    // Notices are kept apart from popups, and only the first node with the notice tag is read.
    // With none, the list is empty.
    if (scene)
        if (const eng::Node* notice = findTagged(scene, kTagNotice, 2)) collectLabels(notice, notices);

    // getInstance is called only after the launch; before it a null pointer goes to adsState,
    // which then reports just the global ad values and a status of 0.
    return {
        {"time", e.director().getTotalSeconds()},
        {"scene", layer ? json(layer->className()) : json(nullptr)},
        {"store", storeState(e.store())},
        {"globals", globalsState()},
        {"ads", adsState(launched ? NativeAdNetwork::getInstance() : nullptr)},
        {"host_calls", calls},
        {"audio", {{"music", music}, {"effects_volume", audio.getEffectsVolume()}, {"effects", audio.playedEffects()}}},
        {"vibrations", e.device().vibrations()},
        {"urls", e.device().openedURLs()},
        {"touch_enabled", touchOn},
        {"keypad_enabled", keysOn},
        {"popups", popups},
        {"popup_labels", popupLabels},
        {"notices", notices},
        {"play", playState(layer)},
        {"paused", e.director().isPaused()},
    };
}

}  // namespace sim
