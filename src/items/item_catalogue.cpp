/*
 * Turns an item number into its effect on the global player record and into the texts shown for
 * it. Two constant tables hold the texts: one is indexed by catalogue number, the other by
 * owned-item flag. grantItem checks the number, changes the player, then fills the shared
 * itemWindowText, picking the message by whether the change raised a level from 0. The shop and
 * menu lookups only read the tables and answer an empty text for an index out of range. Texts pass
 * through localized() at the moment they are asked for, not when the tables are built.
 */
#include "items/item_catalogue.h"

#include "frame/language.h"
#include "hero/player_state.h"

#include <algorithm>
#include <climits>

// grantItem rewrites all three lines on each call, so nothing from an earlier item is left over.
ItemWindowText itemWindowText;

namespace {

// One row of the catalogue. firstTimeMessage replaces message when the
// level it raises was 0 before (a skill learnt rather than improved).
struct ItemEntry {
    const char* caption;
    const char* message;
    // nullptr where the wording does not depend on the level before; grantItem then uses message
    // even if the level was 0.
    const char* firstTimeMessage;
    const char* thirdLine;
    const char* shopName;
    const char* shopLine1;
    const char* shopLine2;
};

constexpr const char* singleUse = "一度使うと無くなる、使い捨てアイテム。";
// The treasures share this as their message; the treasure's own name follows in thirdLine.
constexpr const char* treasureMessage = "四宝のひとつ、";

// A row's position is its item number and no row states it, so the order must match ItemKind: a
// row put in the middle would shift the texts of those after it. Of the fields, only
// firstTimeMessage may be nullptr; the others go to localized() without a check.
constexpr ItemEntry catalogue[itemKindCount] = {
    {"Get : コイン 1枚", "コインが1枚増えました！", nullptr, "", "", "", ""},
    {"Get : コイン 5枚", "コインが5枚増えました！", nullptr, "", "", "", ""},
    {"Get : コイン 10枚", "コインが10枚増えました！", nullptr, "", "", "", ""},
    {"Get : コイン 30枚", "コインが30枚増えました！", nullptr, "", "", "", ""},
    {"Get : コイン 50枚", "コインが50枚増えました！", nullptr, "", "", "", ""},
    {"Get : コイン 100枚", "コインが100枚増えました！", nullptr, "", "", "", ""},
    {"Get : コイン 200枚", "コインが200枚増えました！", nullptr, "", "", "", ""},
    {"Get : コイン 300枚", "コインが300枚増えました！", nullptr, "", "", "", ""},
    {"Get : ライフアップ", "ライフポイントの最大値が増えました！", nullptr, "", "ライフアップ",
     "ライフポイントの最大値が少し増えます。", ""},
    {"Get : マジックアップ", "マジックポイントの最大値が増えました！", nullptr, "", "マジックアップ",
     "マジックポイントの最大値が少し増えます。", ""},
    {"Get : マジックリカバリー", "マジック自然回復LVが上がりました！", nullptr, "", "マジックリカバリー",
     "マジックポイントの回復速度が上昇します。", ""},
    {"Get : ディフェンスアップ", "ディフェンスLVが上がりました！", nullptr, "", "ディフェンスアップ",
     "敵から受けるダメージが少し減少します。", ""},
    {"Get : スピードアップ", "スピードLVが上がりました！", nullptr, "", "スピードアップ",
     "プレイヤーの移動速度が少し速くなります。", ""},
    {"Get : ジャンプアップ", "ジャンプLVが上がりました！", nullptr, "", "ジャンプアップ",
     "プレイヤーのジャンプ力が少し上昇します。", ""},
    {"Get : シールドリング", "シールドLVが上がりました！", "シールドを覚えました！", "", "シールドリング",
     "シールドの持続時間と効果が上昇します。", ""},
    {"Get : ノーマルショット", "ノーマルショットLVが上がりました！", nullptr, "", "ノーマルショット",
     "ノーマルショットの威力と飛距離が強化されます。", ""},
    {"Get : ワイドショット", "ワイドショットLVが上がりました！", "ワイドショットを覚えました！", "",
     "ワイドショット", "ワイドショットの威力と飛距離が強化されます。", ""},
    {"Get : レーザーショット", "レーザーショットLVが上がりました！", "レーザーショットを覚えました！", "",
     "レーザーショット", "レーザーショットの威力と飛距離が強化されます。", ""},
    {"Get : ブレイクショット", "ブレイクショットLVが上がりました！", "ブレイクショットを覚えました！", "",
     "ブレイクショット", "ブレイクショットの威力と飛距離が強化されます。", ""},
    {"Get : マジカルショット", "マジカルショットLVが上がりました！", "マジカルショットを覚えました！", "",
     "マジカルショット", "マジカルショットの威力と飛距離が強化されます。", ""},
    {"Get : ライフポーション", "ライフポーションを獲得しました！", nullptr, "使うと1回だけLPを回復できます。",
     "ライフポーション", "使うとプレイヤーのライフポイントが回復します。", singleUse},
    {"Get : リターンクリスタル", "リターンクリスタルを獲得しました！", nullptr,
     "使うと1回だけ地上に帰還できます。", "リターンクリスタル", "使うと地上に戻ることができます。",
     singleUse},
    {"Get : 鍵 × 3", "鍵を3つ獲得しました！", nullptr, "", "鍵 × 3",
     "アイテムボックスを開けることができる鍵3つセット。", singleUse},
    {"Get : ファイアルビー", treasureMessage, nullptr, "ファイアルビーを取り返しました！", "", "", ""},
    {"Get : アクアサファイア", treasureMessage, nullptr, "アクアサファイアを取り返しました！", "", "", ""},
    {"Get : ウィンドエメラルド", treasureMessage, nullptr, "ウィンドエメラルドを取り返しました！", "", "",
     ""},
    {"Get : アースダイヤ", treasureMessage, nullptr, "アースダイヤを取り返しました！", "", "", ""},
    {"Get : ゴールドカード", "ゴールドカードを獲得しました！", nullptr,
     "全てのショップで2割引で買い物できます。", "ゴールドカード", "全てのショップで2割引で買い物できます。",
     ""},
    {"Get : ショットパワーアップ", "ショットパワーアップを獲得しました！", nullptr,
     "全ショットの威力が少し上昇します。", "ショットパワーアップ", "全ショットの威力が少し上昇します。", ""},
    {"Get : ショットレンジアップ", "ショットレンジアップを獲得しました！", nullptr,
     "全ショットの飛距離が少し伸びます。", "ショットレンジアップ", "全ショットの飛距離が少し伸びます。", ""},
    {"Get : ショットスピードアップ", "ショットスピードアップを獲得しました！", nullptr,
     "全ショットの連射速度が少し速くなります。", "ショットスピードアップ",
     "全ショットの連射速度が少し速くなります。", ""},
    {"Get : デストロイパワー", "デストロイパワーを獲得しました！", nullptr,
     "全ショットで壁が壊せるようになります。", "", "", ""},
};

struct OwnedItemEntry {
    const char* label;
    const char* line1;
    const char* line2;
};

constexpr const char* useWithDecide = "決定ボタンを押すと使用できます。";
constexpr const char* treasureLine = "四宝のひとつ。";

// Rows follow OwnedItem, not the catalogue: the Fire Ruby is row 2 here but item 23 there.
constexpr OwnedItemEntry ownedItemMenu[ownedItemCount] = {
    {"ライフポーション [消費アイテム]", "使用するとライフポイントが全回復します。", useWithDecide},
    {"リターンクリスタル [消費アイテム]", "使用すると地上に戻ることができます。", useWithDecide},
    {"ファイアルビー [イベントアイテム]", treasureLine, "紅に燃ゆる炎の象徴。"},
    {"アクアサファイア [イベントアイテム]", treasureLine, "蒼く透き通った水の象徴。"},
    {"ウィンドエメラルド [イベントアイテム]", treasureLine, "翠輝く風の象徴。"},
    {"アースダイヤ [イベントアイテム]", treasureLine, "琥珀色に染まった大地の象徴。"},
    {"ゴールドカード [イベントアイテム]", "お得意様ご用達。", "全てのショップで2割引で買い物できます。"},
    {"ショットパワーアップ [イベントアイテム]", "不思議な赤い魔方陣。", "全ショットの威力が少し上昇します。"},
    {"ショットレンジアップ [イベントアイテム]", "不思議な青い魔方陣。", "全ショットの飛距離が少し伸びます。"},
    {"ショットスピードアップ [イベントアイテム]", "不思議な緑の魔方陣。",
     "全ショットの連射速度が少し速くなります。"},
    {"デストロイパワー [イベントアイテム]", "不思議な茶色の魔方陣。",
     "全ショットで壊せる壁等が破壊できるようになります。"},
};

// Indexed directly by item number, which works because the coin items start at 0: item 4 gives 50
// coins.
constexpr int coinAmounts[itemCoins300 + 1] = {1, 5, 10, 30, 50, 100, 200, 300};

bool inCatalogue(int item) {
    return item >= 0 && item < itemKindCount;
}

// The level an item raises, or nullptr for items that raise none.
int* levelRaisedBy(int item) {
    switch (item) {
    case itemMagicRecovery:
        return &player.magicRecoveryLevel;
    case itemDefenceUp:
        return &player.defenceLevel;
    case itemSpeedUp:
        return &player.speedLevel;
    case itemJumpUp:
        return &player.jumpLevel;
    case itemShieldRing:
        return &player.shieldLevel;
    default:
        // The shot items run in shot-kind order, so item 17 gives shotLevel[2], the laser.
        if (item >= itemNormalShot && item <= itemMagicalShot)
            return &player.shotLevel[item - itemNormalShot];
        return nullptr;
    }
}

// The owned-item flag an item sets, or -1.
int ownedFlagSetBy(int item) {
    if (item == itemLifePotion) return ownedLifePotion;
    if (item == itemReturnCrystal) return ownedReturnCrystal;
    if (item >= itemFireRuby && item <= itemDestroyPower) return ownedFireRuby + (item - itemFireRuby);
    return -1;
}

// Applies the effect; returns true when a level went up from 0.
bool applyBoxEffect(int item) {
    if (item <= itemCoins300) {
        player.coins = addSaturated(player.coins, coinAmounts[item]);
        return false;
    }
    if (item == itemLifeUp) {
        player.maxLife = addSaturated(player.maxLife, lifeUpAmount);
        // Life rises along with its maximum, so the amount missing stays the same: 40 of 64
        // becomes 56 of 80.
        player.life = addSaturated(player.life, lifeUpAmount);
        return false;
    }
    if (item == itemMagicUp) {
        player.maxMagic = addSaturated(player.maxMagic, magicUpAmount);
        // magic is a double, so it is added to plainly, without the saturating int sum.
        player.magic += magicUpAmount;
        return false;
    }
    if (item == itemKeys) {
        player.keys = addSaturated(player.keys, keysPerSet);
        return false;
    }
    // A second potion is drunk at once: the hero still carries only one.
    if (item == itemLifePotion && player.ownedItem[ownedLifePotion] == 1) {
        // The flag stays 1, so the carried potion is kept while life is filled to the maximum.
        player.life = player.maxLife;
        return false;
    }
    if (int* level = levelRaisedBy(item)) {
        // Must be read before the level is raised, or a first gain could not be told from a later
        // one.
        bool learnt = *level == 0;
        *level = addSaturated(*level, 1);
        return learnt;
    }
    int flag = ownedFlagSetBy(item);
    // Setting the flag again changes nothing, so a repeated item of this sort is not counted.
    if (flag >= 0) player.ownedItem[flag] = 1;
    return false;
}

const char* orEmpty(const char* text) {
    return text ? text : "";
}

} // namespace

