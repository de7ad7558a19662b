// The scripted host: answers set by a test or a simulator script, and a record of every call
// the game made, in order. Default: every method present, every boolean query answers false.
#pragma once
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "host/host.h"

namespace host {

struct RecordedCall {
    std::string cls, method, signature;
    std::vector<Value> args;
    bool found = true;  // false when the method was made absent
};

class ScriptedHost : public Host {
public:
    CallResult callStatic(const std::string& cls, const std::string& name,
                          const std::string& signature, const std::vector<Value>& args) override;

    // The answer of a "()Z" (or any boolean) method, by name.
    void setAnswer(const std::string& method, bool answer);
    // Makes a method absent (its lookup fails) or present again.
    void setMissing(const std::string& method, bool missing = true);
    void clearCalls();
    std::vector<RecordedCall> calls() const;
    // The names of the calls made so far, in order (absent ones included).
    std::vector<std::string> methodNames() const;
    int countOf(const std::string& method) const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, bool> answers_;
    std::set<std::string> missing_;
    std::vector<RecordedCall> calls_;
};

}  // namespace host
