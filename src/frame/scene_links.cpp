// The links from the code below the scenes up to them.
#include "frame/scene_links.h"

SceneLinks sceneLinks;

void showTitle() {
    if (sceneLinks.showTitle) sceneLinks.showTitle();
}

bool enterLinkedMap() {
    return sceneLinks.enterMap ? sceneLinks.enterMap() : false;
}

void stepLinkedMapVertically(int reload) {
    if (sceneLinks.stepMapVertically) sceneLinks.stepMapVertically(reload);
}

void retryFromLinkedEntrance() {
    if (sceneLinks.retryFromEntrance) sceneLinks.retryFromEntrance();
}
