// The route bot's itinerary played act after act: keys held, walks and
// searches, boss fights (with the life potion drunk in time), switches,
// boxes, the shot kind chosen, shopping.
#include "bot.h"

#include "enemies/enemies.h"
#include "enemies/enemy_shots.h"
#include "frame/game_state.h"
#include "hero/player_state.h"
#include "items/item_boxes.h"
#include "items/item_catalogue.h"
#include "kit/headless.h"
#include "kit/input_script.h"
#include "kit/system.h"
#include "player/player.h"
#include "screens/shop.h"
#include "world/area.h"
#include "world/tile_map.h"
#include "world/world_flags.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace routebot {

Tour tour;

constexpr int touchLimit = 120;
constexpr int padMenu = 1024;
// In a fight the hero drinks his life potion (through the field menu) when
// his life falls this low.
constexpr int drinkAtLife = 30;

// The field menu's keys that drink the potion: open the menu, down to the
// potion, decide, answer yes, close it again.
std::vector<int> drinkingKeys() {
    const std::pair<int, int> presses[] = {{padMenu, 1}, {0, 30}, {padDown, 40}, {0, 10}, {padZ, 1}, {0, 20},
                                           {padUp, 6},   {0, 15}, {padZ, 1},     {0, 30}, {padX, 1}, {0, 40}};
    std::vector<int> keys;
    for (auto [pad, frames] : presses) keys.insert(keys.end(), static_cast<size_t>(frames), pad);
    return keys;
}

// Fighting: the potion is drunk before the life runs out; then the fight goes on.
int fightFrame(int frame) {
    bool copy = bot.reportPipe >= 0;
    // Beaten: the hero stands through the boss's last explosions.
    if (!copy && worldFlags.bossDefeated[bot.goalBoss] != 0)
        return bossFinale.bossFinaleTimer > 0 ? 0 : actOver();
    if (!copy && tour.drink.empty() && player.ownedItem[ownedLifePotion] == 1 && player.life > 0 &&
        player.life <= drinkAtLife && !goalReached()) {
        std::fprintf(stderr, "routebot: frame %d: drinking the life potion at life %d\n", frame, player.life);
        tour.drink = drinkingKeys();
        tour.drunk = 0;
    }
    if (!tour.drink.empty()) {
        if (tour.drunk < tour.drink.size()) {
            bot.inMenu = true;
            return tour.drink[tour.drunk++];
        }
        tour.drink.clear();
        if (player.ownedItem[ownedLifePotion] == 1) finish("the life potion was not drunk");
        // The search goes on in steps from here.
        bot.actStart = frame - 1;
    }
    return greedyFrame(frame);
}
// Clearing the way: the greedy search without a goal, for the step's frames.
int clearFrame(const routebot::Act& act, int frame) {
    if (bot.reportPipe < 0 && frame > bot.actStart + act.frames) return actOver();
    return greedyFrame(frame);
}
constexpr int boxHold = 4, boxOpenLimit = 240, boxAfterClose = 20;

int actOver() {
    if (!tour.active) finish("goal reached");
    bot.done = true;
    return 0;
}

void beginAct(const routebot::Act& act, int frame) {
    using routebot::Act;
    bot.actStart = frame - 1;
    bot.planWalk = act.kind == Act::walk;
    bot.switchColumn = act.kind == Act::walk ? act.column : -1;
    bot.switchRow = act.row;
    bot.planGoal = routebot::PlanGoal{act.spots, act.top, act.bottom};
    bot.goalMap = act.kind == Act::walk || act.kind == Act::seek ? act.map : std::string();
    bot.goalBoss = act.kind == Act::fight ? act.boss : -1;
    bot.goalColumn = -1;
    bot.fightMap.clear();
    bot.range = act.range;
    bot.toward = act.toward;
    resetWalk();
    tour.box = -1;
    tour.boxOpenedAt = -1;
    tour.shopKeys.clear();
    if (act.kind == Act::openBox)
        for (int i = 0; i < itemBoxCapacity; ++i)
            if (itemBoxes[i].column == act.column && itemBoxes[i].row == act.row) tour.box = i;
    if (bot.marks.empty() || bot.marks.back().second != act.step) {
        bot.marks.push_back({frame, act.step});
        std::fprintf(stderr, "routebot: frame %d (%s, life %d): %s\n", frame, liveMapName().c_str(),
                     player.life, act.step.c_str());
    }
    tour.begun = true;
}

// Walking into a switch until it is used.
int touchFrame(const routebot::Act& act, int frame) {
    for (int i = 0; i < mapSwitchCount; ++i) {
        const MapSwitch& s = mapSwitches[i];
        if (s.column == act.column && s.row == act.row && s.present == 0) return actOver();
    }
    if (frame - bot.actStart > touchLimit) finish("the switch was not used");
    int target = act.column * world::kTile + world::kTile / 2;
    return target > player.x + world::kTile ? padRight : padLeft;
}

// Holding up at a box until it has opened (its window is closed by the
// answer of every frame, boxWindowBits) and a little after.
int boxFrame(int frame) {
    if (tour.box < 0) finish("no box at that cell");
    int t = frame - bot.actStart;
    if (itemBoxes[tour.box].closed == 0) {
        if (t == 1) return actOver(); // opened before
        if (tour.boxOpenedAt < 0) tour.boxOpenedAt = t;
        return t < tour.boxOpenedAt + boxAfterClose ? 0 : actOver();
    }
    if (t > boxOpenLimit) finish("the box did not open");
    return t <= boxHold ? padUp : 0;
}

