// The one interface between the game and its Java host: call a static host method by class,
// name and type signature, and receive the host's native callbacks. Implementations: host/jni
// (a real JVM), host/scripted (tests, the simulator), host/desktop (the desktop game).
// Callbacks may arrive on any thread; they are only ever posted to the engine's main queue.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace eng {
class MainQueue;
}

namespace host {

// The host classes the game talks to, as type paths of the host app's package.
inline constexpr const char* kPackagePath = "org/quillor/game";
inline constexpr const char* kAppActivity = "org/quillor/game/AppActivity";
inline constexpr const char* kVireoActivity = "org/quillor/game/VireoActivity";

// One argument or result of a host method: nothing (void), a boolean, an int or a text.
using Value = std::variant<std::monostate, bool, int32_t, std::string>;

// What a host call returned. `found` is false when the method could not be looked up (or the
// call raised an exception on the host side): the call counts as skipped.
struct CallResult {
    bool found = false;
    Value value;
    bool asBool() const { return found && std::holds_alternative<bool>(value) && std::get<bool>(value); }
};

class Host {
public:
    virtual ~Host() = default;
    // Calls the static method `name` of the host class `cls` whose type signature is `signature`
    // ("()Z", "(Ljava/lang/String;)V"), with `args` matching the signature's parameters.
    virtual CallResult callStatic(const std::string& cls, const std::string& name,
                                  const std::string& signature, const std::vector<Value>& args) = 0;
    // Whether the banner strip is left clear while offline. The phone's host draws it black as
    // the layout reserves it; a window's host (desktop, web) may leave no black slab instead.
    virtual bool keepsOfflineStripClear() const { return false; }
};

// The host in use. With none installed every method is absent.
void setHost(Host* h);
Host* currentHost();

// The calls the game makes. A method that cannot be called is skipped; a query counts as false.
void callVoid(const std::string& cls, const std::string& name, const std::string& signature,
              const std::vector<Value>& args = {});
bool callBool(const std::string& cls, const std::string& name, const std::string& signature,
              const std::vector<Value>& args = {});

// Parameter types of a JNI method signature, as Value alternatives: 'Z' bool, 'I' int,
// 'S' text (Ljava/lang/String;); returns false for anything else. `ret` receives the result
// type letter ('V' void, 'Z', 'I', 'S').
bool parseSignature(const std::string& signature, std::string& params, char& ret);

// --- native callbacks ------------------------------------------------------------------------
// A native method a host class calls. `run` executes on the engine's main thread with the
// arguments the host passed (already checked against `signature`). `immediate`, when set,
// answers a method that returns a value on the caller's thread; it must touch no game state.
struct NativeMethod {
    std::string cls;        // "AppActivity" or "VireoActivity"
    std::string name;       // "soundOn"
    std::string signature;  // "()V", "(Z)V", "(I)V", "()Ljava/lang/String;"
    std::function<void(const std::vector<Value>&)> run;
    std::function<Value()> immediate;
};

// The table of native methods the game exports; the game installs it at its entry point.
void setNativeMethods(std::vector<NativeMethod> methods);
std::optional<NativeMethod> findNativeMethod(const std::string& name);  // by name (unique)
std::vector<NativeMethod> nativeMethods();

// The queue callbacks are handed to. Until one is attached (the engine does not exist yet)
// callbacks wait here and are posted, in order, when it is.
void attachMainQueue(eng::MainQueue* queue);
void detachMainQueue();

// Delivers a callback from any thread: checks the arguments against the method's signature,
// then posts the call to the main queue. Returns false (and logs) for an unknown method or
// arguments that do not match; the immediate result, if any, goes to `result`.
bool deliver(const std::string& name, const std::vector<Value>& args, Value* result = nullptr);

// Text form of a value for logs and diagnostics.
std::string describe(const Value& v);

}  // namespace host
