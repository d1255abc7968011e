/*
 * Runs the home scene as a four-entry menu: save, tutorial map, title, or back to the field.
 * Entering refills the hero and bakes pictures and labels into assets.menuBackground, which the
 * frame function then draws under the status and the cursor. Except for leaving, decide opens a
 * modal question, and the resulting Outcome tells the frame whether to go on, leave for the field,
 * or end at once because another scene has taken over.
 */
#include "screens/home.h"

#include "enemies/enemies.h"
#include "field/map_entry.h"
#include "frame/assets.h"
#include "frame/files.h"
#include "frame/game_state.h"
#include "frame/input.h"
#include "frame/language.h"
#include "frame/sound.h"
#include "frame/transition.h"
#include "hero/field_event.h"
#include "hero/player_state.h"
#include "kit/screen.h"
#include "persist/save_slots.h"
#include "player/status.h"
#include "screens/title.h"
#include "ui/menu_dialogs.h"
#include "ui/message_window.h"
#include "ui/screen_state.h"
#include "world/area.h"

namespace {

constexpr int entryCount = 4;
constexpr const char* entryNames[entryCount] = {"セーブする", "操作説明ダンジョンに入る",
                                                "タイトル画面に戻る", "家を出る"};
constexpr const char* entryNotes[entryCount] = {"現在の状況を保存します。",
                                                "簡単な操作説明を行うマップに移動します。",
                                                "ゲームをやめてタイトル画面に戻ります。", ""};
constexpr const char* entryQuestions[entryCount] = {
    "現在の状況をセーブしますか？", "操作説明ダンジョンに入りますか？", "タイトル画面に戻りますか？", ""};

constexpr const char* homePicture = "\\data\\ev_shop02.jpg";
constexpr const char* homeWindowShade = "\\data\\st_home_window02.png";
constexpr const char* homeWindow = "\\data\\st_home_window01.png";
constexpr int windowX = 16, windowY = 48;
constexpr int shadeOpacity = 216;
constexpr int nameX = 180, firstNameY = 160, nameSpacing = 40;
constexpr int captionX = 32, captionY = 61;

constexpr int cursorX = 124, firstCursorY = 162, lastCursorY = 282;
// A step covers 40 pixels at 5 a frame and a wrap covers 282 - 162 = 120 at 15, so both take 8
// frames. A further entry would need lastCursorY and wrapStep changed along with entryCount.
constexpr int entrySpacing = 40, entryStep = 5, wrapStep = 15;
constexpr int noteX = 32, noteNameY = 381, noteLineY[menuNoteLines] = {405, 429};

constexpr const char* tutorialMap = "Practice_01";
constexpr int tutorialX = 112, tutorialY = 192;

// The home's pictures are loaded, drawn once with the colour key and let go.
void fillMenuTexts() {
    for (int entry = 0; entry < menuEntryTexts; ++entry) {
        menuTexts.menuLabel[entry].assign("");
        for (TextBuffer(&row)[menuEntryTexts] : menuTexts.menuNote) row[entry].assign("");
    }
    for (int entry = 0; entry < entryCount; ++entry) {
        menuTexts.menuLabel[entry].assign(localized(entryNames[entry]));
        menuTexts.menuNote[0][entry].assign(localized(entryNotes[entry]));
    }
}

// The capture comes last because homeFrame draws this copy instead of composing the list again.
void composeHomePicture() {
    drawPictureOnce(gamePath(homePicture), 0, 0, fullOpacity);
    drawPictureOnce(gamePath(homeWindowShade), windowX, windowY, shadeOpacity);
    drawPictureOnce(gamePath(homeWindow), windowX, windowY, fullOpacity);
    fillMenuTexts();
    for (int entry = 0; entry < entryCount; ++entry)
        drawShadowText(nameX, firstNameY + nameSpacing * entry, menuTexts.menuLabel[entry], colourWhite);
    drawShadowText(captionX, captionY, localized("自宅に帰ってきました。"), colourWhite);
    captureWholeScreen(assets.menuBackground);
}

// index names the destination at once, while y still has to glide there. moving = 1 keeps
// stepCursor from taking another direction meanwhile.
void startMove(int targetY, int stepY, int index) {
    menuCursor.targetY = targetY;
    menuCursor.stepY = stepY;
    menuCursor.index = index;
    menuCursor.moving = 1;
}

void stepCursor() {
    if (menuCursor.moving == 0) {
        if (padBits & padDown) {
            if (menuCursor.index < entryCount - 1)
                startMove(menuCursor.y + entrySpacing, entryStep, menuCursor.index + 1);
            else
                startMove(firstCursorY, -wrapStep, 0);
        } else if (padBits & padUp) {
            if (menuCursor.index > 0)
                startMove(menuCursor.y - entrySpacing, -entryStep, menuCursor.index - 1);
            else
                startMove(lastCursorY, wrapStep, entryCount - 1);
        }
    }
    glideMenuCursor();
}

void drawEntryNotes() {
    int entry = menuCursor.index;
    if (entry == homeLeave) return;
    drawShadowText(noteX, noteNameY, menuTexts.menuLabel[entry], colourLightBlue);
    for (int line = 0; line < menuNoteLines; ++line)
        drawShadowText(noteX, noteLineY[line], menuTexts.menuNote[line][entry], colourWhite);
}

void fillWhiteWithStatus() {
    kit::drawBox(0, 0, kit::screenWidth, kit::screenHeight, kit::rgb(255, 255, 255), true);
    drawStatus();
}

// The map name is set before enterMap, and the hero is placed only after it succeeds. On failure
// leaveForTitle takes over and the scene is not set to the field here.
void goToTutorial() {
    playEffect(assets.seWarp);
    fadeToPicture(transitionEnter, fillWhiteWithStatus);
    recreateWorkImage(assets.menuBackground);
    area.mapName.assign(tutorialMap);
    if (!enterMap()) {
        leaveForTitle(tutorialMap);
        return;
    }
    player.x = tutorialX;
    player.y = tutorialY;
    player.fineX = tutorialX;
    player.fineY = tutorialY;
    player.airborne = 0;
    player.vx = 0;
    requestEnterTransition();
    game.scene = sceneField;
    latchHeroButtons();
}

void leaveHome() {
    fadeToPicture(transitionEnter, drawStatus);
    recreateWorkImage(assets.menuBackground);
    requestEnterTransition();
    game.scene = sceneField;
    playMusic(musicArea, "");
    latchHeroButtons();
}

// What the answer to an entry's question did to the frame.
enum class Outcome { Stay, Leave, Acted, Aborted };

// Only a result of 1 counts as saved. The outcome depends on how the notice was closed, not on the
// save: cancel leaves the home in either case.
Outcome saveGame() {
    int saved = writeSaveSlot(currentSlot);
    // A save that could not be written is never reported as done.
    int closedBy =
        showNotice(TextBuffer(localized(saved == 1 ? "セーブ完了しました。" : "セーブできませんでした。")));
    if (closedBy == noticeAborted) return Outcome::Aborted;
    return closedBy == noticeByCancel ? Outcome::Leave : Outcome::Stay;
}

// Acted means that a scene change is under way, so the caller must not go on to leaveHome, which
// would set the scene to the field. homeFrame handles homeLeave itself, so the default case stands
// for homeTitle.
Outcome askAndAct(int entry) {
    int answer = askYesNo(TextBuffer(localized(entryQuestions[entry])));
    if (answer == answerAborted) return Outcome::Aborted;
    if (answer == answerCancelled) return Outcome::Leave;
    if (answer == answerNo) return Outcome::Stay;
    switch (entry) {
    case homeSave:
        return saveGame();
    case homeTutorial:
        goToTutorial();
        return Outcome::Acted;
    default:
        setUpTitle();
        return Outcome::Acted;
    }
}

} // namespace

