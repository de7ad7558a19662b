// The saved game in the browser: the same serialised form as the file store, kept under one
// localStorage key and written through at every flush. A store the browser refuses (full, or
// no storage for this page) is said on the page and in the console; the game goes on with the
// values in memory and the stored copy is left as it was. A damaged stored copy is set aside
// under a second key, never overwritten.
#pragma once
#include <string>

#include "engine/store.h"

namespace eng {

class BrowserStore : public Store {
public:
    // Reads the saved game under `key`; `problem` receives a message when it could not be.
    explicit BrowserStore(std::string key, std::string* problem = nullptr);
    void flush() override;
    // Whether the last flush reached the browser's storage.
    bool lastFlushStored() const { return stored_; }

private:
    std::string key_;
    bool readOnly_ = false, stored_ = true;
};

// Says what the player should know about on the page, and in the browser's console (as an
// error when it is a problem).
void pageNotice(const std::string& text, bool problem = true);
// Takes the page's notice away again (the problem is over).
void clearPageNotice();

}  // namespace eng
