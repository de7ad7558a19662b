// Test ad activity: the native methods through which the host reports ad outcomes.
package org.quillor.game;

public final class VireoActivity {
    public static native void bannerAdNotShow();
    public static native void openadCloseAnroid();
    public static native void bannerAdScaleGet(int kind);
    public static native void bannerAdScaleFaild();
    public static native void fulladClose();
    public static native void rewardAdShowDone();
    public static native void rewardAdShowFailed(int code);
    public static native void ISRewardAdsAvalable(boolean ready);
    public static native void ISWhichAdsBannerLoaded(int network);
    public static native void ISWhichAdsInterstitialLoaded(int network);
    public static native String applovinIdSet();
}
