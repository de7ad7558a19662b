// The host interface's shared part: the installed host, the boolean/void call helpers, the
// native-method table and the hand-off of callbacks to the engine's main queue.
#include "host/host.h"

#include <cstdio>
#include <mutex>

#include "engine/main_queue.h"

namespace host {

namespace {

// Not owned: whoever installs a host keeps it alive until another, or null, replaces it.
Host* g_host = nullptr;

// Callback state is reached from host threads: everything below is guarded by g_mutex.
std::mutex g_mutex;
std::vector<NativeMethod> g_methods;
eng::MainQueue* g_queue = nullptr;
// Calls delivered while no queue is attached, oldest first.
std::vector<std::function<void()>> g_waiting;

// `type` is a parameter letter from parseSignature. A void value fits none of them.
bool matches(const Value& v, char type) {
    switch (type) {
    case 'Z': return std::holds_alternative<bool>(v);
    case 'I': return std::holds_alternative<int32_t>(v);
    case 'S': return std::holds_alternative<std::string>(v);
    default: return false;
    }
}

}  // namespace

void setHost(Host* h) { g_host = h; }
Host* currentHost() { return g_host; }

void callVoid(const std::string& cls, const std::string& name, const std::string& signature,
              const std::vector<Value>& args) {
    if (g_host) g_host->callStatic(cls, name, signature, args);
}

bool callBool(const std::string& cls, const std::string& name, const std::string& signature,
              const std::vector<Value>& args) {
    // No host, an unknown method and a result that is not a boolean all come out as false.
    return g_host && g_host->callStatic(cls, name, signature, args).asBool();
}

// Writes one letter per parameter, so the length of `params` is the argument count:
// "(ZLjava/lang/String;)V" gives "ZS" and 'V'. On failure `params` may hold the letters read so
// far.
bool parseSignature(const std::string& signature, std::string& params, char& ret) {
    static const std::string kString = "Ljava/lang/String;";
    params.clear();
    if (signature.empty() || signature[0] != '(') return false;
    size_t i = 1;
    while (i < signature.size() && signature[i] != ')') {
        char c = signature[i];
        if (c == 'Z' || c == 'I') {
            params += c;
            ++i;
        } else if (signature.compare(i, kString.size(), kString) == 0) {
            params += 'S';
            i += kString.size();
        } else {
            return false;
        }
    }
    // The closing parenthesis was never reached.
    if (i >= signature.size()) return false;
    std::string rest = signature.substr(i + 1);
    // The whole remainder must be one type, so trailing text is refused.
    if (rest == "V" || rest == "Z" || rest == "I") ret = rest[0];
    else if (rest == kString) ret = 'S';
    else return false;
    return true;
}

void setNativeMethods(std::vector<NativeMethod> methods) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_methods = std::move(methods);
}

// Returns a copy, which stays valid after the lock is released even if the table is replaced.
std::optional<NativeMethod> findNativeMethod(const std::string& name) {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (const auto& m : g_methods)
        if (m.name == name) return m;
    return std::nullopt;
}

std::vector<NativeMethod> nativeMethods() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_methods;
}

// The waiting calls are posted under the lock, so a callback arriving meanwhile on another thread
// cannot overtake them. A null queue makes later callbacks wait again and keeps those already
// waiting.
void attachMainQueue(eng::MainQueue* queue) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_queue = queue;
    if (!g_queue) return;
    for (auto& task : g_waiting) g_queue->post(std::move(task));
    g_waiting.clear();
}

// Unlike attaching null, this also drops the calls still waiting.
void detachMainQueue() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_queue = nullptr;
    g_waiting.clear();
}

bool deliver(const std::string& name, const std::vector<Value>& args, Value* result) {
    // Held to the end because `method` points into g_methods. `immediate` therefore runs under the
    // lock and must not call back into functions here that take it, such as deliver() or
    // nativeMethods().
    std::lock_guard<std::mutex> lock(g_mutex);
    const NativeMethod* method = nullptr;
    for (const auto& m : g_methods)
        if (m.name == name) method = &m;
    // Diagnostics go straight to standard error: the engine's log belongs to the main thread.
    if (!method) {
        std::fprintf(stderr, "host: no native method %s\n", name.c_str());
        return false;
    }
    std::string params;
    char ret = 'V';
    // The equal sizes checked here keep params[i] in range in the loop below.
    bool ok = parseSignature(method->signature, params, ret) && params.size() == args.size();
    for (size_t i = 0; ok && i < args.size(); ++i) ok = matches(args[i], params[i]);
    if (!ok) {
        std::fprintf(stderr, "host: %s%s called with %zu unfitting argument(s)\n", name.c_str(),
                     method->signature.c_str(), args.size());
        return false;
    }
    // A method may have both parts: `immediate` answers now on the caller's thread, `run` is
    // queued as well.
    if (method->immediate) {
        Value v = method->immediate();
        if (result) *result = std::move(v);
    }
    if (method->run) {
        // Captures copies, since the task can outlive both the caller's arguments and the method
        // table.
        auto task = [run = method->run, args] { run(args); };
        if (g_queue) g_queue->post(std::move(task));
        else g_waiting.push_back(std::move(task));
    }
    return true;
}

// Text is put in quotes, so the string "true" can be told from the boolean; quotes inside it are
// not escaped.
std::string describe(const Value& v) {
    if (std::holds_alternative<bool>(v)) return std::get<bool>(v) ? "true" : "false";
    if (std::holds_alternative<int32_t>(v)) return std::to_string(std::get<int32_t>(v));
    if (std::holds_alternative<std::string>(v)) return "\"" + std::get<std::string>(v) + "\"";
    return "void";
}

}  // namespace host
