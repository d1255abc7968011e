// Ways back up to the scenes and the map entry for the code below them:
// Escape and the end of a game over lead to the title (or, with the retry
// assist, back to the map's entrance), the hero walking off
// the top or bottom of a map and the demo moving on enter another map. The
// game connects the links once at start-up, before the first frame.
#pragma once

struct SceneLinks {
    void (*showTitle)() = nullptr;                   // sets up the title scene afresh
    bool (*enterMap)() = nullptr;                    // enters the map named by area.mapName
    void (*stepMapVertically)(int reload) = nullptr; // see field/map_entry.h
    void (*retryFromEntrance)() = nullptr;           // see field/retry.h
};
extern SceneLinks sceneLinks;

// Each follows its link; before the links are connected nothing happens
// (and enterLinkedMap returns false).
void showTitle();
bool enterLinkedMap();
void stepLinkedMapVertically(int reload);
void retryFromLinkedEntrance();
