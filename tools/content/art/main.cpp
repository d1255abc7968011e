// gen_art: writes every picture the game opens by name into its data
// folder. Usage: gen_art <content/art folder> <game data folder>
#include "art.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <filesystem>

// Runs the picture writers one after another on a single Output, whose count and failure state
// feed the last message and the exit status: 2 for a wrong argument count, 1 for a failed start or
// failed output, 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen_art <content/art folder> <data folder>\n");
        return 2;
    }
    std::string contentDir = argv[1], dataDir = argv[2];
    std::filesystem::create_directories(dataDir);
    art::loadPalette(contentDir + "/palette.txt");
    if (IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG) == 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "gen_art: SDL_image or SDL_ttf did not start: %s\n", SDL_GetError());
        return 1;
    }
    art::Output out(dataDir);
    art::writeHeroPictures(out);
    art::writeEnemyPictures(out);
    art::writeShotAndEffectPictures(out);
    art::writeStatusPictures(out, contentDir);
    art::writeScreenPictures(out, contentDir);
    // The fonts opened by writeScreenPictures are its locals, so they are already closed when
    // SDL_ttf shuts down here.
    TTF_Quit();
    IMG_Quit();
    std::printf("gen_art: %d pictures written to %s\n", out.written(), dataDir.c_str());
    return out.failed() ? 1 : 0;
}
