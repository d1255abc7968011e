// The configuration pop-up over the title.
#pragma once

// The pop-up's frame, run by the title while currentSlot is 4. Right turns
// from the settings to the options page (screens/options_page.h), left back.
void configFrame();

// One step of the volume row: 1 near the ends (up to 5 and from 95), else 5.
int raisedVolume(int volume);
int loweredVolume(int volume);

// The rows of the pop-up.
enum ConfigRow {
    configRowScreenMode = 0,
    configRowVolume = 1,
    configRowFirstButton = 2, // rows 2..10: the nine button functions
    configRowSave = 11,
};
