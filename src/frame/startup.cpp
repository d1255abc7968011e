#include "frame/startup.h"

#include "kit/kit.h"

int runGame() {
    kit::setWindowTitle("ぽるかね！ 体験版");
    if (kit::start() != 0) return -1;
    kit::shutdown();
    return 0;
}
