// The JNI host's calls into the JVM and the library's load hook.
#include "host/jni/jni_host.h"

#include "engine/device.h"

namespace host {

namespace {

// Stays null until JNI_OnLoad stores the JVM here. Names of an unnamed namespace are visible in
// the enclosing one, so JNI_OnLoad can reach it as host::g_vm from outside the namespace.
JavaVM* g_vm = nullptr;

// Clears a pending exception; true when there was one (its trace goes to standard error and
// a line to the debug log). Host calls are made on the game's main thread only.
bool exceptionCleared(JNIEnv* env, const char* what, const std::string& name) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionDescribe();  // prints and clears
    env->ExceptionClear();
    eng::logPrint(eng::LogPriority::Warn, "host", "%s %s raised an exception; call skipped", what, name.c_str());
    return true;
}

}  // namespace

JavaVM* javaVM() { return g_vm; }

JNIEnv* threadEnv() {
    if (!g_vm) return nullptr;
    JNIEnv* env = nullptr;
    // A thread the JVM already knows gets its existing environment here; only when this fails does
    // the attach below run. A JNIEnv belongs to one thread, so it is looked up per call and not
    // stored.
    if (g_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK) return env;
    if (g_vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
    return env;
}

std::string fromJava(JNIEnv* env, jstring s) {
    if (!s) return {};
    const char* chars = env->GetStringUTFChars(s, nullptr);
    std::string text = chars ? chars : "";
    // The characters are JVM-owned until released, which is why they are copied into text first.
    if (chars) env->ReleaseStringUTFChars(s, chars);
    return text;
}

CallResult JniHost::callStatic(const std::string& cls, const std::string& name, const std::string& signature,
                               const std::vector<Value>& args) {
    CallResult result;
    JNIEnv* env = threadEnv();
    std::string params;
    char ret = 'V';
    if (!env || !parseSignature(signature, params, ret) || params.size() != args.size()) return result;

    jclass klass = env->FindClass(cls.c_str());
    // A failed lookup leaves a Java exception pending, and most JNI functions must not be called
    // in that state, so it is cleared before anything else.
    if (exceptionCleared(env, "FindClass", cls) || !klass) return result;
    jmethodID method = env->GetStaticMethodID(klass, name.c_str(), signature.c_str());
    if (exceptionCleared(env, "GetStaticMethodID", name + signature) || !method) {
        env->DeleteLocalRef(klass);
        return result;
    }

    std::vector<jvalue> values(args.size());
    // Keeps each string made for an argument, so that the loop at the end deletes them even when a
    // later argument is refused.
    std::vector<jstring> strings;
    bool argsOk = true;
    for (size_t i = 0; i < args.size(); ++i) {
        const Value& a = args[i];
        if (params[i] == 'Z' && std::holds_alternative<bool>(a)) {
            values[i].z = std::get<bool>(a) ? JNI_TRUE : JNI_FALSE;
        } else if (params[i] == 'I' && std::holds_alternative<int32_t>(a)) {
            values[i].i = std::get<int32_t>(a);
        } else if (params[i] == 'S' && std::holds_alternative<std::string>(a)) {
            jstring s = env->NewStringUTF(std::get<std::string>(a).c_str());
            if (exceptionCleared(env, "NewStringUTF", name) || !s) {
                argsOk = false;
                break;
            }
            strings.push_back(s);
            values[i].l = s;
        } else {
            // There is no conversion between types: an int32_t given for a Z parameter ends the
            // loop, and the Java method is not called.
            argsOk = false;
            break;
        }
    }

    if (argsOk) {
        const jvalue* argv = values.empty() ? nullptr : values.data();
        switch (ret) {
        case 'V':
            env->CallStaticVoidMethodA(klass, method, argv);
            result.value = std::monostate{};
            break;
        case 'Z':
            result.value = env->CallStaticBooleanMethodA(klass, method, argv) == JNI_TRUE;
            break;
        case 'I':
            result.value = static_cast<int32_t>(env->CallStaticIntMethodA(klass, method, argv));
            break;
        case 'S': {
            auto s = static_cast<jstring>(env->CallStaticObjectMethodA(klass, method, argv));
            // Reading the string is not allowed while an exception is pending, so the value is
            // left alone then and the check after the switch deals with it.
            if (!env->ExceptionCheck()) result.value = fromJava(env, s);
            if (s) env->DeleteLocalRef(s);
            break;
        }
        }
        result.found = !exceptionCleared(env, "call of", name + signature);
        // After an exception the returned number or boolean means nothing, so it is dropped and
        // the caller sees an empty value with found false.
        if (!result.found) result.value = std::monostate{};
    }
    for (jstring s : strings) env->DeleteLocalRef(s);
    env->DeleteLocalRef(klass);
    return result;
}

}  // namespace host

// The JVM calls this when it loads the library, and the return value states the JNI version
// needed, the same one threadEnv asks for. Until then threadEnv returns null and callStatic gives
// back its untouched result.
extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    host::g_vm = vm;
    return JNI_VERSION_1_6;
}
