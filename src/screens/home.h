// The home scene.
#pragma once

// The field event "home": refills life and magic, builds the home picture
// and enters the home scene.
void enterHome();
// The frame function of the home scene.
void homeFrame();

// The home's entries, in menu order.
enum HomeEntry {
    homeSave = 0,
    homeTutorial = 1,
    homeTitle = 2,
    homeLeave = 3,
};
