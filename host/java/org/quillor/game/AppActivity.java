// Test host activity: the static methods the game calls, recording every call and answering
// boolean queries as the test sets them; and the native methods the host calls back.
package org.quillor.game;

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

public final class AppActivity {
    private static final List<String> calls = new ArrayList<>();
    private static final Map<String, Boolean> answers = new HashMap<>();
    private static final List<String> callThreads = new ArrayList<>();

    static synchronized void record(String call) {
        calls.add(call);
        callThreads.add(Thread.currentThread().getName());
    }

    public static synchronized List<String> calls() { return new ArrayList<>(calls); }
    public static synchronized List<String> callThreads() { return new ArrayList<>(callThreads); }
    public static synchronized void clearCalls() { calls.clear(); callThreads.clear(); }
    public static synchronized void answer(String method, boolean value) { answers.put(method, value); }
    static synchronized boolean answerOf(String method) { return answers.getOrDefault(method, false); }

    private static boolean query(String method) {
        record(method);
        return answerOf(method);
    }

    // --- called by the game ------------------------------------------------------------------
    public static boolean internetConnected() { return query("internetConnected"); }
    public static void exitGame() { record("exitGame"); }
    public static void initInterstitial() { record("initInterstitial"); }
    public static void initBanner() { record("initBanner"); }
    public static void initReward() { record("initReward"); }
    // Is_Banner_Visible is left out on purpose: a host without it must read as "no banner".
    public static boolean ShowBannerAdShow() { return query("ShowBannerAdShow"); }
    public static void showUnityBannerAd() { record("showUnityBannerAd"); }
    public static boolean showInterstitial() {
        record("showInterstitial");
        if (answerOf("showInterstitial.throws")) throw new IllegalStateException("no interstitial loaded");
        return answerOf("showInterstitial");
    }
    public static void ShowFullUnityAds() { record("ShowFullUnityAds"); }
    public static boolean showRewardAd() { return query("showRewardAd"); }
    public static void ShowrewardUnityAds() { record("ShowrewardUnityAds"); }
    public static void addAnalyticsData1(String name) { record("addAnalyticsData1:" + name); }
    public static void Dummy_Activity_Call() { record("Dummy_Activity_Call"); }

    // --- called back by the host ---------------------------------------------------------------
    public static native void soundOn();
    public static native void soundOff();
    public static native void IsReviewDone(boolean done);
    public static native void shareComplate();
}
