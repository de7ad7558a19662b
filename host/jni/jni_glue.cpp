// The glue a Java host uses to run the game in this library: start it (headless engine, the
// JNI host), run simulator script lines on the calling thread, which is the game's main
// thread, read the state, and make the ad and bridge requests the screens make. The JVM test
// drives the game through it; an Android build puts its GL renderer in the same place.
#include <jni.h>

#include <memory>
#include <sstream>

#include "bridge/NativeAdNetwork.h"
#include "bridge/NativeBridge.h"
#include "host/jni/jni_host.h"
#include "sim/simulator.h"

namespace {

host::JniHost g_jniHost;
std::unique_ptr<sim::Simulator> g_sim;
std::string g_message;

std::string gameRequest(const std::string& op) {
    std::string name = op, arg;
    if (auto space = op.find(' '); space != std::string::npos) {
        name = op.substr(0, space);
        arg = op.substr(space + 1);
    }
    if (name == "RewardAdShow") NativeAdNetwork::RewardAdShow();
    else if (name == "RewardAdCancel") NativeAdNetwork::RewardAdCancel();
    else if (name == "FullAdShow") NativeAdNetwork::FullAdShow();
    else if (name == "AllShowBannerAd") NativeAdNetwork::AllShowBannerAd();
    else if (name == "IsAdmobBannerAdsVisible") return NativeAdNetwork::IsAdmobBannerAdsVisible() ? "true" : "false";
    else if (name == "addAnalyticsData1") NativeAdNetwork::addAnalyticsData1(arg);
    else if (name == "InternetConnected") return NativeBridge::InternetConnected() ? "true" : "false";
    else if (name == "ExitGame") NativeBridge::ExitGame();
    else return "unknown request " + name;
    return "";
}

}  // namespace

extern "C" JNIEXPORT void JNICALL Java_org_quillor_game_QuillorGlue_start(JNIEnv* env, jclass, jstring assets,
                                                                           jstring storeFile) {
    sim::Options options;
    options.assetsDir = host::fromJava(env, assets);
    options.storeFile = host::fromJava(env, storeFile);
    options.host = &g_jniHost;
    g_sim.reset();
    g_sim = std::make_unique<sim::Simulator>(options);
}

// Runs script lines; returns the simulator's exit status (0, 1 expect failed, 2 script error).
extern "C" JNIEXPORT jint JNICALL Java_org_quillor_game_QuillorGlue_run(JNIEnv* env, jclass, jstring script) {
    if (!g_sim) {
        g_message = "the game was not started";
        return 2;
    }
    sim::ParseResult parsed = sim::parseScript(host::fromJava(env, script), g_sim->launched());
    if (!parsed.ok()) {
        g_message = parsed.error;
        return 2;
    }
    std::ostringstream out;
    sim::Outcome outcome;
    for (const auto& c : parsed.commands)
        if (!g_sim->step(c, out, outcome)) break;
    g_message = outcome.message;
    return outcome.status;
}

extern "C" JNIEXPORT jstring JNICALL Java_org_quillor_game_QuillorGlue_message(JNIEnv* env, jclass) {
    return env->NewStringUTF(g_message.c_str());
}

extern "C" JNIEXPORT jstring JNICALL Java_org_quillor_game_QuillorGlue_dump(JNIEnv* env, jclass) {
    return env->NewStringUTF(g_sim ? g_sim->state().dump().c_str() : "null");
}

extern "C" JNIEXPORT jstring JNICALL Java_org_quillor_game_QuillorGlue_request(JNIEnv* env, jclass, jstring op) {
    std::string answer = g_sim && g_sim->launched() ? gameRequest(host::fromJava(env, op)) : "the game was not launched";
    return env->NewStringUTF(answer.c_str());
}

extern "C" JNIEXPORT void JNICALL Java_org_quillor_game_QuillorGlue_stop(JNIEnv*, jclass) { g_sim.reset(); }
