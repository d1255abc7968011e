// Fuzz target: drawing random Shift-JIS text in headless mode: the width
// of every prefix, and the text drawn plain and edged at a place the input
// chooses.
#include "fuzz_game.h"
#include "kit/kit.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    startFuzzKit();
    FuzzedDataProvider input(bytes, size);
    int x = input.ConsumeIntegralInRange(-700, 700);
    int y = input.ConsumeIntegralInRange(-500, 500);
    int cut = input.ConsumeIntegral<int>();
    std::string text = input.ConsumeRemainingBytesAsString();
    kit::textWidth(text.c_str(), cut);
    kit::drawText(x, y, text.c_str(), kit::rgb(255, 255, 255), kit::rgb(0, 0, 0));
    return 0;
}
