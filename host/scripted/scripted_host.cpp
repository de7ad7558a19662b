// The scripted host's answers and call record.
#include "host/scripted/scripted_host.h"

namespace host {

CallResult ScriptedHost::callStatic(const std::string& cls, const std::string& name,
                                    const std::string& signature, const std::vector<Value>& args) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the method name is looked up, so methods of the same name in different classes share
    // one setting.
    bool absent = missing_.count(name) != 0;
    // Recorded before the early return, so calls to absent methods appear too, with found false.
    calls_.push_back({cls, name, signature, args, !absent});
    CallResult r;
    if (absent) return r;
    r.found = true;
    std::string params;
    char ret = 'V';
    // A signature that cannot be parsed is treated as void: the call still counts as found, and
    // its value stays at the default.
    if (!parseSignature(signature, params, ret)) ret = 'V';
    if (ret == 'Z') {
        // Uses find, so asking about a method without a set answer yields false and adds no entry.
        auto it = answers_.find(name);
        r.value = it != answers_.end() && it->second;
    } else if (ret == 'I') {
        r.value = int32_t{0};
    } else if (ret == 'S') {
        r.value = std::string();
    }
    return r;
}

// Setting an answer also makes the method present again, undoing an earlier setMissing.
void ScriptedHost::setAnswer(const std::string& method, bool answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_[method] = answer;
    missing_.erase(method);
}

void ScriptedHost::setMissing(const std::string& method, bool missing) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (missing) missing_.insert(method);
    else missing_.erase(method);
}

// Forgets the record only; answers and absent methods stay in force.
void ScriptedHost::clearCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
}

std::vector<RecordedCall> ScriptedHost::calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy made under the lock, so later calls do not disturb the caller's list.
    return calls_;
}

std::vector<std::string> ScriptedHost::methodNames() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> names;
    for (const auto& c : calls_) names.push_back(c.method);
    return names;
}

int ScriptedHost::countOf(const std::string& method) const {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    // The comparison adds 1 or 0, and absent calls count as well.
    for (const auto& c : calls_) n += c.method == method;
    return n;
}

}  // namespace host
