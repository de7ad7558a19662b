// The game library's glue: start the game, run simulator script lines on this thread (the
// game's main thread), read its state as JSON, and make the requests the screens make.
package org.quillor.game;

public final class QuillorGlue {
    public static native void start(String assetsDir, String storeFile);
    public static native int run(String script);
    public static native String message();
    public static native String dump();
    public static native String request(String op);
    public static native void stop();
}
