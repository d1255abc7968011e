// Compiled against one layer's include root: only a layer at or above the
// screens may see the title screen's header.
#include "screens/title.h"

int main() {
    setUpTitle();
}