void grantItem(int item) {
    itemWindowText.caption.assign("");
    itemWindowText.message.assign("");
    itemWindowText.thirdLine.assign("");
    if (!inCatalogue(item)) return;
    const ItemEntry& entry = catalogue[item];
    // The effect comes before the message is chosen, since its result tells whether the skill is
    // new. A shield ring at level 0 shows the first-time text, at level 1 the ordinary one.
    bool learnt = applyBoxEffect(item);
    itemWindowText.caption.assign(localized(entry.caption));
    itemWindowText.message.assign(
        localized(learnt && entry.firstTimeMessage ? entry.firstTimeMessage : entry.message));
    itemWindowText.thirdLine.assign(localized(entry.thirdLine));
}

const char* itemShopName(int item) {
    return inCatalogue(item) ? localized(catalogue[item].shopName) : "";
}

const char* itemShopDescription(int item, int line) {
    if (!inCatalogue(item)) return "";
    if (line == 0) return localized(catalogue[item].shopLine1);
    if (line == 1) return localized(catalogue[item].shopLine2);
    return "";
}

const char* ownedItemMenuLabel(int index) {
    if (index < 0 || index >= ownedItemCount) return "";
    return localized(ownedItemMenu[index].label);
}

const char* ownedItemMenuLine(int index, int line) {
    if (index < 0 || index >= ownedItemCount) return "";
    if (line == 0) return localized(ownedItemMenu[index].line1);
    // A row that leaves out line2 holds nullptr there, which orEmpty turns into an empty text
    // before localized() gets it.
    if (line == 1) return localized(orEmpty(ownedItemMenu[index].line2));
    return "";
}

int allTreasuresOwned() {
    // Relies on the four treasure flags being consecutive, 2 to 5. A flag counts as owned only
    // when it is exactly 1, the value applyBoxEffect stores.
    for (int i = ownedFireRuby; i <= ownedEarthDiamond; ++i)
        if (player.ownedItem[i] != 1) return 0;
    return 1;
}
