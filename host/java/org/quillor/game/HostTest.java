// Runs the game library inside this JVM: host calls reach AppActivity through JNI, and the
// native callbacks, made from Java threads other than the game's, take effect only when the
// game's main thread runs its next frame. Exit status 0 when every check holds.
package org.quillor.game;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

public final class HostTest {
    private static int failures = 0;

    private static void check(boolean ok, String what) {
        System.out.println((ok ? "ok   " : "FAIL ") + what);
        if (!ok) failures++;
    }

    // Runs script lines on this thread; true when they ran to the end (every expect held).
    private static boolean game(String script) {
        int status = QuillorGlue.run(script);
        if (status != 0) System.out.println("     script: " + QuillorGlue.message());
        return status == 0;
    }

    private static void fromHostThread(Runnable r) throws InterruptedException {
        Thread t = new Thread(r, "host-callbacks");
        t.start();
        t.join();
    }

    private static List<String> callsSince(int from) {
        List<String> all = AppActivity.calls();
        return new ArrayList<>(all.subList(from, all.size()));
    }

    public static void main(String[] args) throws Exception {
        System.load(args[0]);
        QuillorGlue.start(args[1], "");
        String mainThread = Thread.currentThread().getName();

        // A stored banner order of two networks, then launch: three preloads, in order.
        check(game("store int BannerAdUserDefalt 2\nstore string bannerAd_0 ADMOB\nstore string bannerAd_1 UNITY\nlaunch"),
              "launch runs");
        check(AppActivity.calls().equals(Arrays.asList("initInterstitial", "initBanner", "initReward")),
              "launch preloads interstitial, banner, rewarded video: " + AppActivity.calls());
        check(AppActivity.callThreads().stream().allMatch(mainThread::equals), "host calls come on the game's thread");
        check(game("expect store.AdScale.value == 1\nexpect globals.isAndroid == true\nexpect ads.BannerAd.1 == \"UNITY\""),
              "AdScale stored, isAndroid set, stored banner order read");

        // A callback from another thread changes nothing until the game's next frame.
        fromHostThread(() -> VireoActivity.ISRewardAdsAvalable(true));
        check(game("expect globals.Rewards_Ads_Valable == false"), "callback not applied off the main thread");
        check(game("frames 1\nexpect globals.Rewards_Ads_Valable == true"), "callback applied in the next frame");

        // Connectivity and an absent query method.
        AppActivity.answer("internetConnected", false);
        check(QuillorGlue.request("InternetConnected").equals("false"), "offline host answers false");
        AppActivity.answer("internetConnected", true);
        check(QuillorGlue.request("InternetConnected").equals("true"), "online host answers true");
        check(QuillorGlue.request("IsAdmobBannerAdsVisible").equals("false"), "an absent query counts as false");

        // Banner: ADMOB asked first; the host's refusal moves the request on to UNITY.
        int mark = AppActivity.calls().size();
        QuillorGlue.request("AllShowBannerAd");
        check(callsSince(mark).equals(Arrays.asList("internetConnected", "ShowBannerAdShow")),
              "banner request asks ADMOB: " + callsSince(mark));
        fromHostThread(VireoActivity::bannerAdNotShow);
        mark = AppActivity.calls().size();
        check(game("frames 1"), "frame after bannerAdNotShow");
        check(callsSince(mark).equals(Arrays.asList("showUnityBannerAd")), "next banner network: " + callsSince(mark));

        // Interstitial whose ADMOB call throws: the exception is cleared and UNITY is asked.
        AppActivity.answer("showInterstitial.throws", true);
        mark = AppActivity.calls().size();
        QuillorGlue.request("FullAdShow");
        check(callsSince(mark).equals(Arrays.asList("showInterstitial", "ShowFullUnityAds")),
              "a throwing host method counts as a refusal: " + callsSince(mark));

        // Rewarded video: ADMOB declines, UNITY shows; the first outcome settles it, a second
        // one changes nothing.
        AppActivity.answer("showRewardAd", false);
        mark = AppActivity.calls().size();
        QuillorGlue.request("RewardAdShow");
        check(callsSince(mark).equals(Arrays.asList("showRewardAd", "ShowrewardUnityAds")),
              "rewarded video moves on to UNITY: " + callsSince(mark));
        check(game("expect ads.Reward_Ad_Status == 0"), "outcome pending");
        fromHostThread(() -> {
            VireoActivity.rewardAdShowDone();
            VireoActivity.rewardAdShowFailed(2);
        });
        check(game("frames 1\nexpect ads.Reward_Ad_Status == 1"), "first outcome counts, the late failure does not");

        // Analytics event names carry the store prefix.
        mark = AppActivity.calls().size();
        QuillorGlue.request("addAnalyticsData1 Quillor_LC_12");
        check(callsSince(mark).equals(Arrays.asList("addAnalyticsData1:PS_Quillor_LC_12")),
              "analytics event: " + callsSince(mark));

        // AppActivity callbacks: sound switches and review done.
        fromHostThread(() -> {
            AppActivity.soundOff();
            AppActivity.IsReviewDone(true);
        });
        check(game("frames 1\nexpect audio.music.volume == 0.0001\nexpect audio.effects_volume == 0.001\n"
                   + "expect store.Is_Review_Done.value == true"), "soundOff and IsReviewDone applied");
        check(VireoActivity.applovinIdSet().equals(""), "applovinIdSet answers an empty string");

        // Many host threads at once while the game runs frames: every report arrives, and
        // only through the main thread.
        Thread[] threads = new Thread[4];
        for (int t = 0; t < threads.length; t++) {
            final int network = 1 + t % 2;
            threads[t] = new Thread(() -> {
                for (int i = 0; i < 200; i++) {
                    VireoActivity.ISWhichAdsBannerLoaded(network);
                    VireoActivity.ISRewardAdsAvalable(i % 2 == 0);
                }
            });
            threads[t].start();
        }
        boolean framesOk = true;
        for (int f = 0; f < 20; f++) framesOk &= game("frames 1");
        for (Thread t : threads) t.join();
        check(framesOk && game("frames 1\nexpect globals.Rewards_Ads_Valable == false\n"
                               + "expect ads.Check_Which_Ads_Banner_Globle >= 1\nexpect ads.Check_Which_Ads_Banner_Globle <= 2"),
              "concurrent callbacks settle on the main thread");

        check(AppActivity.callThreads().stream().allMatch(mainThread::equals),
              "every host call, also those a callback led to, came on the game's thread");
        QuillorGlue.stop();
        System.out.println(failures == 0 ? "all checks hold" : failures + " check(s) failed");
        System.exit(failures == 0 ? 0 : 1);
    }
}
