// The JNI host: calls static methods of the host classes through a real JVM (FindClass,
// GetStaticMethodID, CallStatic...MethodA on an attached thread). Every lookup and call checks
// and clears a pending Java exception, logs it and counts as skipped; local references are
// deleted. Built against the JDK's jni.h.
#pragma once
#include <jni.h>

#include "host/host.h"

namespace host {

class JniHost : public Host {
public:
    CallResult callStatic(const std::string& cls, const std::string& name, const std::string& signature,
                          const std::vector<Value>& args) override;
};

// The JVM the library was loaded into (kept by JNI_OnLoad), and the calling thread's
// environment (the thread is attached when it is not yet).
JavaVM* javaVM();
JNIEnv* threadEnv();

// Converts a Java string to UTF-8 text.
std::string fromJava(JNIEnv* env, jstring s);

}  // namespace host
