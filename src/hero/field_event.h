// The field event the hero has asked for at an icon (or the field menu on
// his behalf); it runs at the end of the field frame.
#pragma once

enum FieldEvent {
    fieldEventNone = 0,
    fieldEventMessage = 1,
    fieldEventRecovery = 2,
    fieldEventReturnPoint = 3,
    fieldEventReturnCrystal = 4,
    fieldEventShop = 5,
    fieldEventMapMove = 6,
    fieldEventHome = 7,
};
extern int fieldEvent; // a FieldEvent
