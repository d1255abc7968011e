// The shop scene.
#pragma once

#include "frame/text_buffer.h"

constexpr int shopOfferCount = 4;

// The open shop, rebuilt by every enterShop.
struct ShopState {
    int shopItemId[shopOfferCount];
    int shopStockFlag[shopOfferCount]; // -1 never sells out, else 0..99
    int shopPrice[shopOfferCount];     // -1 = sold out
    TextBuffer shopPriceText[shopOfferCount];
    TextBuffer shopItemName[shopOfferCount];
    TextBuffer shopItemText1[shopOfferCount];
    TextBuffer shopItemText2[shopOfferCount];
};
extern ShopState shop;

// What a shop file holds besides its offers: the greeting and the names of
// the background and keeper pictures.
struct ShopFile {
    TextBuffer greeting;
    TextBuffer backgroundFile;
    TextBuffer keeperFile;
};
// Reads the shop file at path (after baseFolder): its three lines into
// file, its four offers (item, price, stock flag, and the item's name and
// description) into shop. false when the file does not exist.
bool readShopFile(const TextBuffer& path, ShopFile& file);

// The field event "shop": reads the shop file of the hero's cell, builds the
// shop picture and enters the shop scene. Does nothing more when the file is
// missing.
void enterShop();
// The frame function of the shop scene.
void shopFrame();

// The purchase tests of an offer in their order (the last refusal that
// applies is the one reported); buys when none applies. notice gets the
// message to show. Returns true after a purchase.
bool purchaseOffer(int offer, TextBuffer& notice);

// The gold card's price: 20% off, truncated.
int goldCardPrice(int price);
// The price right-aligned to four characters with leading spaces.
TextBuffer shopPriceTextFor(int price);
