#include "frame/startup.h"

int main() {
    return runGame();
}
