// Show_Notice: the small notice that tells the player what the game cannot do (see the header).
#include "app/screen_support.h"

eng::Node* Show_Notice(const std::string& text, float seconds) {
    eng::Director& director = eng::director();
    eng::Scene* scene = director.getRunningScene();
    if (!scene) scene = director.getTransitionScene();
    if (!scene) return nullptr;
    if (eng::Node* old = scene->getChildByTag(kTagNotice)) old->removeFromParent();

    const eng::Size visible = director.getVisibleSize();
    eng::Label* label = eng::Label::createWithTTF(text, "POETSENONE.ttf", 30);
    label->enableOutline({0, 1, 65, 255}, 2);
    const float width = std::min(visible.width - 40, label->getContentSize().width + 60);
    if (label->getContentSize().width > width - 30) label->setScale((width - 30) / label->getContentSize().width);
    const float height = label->getContentSize().height + 28;
    eng::ColorLayer* band = eng::ColorLayer::create({0, 1, 65, 215}, width, height);
    band->setPosition((visible.width - width) / 2, visible.height * 0.66f - height / 2);
    label->setPosition(width / 2, height / 2);
    band->addChild(label);
    // Above every popup and the banner strip.
    scene->addChild(band, 100000, kTagNotice);
    band->setOpacity(0);
    band->runAction(eng::sequence({eng::fadeTo(0.2f, 215), eng::delay(seconds), eng::fadeOut(0.4f), eng::removeSelf()}));
    label->setOpacity(0);
    label->runAction(eng::sequence({eng::fadeIn(0.2f), eng::delay(seconds), eng::fadeOut(0.4f)}));
    return band;
}
