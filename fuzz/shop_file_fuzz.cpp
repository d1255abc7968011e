// Fuzz target: reading a shop file alone (its lines, the four offers, their
// prices and the names and descriptions of their items), without the
// shop's picture. The first byte: bit 0 the hero owns the gold card.
#include "fuzz_game.h"
#include "hero/player_state.h"
#include "items/item_catalogue.h"
#include "screens/shop.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    startFuzzGame();
    if (size == 0) return 0;
    player.ownedItem[ownedGoldCard] = bytes[0] & 1;
    TextBuffer path("\\text\\[SHOP] Fuzz_01-000-00.txt");
    writeFuzzFile(TextBuffer(fuzzFolder()) + path, bytes + 1, size - 1);
    ShopFile file;
    if (!readShopFile(path, file)) std::abort();
    return 0;
}