// Choosing the shot kind: the shot change button with the kind's direction
// (none, left, right, up, down), then the buttons let go.
constexpr int chooseShotFrames = 3;

const char* shotKindName(int kind) {
    static const char* const names[] = {"normal", "wide", "laser", "break", "magical"};
    return names[kind];
}

int chooseShotFrame(const routebot::Act& act, int frame) {
    static const int directions[] = {0, padLeft, padRight, padUp, padDown};
    int t = frame - bot.actStart;
    bot.inMenu = true; // choosing a shot is no race either
    if (t == 1) return directions[act.shotKind] | padC;
    if (t <= chooseShotFrames) return 0;
    if (player.shotKind != act.shotKind) {
        std::string why = std::string("the ") + shotKindName(act.shotKind) + " shot was not chosen (level " +
                          std::to_string(player.shotLevel[act.shotKind]) + ")";
        finish(why.c_str());
    }
    return actOver();
}

// Shopping: up at the shop icon opens the shop; the list cursor steps down to
// the offer, decide asks, up moves to yes, decide buys, and cancel closes the
// notice and leaves the shop.
constexpr int shopIconHold = 4;
constexpr int shopOpenLimit = 240; // frames from holding up to the shop scene
constexpr int shopFadeIn = 40;     // the shop's picture fades in
constexpr int cursorGlide = 14;    // a cursor step takes 9 frames (yes/no 8)
constexpr int windowOpens = 40;    // a message window opens or closes
constexpr int shopLeaveLimit = 240;

std::vector<int> buyingKeys(int offer) {
    std::vector<std::pair<int, int>> presses = {{0, shopFadeIn}};
    for (int i = 0; i < offer; ++i) presses.insert(presses.end(), {{padDown, 1}, {0, cursorGlide}});
    presses.insert(
        presses.end(),
        {{padZ, 1}, {0, windowOpens}, {padUp, 1}, {0, cursorGlide}, {padZ, 1}, {0, windowOpens}, {padX, 1}});
    std::vector<int> keys;
    for (auto [pad, frames] : presses) keys.insert(keys.end(), static_cast<size_t>(frames), pad);
    return keys;
}

int buyFrame(const routebot::Act& act, int frame) {
    int t = frame - bot.actStart;
    if (tour.shopKeys.empty()) {
        if (game.scene != sceneShop) {
            if (t > shopOpenLimit) finish("no shop opened here");
            return t <= shopIconHold ? padUp : 0;
        }
        tour.offer = -1;
        for (int i = 0; i < shopOfferCount; ++i)
            if (shop.shopItemId[i] == act.item && tour.offer < 0) tour.offer = i;
        if (tour.offer < 0) finish(("the shop does not sell item " + std::to_string(act.item)).c_str());
        tour.price = shop.shopPrice[tour.offer];
        int flag = shop.shopStockFlag[tour.offer];
        if (tour.price < 0 || (flag >= 0 && worldFlags.shopItemBought[flag] != 0))
            finish(("item " + std::to_string(act.item) + " is sold out").c_str());
        if (player.coins < tour.price)
            finish(("item " + std::to_string(act.item) + " costs " + std::to_string(tour.price) +
                    " coins, the hero has " + std::to_string(player.coins))
                       .c_str());
        tour.coinsBefore = player.coins;
        tour.shopKeys = buyingKeys(tour.offer);
        tour.shopOpened = frame;
    }
    size_t s = static_cast<size_t>(frame - tour.shopOpened);
    bot.inMenu = true;
    if (s < tour.shopKeys.size()) return tour.shopKeys[s];
    if (game.scene == sceneShop) {
        if (frame - tour.shopOpened > static_cast<int>(tour.shopKeys.size()) + shopLeaveLimit)
            finish("the shop was not left");
        return 0;
    }
    tour.shopKeys.clear();
    if (player.coins != tour.coinsBefore - tour.price)
        finish(("item " + std::to_string(act.item) + " was not bought").c_str());
    std::fprintf(stderr, "routebot: frame %d: bought item %d for %d coins, %d left\n", frame, act.item,
                 tour.price, player.coins);
    return actOver();
}

// One frame of the itinerary: the running act's pad bits; an act that is
// over gives way to the next in the same frame.
int tourFrame(int frame, bool& escape) {
    using routebot::Act;
    const std::vector<Act>& acts = tour.itinerary.acts;
    for (;;) {
        if (tour.at >= acts.size()) finish("the itinerary is done");
        const Act& act = acts[tour.at];
        if (!tour.begun) beginAct(act, frame);
        bot.done = false;
        int bits = 0;
        switch (act.kind) {
        case Act::keys: {
            size_t t = static_cast<size_t>(frame - bot.actStart - 1);
            if (t < act.pads.size()) {
                escape = act.escapes[t];
                return act.pads[t];
            }
            bot.done = true;
            break;
        }
        case Act::walk:
            bits = planWalkFrame();
            break;
        case Act::seek:
            bits = greedyFrame(frame);
            break;
        case Act::fight:
            bits = fightFrame(frame);
            break;
        case Act::touch:
            bits = touchFrame(act, frame);
            break;
        case Act::openBox:
            bits = boxFrame(frame);
            break;
        case Act::chooseShot:
            bits = chooseShotFrame(act, frame);
            break;
        case Act::shop:
            bits = buyFrame(act, frame);
            break;
        case Act::clear:
            bits = clearFrame(act, frame);
            break;
        }
        if (!bot.done) return bits;
        ++tour.at;
        tour.begun = false;
    }
}

} // namespace routebot
