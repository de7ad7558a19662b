// The exported native methods of AppActivity and VireoActivity under their JNI names. Each
// only converts its arguments and hands the call to host::deliver, which posts it to the
// engine's main thread; applovinIdSet answers at once with a new empty string.
#include <jni.h>

#include "host/jni/jni_host.h"

namespace {

// Passes no place for an answer, unlike applovinIdSet below, so these natives return nothing to
// Java.
void post(const char* name, std::vector<host::Value> args = {}) { host::deliver(name, args); }

}  // namespace

// Pastes the exported name together: AppActivity and soundOn give
// Java_org_quillor_game_AppActivity_soundOn, the symbol the JVM looks up. The return type is fixed
// to void.
#define QUILLOR_NATIVE(cls, method) extern "C" JNIEXPORT void JNICALL Java_org_quillor_game_##cls##_##method

QUILLOR_NATIVE(AppActivity, soundOn)(JNIEnv*, jclass) { post("soundOn"); }
QUILLOR_NATIVE(AppActivity, soundOff)(JNIEnv*, jclass) { post("soundOff"); }
// The comparison turns the jboolean, an unsigned 8-bit integer, into a real bool, so the Value
// holds its bool alternative.
QUILLOR_NATIVE(AppActivity, IsReviewDone)(JNIEnv*, jclass, jboolean done) { post("IsReviewDone", {done == JNI_TRUE}); }
// The spelling is part of the exported symbol and must match the Java declaration; correcting it
// on this side alone would leave the Java method unlinked.
QUILLOR_NATIVE(AppActivity, shareComplate)(JNIEnv*, jclass) { post("shareComplate"); }

QUILLOR_NATIVE(VireoActivity, bannerAdNotShow)(JNIEnv*, jclass) { post("bannerAdNotShow"); }
QUILLOR_NATIVE(VireoActivity, openadCloseAnroid)(JNIEnv*, jclass) { post("openadCloseAnroid"); }
// The explicit int32_t selects the integer alternative of Value, the one callStatic also uses for
// I.
QUILLOR_NATIVE(VireoActivity, bannerAdScaleGet)(JNIEnv*, jclass, jint kind) { post("bannerAdScaleGet", {int32_t{kind}}); }
QUILLOR_NATIVE(VireoActivity, bannerAdScaleFaild)(JNIEnv*, jclass) { post("bannerAdScaleFaild"); }
QUILLOR_NATIVE(VireoActivity, fulladClose)(JNIEnv*, jclass) { post("fulladClose"); }
QUILLOR_NATIVE(VireoActivity, rewardAdShowDone)(JNIEnv*, jclass) { post("rewardAdShowDone"); }
QUILLOR_NATIVE(VireoActivity, rewardAdShowFailed)(JNIEnv*, jclass, jint code) { post("rewardAdShowFailed", {int32_t{code}}); }
QUILLOR_NATIVE(VireoActivity, ISRewardAdsAvalable)(JNIEnv*, jclass, jboolean ready) {
    post("ISRewardAdsAvalable", {ready == JNI_TRUE});
}
QUILLOR_NATIVE(VireoActivity, ISWhichAdsBannerLoaded)(JNIEnv*, jclass, jint network) {
    post("ISWhichAdsBannerLoaded", {int32_t{network}});
}
QUILLOR_NATIVE(VireoActivity, ISWhichAdsInterstitialLoaded)(JNIEnv*, jclass, jint network) {
    post("ISWhichAdsInterstitialLoaded", {int32_t{network}});
}

#undef QUILLOR_NATIVE

// Written out in full because the macro can only declare natives returning void.
extern "C" JNIEXPORT jstring JNICALL Java_org_quillor_game_VireoActivity_applovinIdSet(JNIEnv* env, jclass) {
    host::Value answer;
    host::deliver("applovinIdSet", {}, &answer);
    // Null unless the answer holds a string, so an answer left unset becomes an empty Java string.
    // The pointer refers into answer, which outlives the conversion below.
    const std::string* text = std::get_if<std::string>(&answer);
    return env->NewStringUTF(text ? text->c_str() : "");
}
