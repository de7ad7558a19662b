// Show_Notice and Show_Offer: the small notices that tell the player what the game cannot do
// (see the header).
#include "app/node_tags.h"
#include "app/screen_support.h"

namespace {

// A dark band with one label per line and `below` units of room under them, centred across the
// visible area just above its middle (on the home screen: between the title and Play).
eng::ColorLayer* makeBand(const std::vector<std::string>& lines, float width, float below) {
    const eng::Size visible = eng::director().getVisibleSize();
    std::vector<eng::Label*> labels;
    // The 28 is 14 units of padding at the top and 14 at the bottom. One label 36 high makes a
    // band of 28 + 36 + 8 = 72, before `below` is added.
    float widest = 0, height = 28;
    for (const std::string& line : lines) {
        eng::Label* label = eng::Label::createWithTTF(line, "POETSENONE.ttf", 30);
        label->enableOutline({0, 1, 65, 255}, 2);
        widest = std::max(widest, label->getContentSize().width);
        height += label->getContentSize().height + 8;
        labels.push_back(label);
    }
    // The requested width is a minimum, and the 20 unit margin on each side of the visible area
    // wins over it. In a 640 wide view the band stops at 600.
    width = std::min(visible.width - 40, std::max(width, widest + 60));
    height += below;
    eng::ColorLayer* band = eng::ColorLayer::create({0, 1, 65, 230}, width, height);
    band->setPosition((visible.width - width) / 2, visible.height * 0.56f - height / 2);
    float y = height - 14;
    for (eng::Label* label : labels) {
        const float h = label->getContentSize().height;
        // Only a label that hit the width cap shrinks: 700 wide in a 600 band scales to 570 / 700,
        // about 0.81. Its row keeps the unscaled height, so the line spacing doesn't change.
        if (label->getContentSize().width > width - 30) label->setScale((width - 30) / label->getContentSize().width);
        label->setPosition(width / 2, y - h / 2);
        y -= h + 8;
        band->addChild(label);
    }
    return band;
}

}  // namespace

eng::Node* Show_Notice(const std::string& text, float seconds) {
    eng::Director& director = eng::director();
    eng::Scene* scene = director.getRunningScene();
    // During a scene change there may be no running scene, so the transition scene takes the
    // notice instead.
    if (!scene) scene = director.getTransitionScene();
    if (!scene) return nullptr;
    if (eng::Node* old = scene->getChildByTag(kTagNotice)) old->removeFromParent();

    eng::ColorLayer* band = makeBand({text}, 0, 0);
    // Above every popup and the banner strip.
    scene->addChild(band, 100000, kTagNotice);
    band->setOpacity(0);
    // 230 is the alpha the band was created with. With the default 3 seconds the whole run lasts
    // 3.6, and removing the band takes its labels along.
    band->runAction(eng::sequence({eng::fadeTo(0.2f, 230), eng::delay(seconds), eng::fadeOut(0.4f), eng::removeSelf()}));
    // Labels fade on their own actions because they go to full opacity while the band stops at
    // 230; keep both sets of times equal.
    for (eng::Node* label : band->getChildren()) {
        label->setOpacity(0);
        label->runAction(eng::sequence({eng::fadeIn(0.2f), eng::delay(seconds), eng::fadeOut(0.4f)}));
    }
    return band;
}

// `parent` must not be null. Offers and notices share a tag, so either replaces the other on the
// same parent.
eng::Node* Show_Offer(eng::Node* parent, const std::string& text, const std::string& button) {
    if (eng::Node* old = parent->getChildByTag(kTagNotice)) old->removeFromParent();
    eng::Label* label = button.empty() ? nullptr : eng::Label::createWithTTF(button, "POETSENONE.ttf", 30);
    const eng::Size size = label ? label->getContentSize() : eng::Size();
    // The extra 34 is the button's 14 unit offset from the bottom plus its 20 units of added
    // height, which leaves 22 units between button and text. Without a button the size is zero and
    // no room is added.
    eng::ColorLayer* band = makeBand({text}, size.width + 100, label ? size.height + 34 : 0);
    parent->addChild(band, 100000, kTagNotice);
    if (label) {
        label->enableOutline({120, 50, 0, 255}, 2);
        eng::ColorLayer* press = eng::ColorLayer::create({255, 170, 20, 255}, size.width + 50, size.height + 20);
        press->setPosition((band->getContentSize().width - press->getContentSize().width) / 2, 14);
        label->setPosition(press->getContentSize().width / 2, press->getContentSize().height / 2);
        press->addChild(label);
        band->addChild(press, 1, kTagNoticeButton);
    }
    band->setOpacity(0);
    band->runAction(eng::fadeTo(0.2f, 230));
    return band;
}
