// localStorage through the page's JavaScript: every access may throw (storage off for this
// page, quota reached), and each failure comes back as a message instead.
#include "engine/web/web_store.h"

#include <emscripten.h>

#include <cstdlib>
#include <ctime>

#include "engine/device.h"

namespace {

// "-" nothing stored; "+" then the text; "!" then why it could not be read.
EM_JS(char*, quillor_store_read, (const char* key), {
    var text;
    try {
        var v = window.localStorage.getItem(UTF8ToString(key));
        text = v === null ? "-" : "+" + v;
    } catch (e) {
        text = "!" + e.name + ": " + e.message;
    }
    var n = lengthBytesUTF8(text) + 1, p = _malloc(n);
    stringToUTF8(text, p, n);
    return p;
});

// null when stored, or why not.
EM_JS(char*, quillor_store_write, (const char* key, const char* value), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 0;
    } catch (e) {
        var text = e.name + ": " + e.message, n = lengthBytesUTF8(text) + 1, p = _malloc(n);
        stringToUTF8(text, p, n);
        return p;
    }
});

EM_JS(void, quillor_notice, (const char* text, int problem), {
    var t = UTF8ToString(text);
    if (problem) console.error("quillor: " + t);
    else console.log("quillor: " + t);
    if (typeof quillorNotice === "function") quillorNotice(t);
});

EM_JS(void, quillor_notice_clear, (), {
    if (typeof quillorNotice === "function") quillorNotice("");
});

std::string take(char* p) {
    std::string s = p ? p : "";
    std::free(p);
    return s;
}

}  // namespace

namespace eng {

void pageNotice(const std::string& text, bool problem) { quillor_notice(text.c_str(), problem ? 1 : 0); }
void clearPageNotice() { quillor_notice_clear(); }

BrowserStore::BrowserStore(std::string key, std::string* problem) : key_(std::move(key)) {
    std::string got = take(quillor_store_read(key_.c_str()));
    if (got.empty() || got[0] == '-') return;
    if (got[0] == '!') {
        stored_ = false;
        if (problem) *problem = "the saved game cannot be read (" + got.substr(1) + "): this session is not kept";
        return;
    }
    std::string text = got.substr(1), why;
    if (FileStore::parse(text, values_, &why)) return;
    values_.clear();
    // Keep the damaged copy where a player or a developer can still find it.
    std::string aside = key_ + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string refused = take(quillor_store_write(aside.c_str(), text.c_str()));
    if (!refused.empty()) readOnly_ = true;
    if (problem)
        *problem = "the saved game (localStorage \"" + key_ + "\") is damaged: " + why +
                   (readOnly_ ? "; it could not be set aside (" + refused + "), so it is left as it is and this session is not kept"
                              : "; it is kept as \"" + aside + "\" and the game starts afresh");
}

void BrowserStore::flush() {
    ++flushes_;
    if (readOnly_) return;
    std::string refused = take(quillor_store_write(key_.c_str(), FileStore::serialise(values_).c_str()));
    if (refused.empty()) {
        if (!stored_) clearPageNotice();
        stored_ = true;
        return;
    }
    if (stored_) pageNotice("the game could not be saved (" + refused + "); it goes on, and is saved again at the next change");
    stored_ = false;
}

}  // namespace eng
