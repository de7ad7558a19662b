// A store the game cannot write (a full disk, a read-only folder): the player is told once on
// screen, the game plays on, every write tries again, and the log says it once.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "app/node_tags.h"
#include "app/screen_support.h"
#include "app/store_keys.h"
#include "bridge/NativeBridge.h"
#include "engine/device.h"
#include "game_fixture.h"

namespace {

namespace fs = std::filesystem;

// Swaps the game's store for a file in a folder named after the process id, then makes its writes
// fail and recover while the game runs. The tests write through NativeBridge and look at three
// outcomes: the on-screen notice, the log and the store's failure count. The constructor installs
// the store before a test calls launch(), so a test can break writes either before the game starts
// or while it is running.
struct StoreTrouble : GameTest {
    fs::path dir = fs::temp_directory_path() / ("quillor_trouble_" + std::to_string(::getpid()));
    std::string path = (dir / "UserDefault.store").string();

    StoreTrouble() {
        // Clearing first matters because process ids are reused: a leftover .tmp folder would make
        // writes fail from the start.
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine.setStore(std::make_unique<eng::FileStore>(path));
    }
    ~StoreTrouble() override { fs::remove_all(dir); }
    // Taking the temporary file's name makes every write fail, as a full disk does.
    void breakWrites() { fs::create_directory(path + ".tmp"); }
    void mendWrites() { fs::remove(path + ".tmp"); }

    // An empty string stands for no scene, no notice, no children or a first child that is not a
    // label.
    std::string noticeText() {
        eng::Scene* scene = engine.director().getRunningScene();
        eng::Node* notice = scene ? scene->getChildByTag(kTagNotice) : nullptr;
        if (!notice || notice->getChildren().empty()) return "";
        auto* label = dynamic_cast<eng::Label*>(notice->getChildren().front());
        return label ? label->getString() : "";
    }
    int storeErrors() {
        int n = 0;
        for (const eng::LogLine& l : eng::logLines()) n += l.priority == eng::LogPriority::Error && l.tag == "store";
        return n;
    }
};

TEST_F(StoreTrouble, APlayerIsToldOnceAndEveryWriteTriesAgain) {
    launch();
    advance(6);
    ASSERT_EQ(sceneName(), "Main_Screen");
    EXPECT_EQ(noticeText(), "");

    breakWrites();
    // Emptied after the launch so that storeErrors() counts just the lines from the broken writes.
    eng::clearLog();
    NativeBridge::SetUserDefaultInt(store_key::Coin_Count, 40);
    EXPECT_EQ(noticeText(), kNotSavedText);
    advance(6);
    EXPECT_EQ(noticeText(), "") << "the notice goes away by itself";
    // Ten writes of 41 to 50 follow the failed 40, which gives the 11 failures and the final 50
    // expected below.
    for (int i = 0; i < 10; ++i) NativeBridge::SetUserDefaultInt(store_key::Coin_Count, 41 + i);
    frames(1);
    EXPECT_EQ(noticeText(), "") << "told once, not at every write";
    EXPECT_EQ(storeErrors(), 1) << "logged once";
    EXPECT_EQ(engine.store().writeFailures(), 11) << "every write tried";
    EXPECT_EQ(storedInt(store_key::Coin_Count), 50) << "the game plays on with what it has";

    mendWrites();
    NativeBridge::SetUserDefaultInt(store_key::Coin_Count, 60);
    // A second FileStore on the same path shows what reached the disk, not what the running game
    // holds in memory.
    EXPECT_EQ(eng::FileStore(path).getIntegerForKey(store_key::Coin_Count), 60) << "the next write saves everything";
    EXPECT_EQ(noticeText(), "");

    breakWrites();
    NativeBridge::SetUserDefaultInt(store_key::Coin_Count, 61);
    EXPECT_EQ(noticeText(), kNotSavedText) << "failing again after a good write is news again";
}

TEST_F(StoreTrouble, AStoreUnwritableFromTheStartIsToldOnTheSplash) {
    // Must come before launch(), so that the first-launch defaults already meet a store that
    // cannot be written.
    breakWrites();
    launch();
    frames(2);
    EXPECT_EQ(sceneName(), "SplaceScreen");
    EXPECT_EQ(noticeText(), kNotSavedText);
    advance(6);
    EXPECT_EQ(sceneName(), "Main_Screen");
    EXPECT_EQ(storedInt(store_key::Count_Level), 1) << "the first-launch defaults are there for this session";
}

}  // namespace