// The fade must come first: it captures the screen as it still is, and composing the home then
// draws over the back buffer.
void enterHome() {
    player.magic = player.maxMagic;
    player.life = player.maxLife;
    fieldEvent = fieldEventNone;
    enemyGauge.gaugeTimer = 0;
    fadeToPicture(transitionEnter, drawStatus);
    composeHomePicture();
    kit::clearScreen();
    drawStatus();
    // The shop uses the same cursor and can be left in the middle of a glide, so the old state is
    // dropped as a whole.
    menuCursor = MenuCursor{};
    menuCursor.x = menuCursor.targetX = cursorX;
    menuCursor.y = firstCursorY;
    requestEnterTransition();
    game.scene = sceneHome;
    playMusic(musicNamed, "BGM_Home.mp3");
}

void homeFrame() {
    kit::drawImage(0, 0, assets.menuBackground, false);
    drawStatus();
    stepCursor();
    kit::drawImage(menuCursor.x, menuCursor.y, assets.cursorImage1, true);
    drawEntryNotes();

    bool leave = false;
    // index already names the next entry during a glide, so decide counts only once the cursor
    // rests. Cancel has no such condition and also works during a glide.
    if (menuCursor.moving == 0 && input.decide == 1) {
        if (input.cancel != 1) playEffect(assets.seOk);
        if (menuCursor.index == homeLeave) {
            leave = true;
        } else {
            Outcome outcome = askAndAct(menuCursor.index);
            if (outcome == Outcome::Aborted || outcome == Outcome::Acted) return;
            // A cancel that closed the question or the notice is still this
            // frame's cancel press.
            leave = outcome == Outcome::Leave;
        }
    }
    if (leave || input.cancel == 1) leaveHome();
}
